// The register rewrite, end to end: the register is the old one or the new
// one at every moment, a rewrite that fails leaves the old one and is
// reported, and the tracker's pending name is not touched.
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/remover_store.h"
#include "tests/support/contract_support.h"

namespace e2e {
namespace {

/// Forgets the second of two installations.
std::string forgetSecondKeys() { return chooseKeys(1) + no() + forget() + yes() + quit(); }

void recordTwo(const Pc& pc) {
  record(pc, {1, "First", {"FIRST.EXE"}, {}, {}});
  record(pc, {4, "Second", {"SECOND.EXE"}, {}, {}});
}

TEST(RemoverRegister, AKillWhileTheRegisterIsReplacedLeavesTheOldRegister) {
  if (std::system("/usr/bin/strace -o /dev/null true > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace is not installed or may not trace here";
  Pc pc;
  recordTwo(pc);
  const std::string before = pc.read(saved("NOMEINST.DAT"));
  Launch launch;
  launch.executable = "/usr/bin/strace";
  launch.workingDir = pc.host("C:\\VELTRANE");
  launch.arguments = {"-f", "-qq", "-o", "/dev/null",
                      "-e", "inject=rename,renameat,renameat2:signal=KILL:when=1",
                      pc.host("C:\\VELTRANE\\Ripulo18")};
  RunResult killed = runLaunch(pc, launch, forgetSecondKeys());
  ASSERT_TRUE(killed.shows(line(forgetQuestion))) << killed.output << killed.errors;
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), before) << "the register is never missing";

  RunResult again = pc.run("Ripulo18", forgetSecondKeys());
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 First\r\n") << again.output;
  EXPECT_FALSE(pc.exists(saved("RIPULO18.$$$"))) << "the scratch file of the killed run is reused";
}

TEST(RemoverRegister, ARewriteThatFailsLeavesTheOldRegisterAndIsReported) {
  Pc pc;
  recordTwo(pc);
  const std::string before = pc.read(saved("NOMEINST.DAT"));
  pc.makeFolder(saved("RIPULO18.$$$"));  // the scratch file cannot be made
  RunResult result = pc.run("Ripulo18", forgetSecondKeys());

  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), before);
  EXPECT_GE(result.screenShowing("err. n.5 - "), 0) << result.output;
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(RemoverRegister, TheRewriteKeepsEveryOtherLineAsItStands) {
  Pc pc;
  const std::string longLine = "10 " + std::string(300, 'n');
  pc.write(saved("NOMEINST.DAT"), "1 First\r\n\r\nnoblank\r\n4 Second\r\n" + longLine + "\r\n");
  pc.write(saved("TEMP.DAT"), "Pending\r\n");
  RunResult result = pc.run("Ripulo18", chooseKeys(3) + no() + forget() + yes() + quit());

  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 First\r\n\r\nnoblank\r\n" + longLine + "\r\n") << result.output;
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Pending\r\n") << "the tracker's pending name stays";
  EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "TEMP.DAT"}));
}

}  // namespace
}  // namespace e2e
