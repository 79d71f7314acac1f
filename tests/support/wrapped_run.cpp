// Installed programs started through a host tool that execs them.
#include "tests/support/wrapped_run.h"

namespace e2e {

// `wrapper` must hold at least the tool, as front() of an empty vector is undefined.
// {"/usr/bin/prlimit", "--nofile=64"} runs prlimit with that option, then the program's path.
Session startUnder(const Pc& pc, const std::vector<std::string>& wrapper, std::string_view program) {
  Launch launch;
  launch.executable = wrapper.front();
  launch.arguments.assign(wrapper.begin() + 1, wrapper.end());
  launch.arguments.push_back(pc.host("C:\\VELTRANE\\" + std::string(program)));
  launch.workingDir = pc.host("C:\\VELTRANE");
  return startLaunch(pc, launch);
}

RunResult runUnder(const Pc& pc, const std::vector<std::string>& wrapper, std::string_view program,
                   std::string_view keys) {
  // The session must exist before keys can be typed; finish() then yields the result.
  Session session = startUnder(pc, wrapper, program);
  session.type(keys);
  return session.finish();
}

}  // namespace e2e
