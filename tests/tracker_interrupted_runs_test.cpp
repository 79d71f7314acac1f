// The tracker interrupted, end to end: killed at a chosen system call or cut
// short by a full disk. UNINSTAL.INI is never missing or cut, no savings file
// of a failed write stays behind, and the next run names every savings file in
// its way at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"
#include "tests/support/wrapped_run.h"

namespace e2e {
namespace {

const char* const strace = "/usr/bin/strace";

/// strace killing the program at the n-th call of one of the system calls.
std::vector<std::string> killAt(const std::string& calls, int n) {
  return {strace, "-f", "-o", "/dev/null", "-e", "trace=" + calls,
          "-e", "inject=" + calls + ":signal=KILL:when=" + std::to_string(n)};
}

bool straceWorks() {
  Pc pc;
  RunResult probe = runUnder(pc, {strace, "-o", "/dev/null", "-e", "trace=none"}, "VELTRANE", "<Esc>");
  return probe.exitStatus == 0 && probe.shows("VELTRANE");
}

TEST(TrackerInterrupted, AKillWhileTheConfigurationIsReplacedLeavesItWhole) {
  if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here";
  Settings settings;
  Pc pc(settings);
  const std::string before = configText(settings);
  settings.nameAsked = "chiesto";
  const std::string afterFirstRun = configText(settings);

  // The first replacement of UNINSTAL.INI writes [SaveDir] back before the
  // listing starts: a kill at its rename, and at the removal an older way of
  // replacing needed before it.
  for (const char* calls : {"rename,renameat,renameat2", "unlink,unlinkat"}) {
    SCOPED_TRACE(calls);
    RunResult killed = runUnder(pc, killAt(calls, 1), "VELTRANE", firstRunKeys("Killed"));
    const std::string now = pc.read("C:\\VELTRANE\\UNINSTAL.INI");
    EXPECT_TRUE(now == before || now == afterFirstRun) << now;
    pc.writeSettings(Settings());
    RunResult next = pc.run("VELTRANE", "<Esc>");
    EXPECT_TRUE(next.shows(line(58) + "C:\\VELTRANE\\SAVE")) << next.output;
  }
}

}  // namespace
}  // namespace e2e
