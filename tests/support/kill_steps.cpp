// Kills at every file step: the count of a work's calls in one traced run,
// and the runs killed at each of them.
#include "tests/support/kill_steps.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/contract_support.h"

namespace e2e {

namespace {

const char* const strace = "/usr/bin/strace";

/// The work started under strace with the options: its own process only
/// (no -f), so that a child it starts runs untraced and unkilled.
Launch underStrace(const Pc& pc, const Work& work, std::vector<std::string> options) {
  Launch launch;
  launch.executable = strace;
  launch.workingDir = pc.host("C:\\VELTRANE");
  // The program follows strace's own options and its arguments come last, because strace takes
  // everything from the first non-option word on as the command to run.
  options.push_back(pc.host("C:\\VELTRANE\\" + work.program));
  options.insert(options.end(), work.arguments.begin(), work.arguments.end());
  launch.arguments = std::move(options);
  return launch;
}

/// The names of a kind's calls, one by one.
std::vector<std::string> namesOf(const CallKind& kind) {
  std::vector<std::string> names;
  std::string calls = kind.calls;
  // For "rename,renameat,renameat2" start goes 0, 7, 16 and then 26, one past the length of 25,
  // which ends the loop after the last name.
  for (std::size_t start = 0; start <= calls.size();) {
    std::size_t comma = calls.find(',', start);
    if (comma == std::string::npos) comma = calls.size();
    names.push_back(calls.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

}  // namespace

void PrintTo(const CallKind& kind, std::ostream* out) { *out << kind.name; }

const std::vector<CallKind> fileStepKinds = {
    {"rename", "rename,renameat,renameat2"}, {"unlink", "unlink,unlinkat"}, {"write", "write,copy_file_range"},
    {"openat", "openat"}, {"fsync", "fsync,fdatasync,syncfs"}, {"close", "close"},
};

// Built from fileStepKinds when the program starts, so it must stay below that list: within one
// file such objects are set up in order of definition.
const std::vector<CallKind> copyStepKinds = [] {
  std::vector<CallKind> kinds = fileStepKinds;
  kinds.push_back({"link", "link,linkat"});
  return kinds;
}();

bool straceTraces() {
  // An executable strace may still be refused ptrace, so it is tried on a harmless command and
  // must end with status 0.
  return access(strace, X_OK) == 0 && std::system("/usr/bin/strace -o /dev/null /bin/true >/dev/null 2>&1") == 0;
}

bool callOnThePc(const std::string& traceLine) { return traceLine.find("/drive_c/") != std::string::npos; }

std::map<std::string, CallRange> countCalls(const Work& work, const std::vector<CallKind>& kinds) {
  const std::shared_ptr<Pc> pc = work.makePc();
  const std::string trace = pc->root + "/calls.trace";
  std::string traced = work.markerCalls;
  for (const CallKind& kind : kinds) traced += std::string(traced.empty() ? "" : ",") + kind.calls;
  runLaunch(*pc, underStrace(*pc, work, {"-o", trace, "-e", "trace=" + traced}), work.keys);

  std::map<std::string, CallRange> ranges;
  // Each name gets an entry with the empty range 1 to 0, so that killAtEveryStep finds even the
  // calls the work never makes.
  for (const CallKind& kind : kinds)
    for (const std::string& name : namesOf(kind)) ranges[name];
  bool begun = !work.begins;
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    begun = begun || work.begins(line);
    // A line without a parenthesis, such as strace's note of the exit, looks up the empty name and
    // counts for nothing; so does a marker call that is not among the kinds.
    const std::size_t paren = line.find('(');
    auto range = ranges.find(paren == std::string::npos ? "" : line.substr(0, paren));
    if (range != ranges.end()) {
      // Calls before the work are counted too, because inject numbers them from the start of the
      // process. With two openat calls before the work and three in it, first ends at 3 and last
      // at 5.
      ++range->second.last;
      if (!begun) range->second.first = range->second.last + 1;
    }
    if (begun && work.ends && work.ends(line)) break;
  }
  return ranges;
}

RunResult runKilledAt(const Pc& pc, const Work& work, const std::string& call, int n) {
  // The call is a single name, not a kind's whole list, since n was counted for that name alone.
  return runLaunch(pc,
                   underStrace(pc, work, {"-o", "/dev/null", "-e", "trace=" + call, "-e",
                                          "inject=" + call + ":signal=KILL:when=" + std::to_string(n)}),
                   work.keys);
}

int killAtEveryStep(const Work& work, const std::vector<CallKind>& kinds,
                    const std::function<void(Pc& pc, const Kill& kill)>& check) {
  const std::map<std::string, CallRange> ranges = countCalls(work, kinds);
  int kills = 0;
  for (const CallKind& kind : kinds) {
    for (const std::string& call : namesOf(kind)) {
      const CallRange range = ranges.at(call);
      for (int n = range.first; n <= range.last; ++n) {
        SCOPED_TRACE(work.program + " killed at " + call + " " + std::to_string(n) + " (its work makes " +
                     std::to_string(range.first) + " to " + std::to_string(range.last) + ")");
        // A kill leaves its PC half changed, so each run needs a new one. The numbers hold only if
        // makePc gives the same state and the work makes the same calls every time.
        const std::shared_ptr<Pc> pc = work.makePc();
        Kill kill{call, n, runKilledAt(*pc, work, call, n)};
        ++kills;
        // strace ends itself with the signal that killed its program, so a real kill shows no exit
        // status; any other value means the n-th call was never reached.
        EXPECT_EQ(kill.run.exitStatus, -1) << "the run ended before the kill: " << kill.run.last().text();
        check(*pc, kill);
        // HasFailure looks at the whole test so far, so a failure from before this function also
        // stops it after the first kill.
        if (::testing::Test::HasFailure()) return kills;
      }
    }
  }
  return kills;
}

}  // namespace e2e
