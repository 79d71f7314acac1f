// TIDY! killed at every file step of a transfer of three installations (each
// rename, unlink, write, openat, fsync, close and link, one call after the other,
// from its first call on the PC): whatever the moment, the source is as it was, the
// destination's own file is untouched, its register is there, whole, either
// the one it had before or one that lists only installations whose files are
// all there whole, no file there is a cut copy under its own name, and the
// next TIDY! into the same destination copies the rest as if nothing had
// happened.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/consolidator_store.h"
#include "tests/support/kill_steps.h"

namespace e2e {
namespace {

/// The store: installations 1, 7 and 13 (4 was removed), one of their files
/// bigger than a copy's block.
const std::string sourceRegister = "1 First\r\n7 Second\r\n13 Third\r\n";
const std::vector<std::pair<std::string, std::string>> renamed = {
    {"WIN.001", "WIN.001"}, {"WINDIR.003", "WINDIR.003"}, {"WIN.007", "WIN.004"},
    {"WIN.009", "WIN.006"}, {"SYSDIR.015", "SYSDIR.009"}};
const std::string bigFile = "WIN.009";
/// The register the destination holds before the transfer, which replaces it.
const std::string olderRegister = "1 Older\r\n";

std::string bytesOf(const std::string& name) {
  return name == bigFile ? std::string(40000, 'b') + name : savingBytes(name);
}

struct KillPc : Pc {
  KillPc() {
    makeBackupDir(*this);
    makeFolder(saveDir);
    write(saved("NOMEINST.DAT"), sourceRegister);
    for (const auto& [from, to] : renamed) write(saved(from), bytesOf(from));
    write("C:\\BACKUP\\README.TXT", "the destination's own");
    write("C:\\BACKUP\\NOMEINST.DAT", olderRegister);
  }
};

/// The destination after a whole transfer.
Files wholeCopy() {
  Files files{{"NOMEINST.DAT", "1 First\r\n4 Second\r\n7 Third\r\n"}, {"README.TXT", "the destination's own"}};
  for (const auto& [from, to] : renamed) files[to] = bytesOf(from);
  return files;
}

/// The checks of a destination left by a kill; a scratch copy (a name marked,
/// with ".~PARTIAL" at its end) or the register's staging file may be left,
/// and the next run clears or replaces it.
void expectOnlyWholeCopiesRegistered(const Pc& pc) {
  const Files whole = wholeCopy();
  const Files now = filesIn(pc, backupDir);
  EXPECT_EQ(now.at("README.TXT"), "the destination's own");
  ASSERT_TRUE(now.contains("NOMEINST.DAT")) << "the register is never missing";
  const std::string registerText = now.at("NOMEINST.DAT");
  if (registerText != olderRegister) {
    EXPECT_FALSE(registerText.empty()) << "the register is never empty";
    EXPECT_TRUE(whole.at("NOMEINST.DAT").starts_with(registerText)) << "the register: " << registerText;
    EXPECT_TRUE(registerText.ends_with("\r\n")) << "no line cut off: " << registerText;
  }
  const Lines lines = registerText == olderRegister ? Lines{} : pc.lines(std::string(backupDir) + "\\NOMEINST.DAT");
  for (const auto& [name, bytes] : now) {
    if (name == "NOMEINST.DAT" || name == "README.TXT" || name == "NOMEINST.$$$") continue;
    if (!whole.contains(name)) {
      EXPECT_TRUE(name.ends_with(".~PARTIAL")) << name;
      continue;
    }
    EXPECT_TRUE(bytes == whole.at(name)) << name << " is cut: " << bytes.size() << " bytes";
  }
  // Every installation listed has all its files.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int first = static_cast<int>(3 * i + 1);
    for (const auto& [from, to] : renamed) {
      const int number = std::stoi(to.substr(to.size() - 3));
      if (number >= first && number <= first + 2) {
        EXPECT_TRUE(now.contains(to)) << lines[i] << " lacks " << to;
      }
    }
  }
}

TEST(ConsolidatorKills, AKillAtAnyFileStepLeavesOnlyWholeInstallationsAndTheNextRunGoesOn) {
  if (!straceTraces()) GTEST_SKIP() << "no strace here, or it may not trace";
  Work work;
  work.program = "TIDY!";
  work.arguments = {backupDir};
  work.keys = "<Enter>";
  work.markerCalls = "newfstatat,openat";
  work.begins = callOnThePc;
  const Files source = filesIn(KillPc(), saveDir);
  const int kills = killAtEveryStep<KillPc>(work, copyStepKinds, [&](KillPc& pc, const Kill&) {
    EXPECT_EQ(filesIn(pc, saveDir), source) << "the source is only read";
    expectOnlyWholeCopiesRegistered(pc);

    RunResult next = TidyRun{pc}("<Enter>", {backupDir});
    EXPECT_EQ(filesIn(pc, backupDir), wholeCopy()) << next.output;
  });
  EXPECT_GT(kills, 0) << "the count found the transfer's calls";
}

TEST(ConsolidatorKills, TheCopiesAreOnTheDiskBeforeTheRegisterListsThem) {
  // A power cut keeps what reached the disk: each register that takes its
  // place there must follow a flush of the whole disk made after the last
  // copy it lists was named.
  if (!straceTraces()) GTEST_SKIP() << "no strace here, or it may not trace";
  KillPc pc;
  const std::string trace = pc.root + "/trace";
  Launch launch;
  launch.executable = "/usr/bin/strace";
  launch.workingDir = pc.host("C:\\VELTRANE");
  launch.arguments = {"-qq", "-o", trace, "-e", "trace=syncfs,link,linkat,rename,renameat,renameat2",
                      pc.host("C:\\VELTRANE\\TIDY!"), backupDir};
  RunResult run = runLaunch(pc, launch, "<Enter>");
  ASSERT_EQ(filesIn(pc, backupDir), wholeCopy()) << run.output;

  std::ifstream in(trace);
  bool copyNotFlushed = false;
  int registers = 0;
  for (std::string call; std::getline(in, call);) {
    if (call.starts_with("syncfs(")) {
      copyNotFlushed = false;
    } else if (call.find("NOMEINST.DAT\"") != std::string::npos) {
      ++registers;
      EXPECT_FALSE(copyNotFlushed) << "a register before the copies it lists are on the disk: " << call;
    } else if (call.starts_with("link") || call.starts_with("rename")) {
      copyNotFlushed = true;
    }
  }
  EXPECT_EQ(registers, 1) << "three installations: one commit of the register, at the end";
}

}  // namespace
}  // namespace e2e
