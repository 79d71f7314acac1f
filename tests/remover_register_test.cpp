// The register rewrite, end to end: the register is the old one or the new
// one at every moment, never an empty file, a rewrite that fails leaves the
// old one and is reported, what follows a Ctrl-Z stays, and the tracker's
// pending name is not touched.
#include <gtest/gtest.h>

#include "tests/remover_store.h"
#include "tests/support/contract_support.h"
#include "tests/support/kill_steps.h"

namespace e2e {
namespace {

/// Forgets the first (or only) installation.
std::string forgetFirstKeys() { return chooseKeys() + no() + forget() + yes() + quit(); }

/// Forgets the second of two installations.
std::string forgetSecondKeys() { return chooseKeys(1) + no() + forget() + yes() + quit(); }

void recordTwo(const Pc& pc) {
  record(pc, {1, "First", {"FIRST.EXE"}, {}, {}});
  record(pc, {4, "Second", {"SECOND.EXE"}, {}, {}});
}

TEST(RemoverRegister, AKillWhileTheRegisterIsReplacedLeavesTheOldRegister) {
  if (!straceTraces()) GTEST_SKIP() << "strace is not installed or may not trace here";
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
  EXPECT_EQ(result.exitStatus, statusError);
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

TEST(RemoverRegister, WhatFollowsACtrlZStaysBehindTheKeptLines) {
  Pc pc;
  pc.write(saved("NOMEINST.DAT"), "1 A\r\n4 B\r\n\x1a" "7 C\r\n");
  RunResult result = pc.run("Ripulo18", forgetFirstKeys());
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "4 B\r\n\x1a" "7 C\r\n") << result.output;

  // The tracker goes on from the kept lines and keeps the bytes behind them.
  firstRunAndInstallation(pc, "Next", true);
  pc.run("VELTRANE", "<Enter>");
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "4 B\r\n7 Next\r\n\x1a" "7 C\r\n");
}

TEST(RemoverRegister, ARegisterLeftWithNothingBeforeItsCtrlZIsErased) {
  // No reader sees what follows a Ctrl-Z: kept alone it would be a register
  // that records nothing and that the tracker refuses as empty.
  Pc pc;
  pc.write(saved("NOMEINST.DAT"), "1 A\r\n\x1a" "7 C\r\n");
  RunResult result = pc.run("Ripulo18", forgetFirstKeys());
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << result.output;

  RunResult next = pc.run("VELTRANE", firstRunKeys("Next"));
  EXPECT_TRUE(next.shows(line(noRegisterDialogue))) << next.output;
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
}

void recordOnlyOne(const Pc& pc) { record(pc, {1, "Only", {"ONLY.EXE"}, {}, {}}); }

TEST(RemoverRegister, AKillAtAnyCallOfTheLastLinesRemovalLeavesTheRegisterWholeOrGone) {
  if (!straceTraces()) GTEST_SKIP() << "strace is not installed or may not trace here";
  // From the key that confirms forgetting to the key of the final prompt:
  // the erasing of the list, the rewrite of the register, the prompt; the
  // key reads are killed at too.
  std::vector<CallKind> kinds = fileStepKinds;
  kinds.push_back({"read", "read"});
  Work work;
  work.makePc = [] {
    auto pc = std::make_shared<Pc>();
    recordOnlyOne(*pc);
    return pc;
  };
  work.program = "Ripulo18";
  work.keys = forgetFirstKeys();
  work.markerCalls = "read";
  work.begins = [](const std::string& call) { return call.starts_with("read(0, \"" + yes() + "\""); };
  work.ends = [](const std::string& call) { return call.starts_with("read(0, \"" + quit() + "\""); };
  const int kills = killAtEveryStep(work, kinds, [](Pc& pc, const Kill&) {
    const bool gone = !pc.exists(saved("NOMEINST.DAT"));
    if (!gone) {
      EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Only\r\n") << "whole, never empty";
    }

    // The next starts go on without a hand edit: the tracker offers a new
    // register or takes the old one, the remover forgets what is left.
    RunResult tracker = pc.run("VELTRANE", "<Esc>");
    EXPECT_FALSE(tracker.shows("NOMEINST.DAT is empty")) << tracker.output;
    EXPECT_TRUE(tracker.shows(line(gone ? noRegisterDialogue : firstRunPrompt))) << tracker.output;
    RunResult remover = pc.run("Ripulo18", forgetFirstKeys());
    if (gone) {
      EXPECT_TRUE(remover.shows(line(noInstallation))) << remover.output;
    } else {
      EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << remover.output;
    }
  });
  EXPECT_GT(kills, 0) << "the trace found the calls of the removal";
}

}  // namespace
}  // namespace e2e
