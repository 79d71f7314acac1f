// TIDY! cut short: a destination disk that fills up (a small tmpfs, where the
// tests may mount one), a file-size limit, and a kill at a write. Whatever
// stops the transfer, the destination register lists exactly the
// installations whose files were attempted, and every file it holds is a
// copy of its source under the new suffix.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/consolidator_store.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int installations = 10;

/// Installation i (from 1) has the old first number 6i - 5 (every other
/// number is a gap) and three files: two configuration copies of 24 KiB and
/// an added-files list.
int oldFirst(int i) { return 6 * i - 5; }

/// What a copy cut by a kill leaves: its scratch file, the destination's name
/// marked, with ".~PARTIAL" at its end; or what a register cut by a kill
/// leaves: the staging file written beside it.
bool isCopyScratch(const std::string& name) { return name.ends_with(".~PARTIAL") || name == "NOMEINST.$$$"; }

std::string bigBytes(const std::string& name) { return name + std::string(24 * 1024, static_cast<char>('a' + name.size() % 26)); }

struct CutShortPc : Pc {
  std::string registerText;

  CutShortPc() {
    for (int i = 1; i <= installations; ++i) {
      registerText += std::to_string(oldFirst(i)) + " Installation " + std::to_string(i) + "\r\n";
      const int b = oldFirst(i);
      write(saved("WIN." + suffixOf(b)), bigBytes("WIN." + suffixOf(b)));
      write(saved("WIN." + suffixOf(b + 2)), bigBytes("WIN." + suffixOf(b + 2)));
      write(saved("WINDIR." + suffixOf(b + 2)), "ADDED" + std::to_string(i) + ".DLL\r\n");
    }
    write(saved("NOMEINST.DAT"), registerText);
  }
};

/// Checks a destination left by a transfer cut short: its register's lines are
/// whole and numbered 1, 4, 7, ...; every installation it lists has all its
/// files, each a whole copy of its source; after a kill the installations
/// copied since the register's last commit, and some files of the next, may be
/// there too, whole as well (the next transfer vouches for them), and a
/// scratch copy may be left; nothing else is there. Returns the number of
/// lines.
int expectRegisterMatchesFiles(const Pc& pc, const std::string& dest, bool killed) {
  const std::string text = pc.read(dest + "\\NOMEINST.DAT");
  EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << "a line cut off: " << text;
  const Lines lines = pc.lines(dest + "\\NOMEINST.DAT");
  const int listed = static_cast<int>(lines.size());
  for (int i = 1; i <= listed; ++i)
    EXPECT_EQ(lines[static_cast<std::size_t>(i - 1)], std::to_string(3 * i - 2) + " Installation " + std::to_string(i));

  for (const std::string& name : pc.names(dest)) {
    if (name == "NOMEINST.DAT") continue;
    if (killed && isCopyScratch(name)) continue;
    const int newNumber = std::stoi(name.substr(name.size() - 3));
    const int i = (newNumber + 2) / 3;
    const std::string source = name.substr(0, name.size() - 3) + suffixOf(oldFirst(i) + (newNumber - (3 * i - 2)));
    EXPECT_LE(i, killed ? installations : listed) << name << ": files of an installation the register does not list";
    const std::string bytes = pc.read(dest + "\\" + name);
    const std::string original = pc.read(saved(source));
    EXPECT_TRUE(bytes == original) << name << " (" << bytes.size() << " bytes) is no whole copy of " << source << " ("
                                   << original.size() << " bytes)";
  }
  for (int i = 1; i <= listed; ++i) {
    for (const auto& [base, k] : {std::pair<std::string, int>{"WIN.", 0}, {"WIN.", 2}, {"WINDIR.", 2}}) {
      EXPECT_TRUE(pc.exists(dest + "\\" + base + suffixOf(3 * i - 2 + k)))
          << "installation " << i << " is listed, so its files are all there";
    }
  }
  return listed;
}

/// A small tmpfs mounted as D:'s root; nothing when mounting is refused.
struct SmallDisk {
  std::string folder;
  bool mounted = false;

  SmallDisk(const Pc& pc, const char* size) : folder(pc.root + "/drive_d") {
    fs::create_directories(folder);
    mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    fs::create_directory_symlink(folder, pc.root + "/prefix/dosdevices/d:");
  }
  ~SmallDisk() {
    if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
  }
};

TEST(ConsolidatorCutShort, AFullDestinationDiskStopsTheTransferWithARegisterThatMatches) {
  CutShortPc pc;
  SmallDisk disk(pc, "160k");
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";

  RunResult result = TidyRun{pc, saveDir, statusNotDone}("<Enter>", {"D:\\"});

  const int listed = expectRegisterMatchesFiles(pc, "D:", false);
  EXPECT_GT(listed, 0);
  EXPECT_LT(listed, installations) << "the disk was to fill up: " << result.output;
  const Screen& closing = closingScreen(result);
  const std::string cut = std::to_string(oldFirst(listed + 1)) + " Installation " + std::to_string(listed + 1);
  EXPECT_TRUE(closing.shows("The destination is full: the transfer stops.")) << closing.text();
  EXPECT_TRUE(closing.shows("What was copied stays in D:\\; register lines from " + std::to_string(listed + 1) +
                            " on were not copied."));
  EXPECT_TRUE(closing.shows("Installations copied: " + std::to_string(listed) + "; not wholly copied: 2"));
  EXPECT_TRUE(closing.shows(cut + ": the destination is full (WIN."));
  EXPECT_TRUE(closing.shows("Register lines from " + std::to_string(listed + 2) + " on: not tried, the destination is full"));
  EXPECT_TRUE(closing.shows("Error."));
}

TEST(ConsolidatorCutShort, AFileSizeLimitStopsTheTransferAfterTheInstallationAttempted) {
  CutShortPc pc;
  makeBackupDir(pc);
  Launch launch;
  launch.executable = "/bin/sh";
  launch.workingDir = pc.host("C:\\VELTRANE");
  // 40 blocks are 20 or 40 KiB, as the shell counts them: less than one big file.
  launch.arguments = {"-c", "ulimit -f 40 && exec \"$0\" \"$@\"", pc.host("C:\\VELTRANE\\TIDY!"), backupDir};
  const Files before = filesIn(pc, saveDir);
  RunResult result = runLaunch(pc, launch, "<Enter>");

  EXPECT_EQ(filesIn(pc, saveDir), before);
  EXPECT_EQ(result.exitStatus, statusNotDone) << result.output;
  EXPECT_EQ(expectRegisterMatchesFiles(pc, backupDir, false), 0) << result.output;
  EXPECT_EQ(pc.names(backupDir), Lines{}) << "the cut copy of WIN.001 is gone, and no register lists the installation";
  EXPECT_TRUE(result.shows("Error n. 101 writing file n. 2")) << result.output;
  EXPECT_TRUE(closingScreen(result).shows("What was copied stays in C:\\BACKUP; register lines from 1 on were not copied."));
}

TEST(ConsolidatorCutShort, ARegisterLineThatCannotBeWrittenWholeIsTakenBackAndEndsTheRun) {
  Pc pc;
  makeBackupDir(pc);
  // 300 lines of 260 bytes: longer than the limit however the shell counts it.
  std::string registerText;
  for (int i = 1; i <= 300; ++i) registerText += std::to_string(3 * i - 2) + " " + std::string(250, 'a' + i % 26) + "\r\n";
  writeStore(pc, saveDir, registerText, {});
  Launch launch;
  launch.executable = "/bin/sh";
  launch.workingDir = pc.host("C:\\VELTRANE");
  launch.arguments = {"-c", "ulimit -f 100 && exec \"$0\" \"$@\"", pc.host("C:\\VELTRANE\\TIDY!"), backupDir};
  RunResult result = runLaunch(pc, launch, "<Enter>");

  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), registerText);
  EXPECT_GE(result.screenShowing("err. n.101 - "), 0) << result.output;
  const std::string copied = pc.read("C:\\BACKUP\\NOMEINST.DAT");
  EXPECT_GT(copied.size(), 0u);
  EXPECT_LT(copied.size(), registerText.size());
  EXPECT_TRUE(registerText.starts_with(copied)) << "the copy is the source's first lines, renumbered alike";
  EXPECT_TRUE(copied.ends_with("\r\n")) << "no line cut off";
}

TEST(ConsolidatorCutShort, AKillAtAnyWriteLeavesNoLineWithoutItsFiles) {
  if (access("/usr/bin/strace", X_OK) != 0 || std::system("/usr/bin/strace -o /dev/null /bin/true") != 0)
    GTEST_SKIP() << "no strace here, or it may not trace";
  // How far each transfer got: the files it left in the destination.
  std::set<std::size_t> reached;
  // The writes of the register, and the kernel's copies of the data (two a file).
  const std::vector<std::pair<const char*, int>> kills = {
      {"write", 2},           {"write", 3},           {"copy_file_range", 1},  {"copy_file_range", 3},
      {"copy_file_range", 5}, {"copy_file_range", 8}, {"copy_file_range", 13}, {"copy_file_range", 21},
      {"copy_file_range", 34}, {"copy_file_range", 50}};
  for (const auto& [call, when] : kills) {
    SCOPED_TRACE(std::string("killed at ") + call + " " + std::to_string(when));
    CutShortPc pc;
    makeBackupDir(pc);
    Launch launch;
    launch.executable = "/usr/bin/strace";
    launch.workingDir = pc.host("C:\\VELTRANE");
    launch.arguments = {"-o", "/dev/null", "-e", std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(when),
                        pc.host("C:\\VELTRANE\\TIDY!"), backupDir};
    const Files before = filesIn(pc, saveDir);
    RunResult result = runLaunch(pc, launch, "<Enter>");

    EXPECT_EQ(filesIn(pc, saveDir), before);
    expectRegisterMatchesFiles(pc, backupDir, true);
    reached.insert(pc.names(backupDir).size());
    EXPECT_FALSE(result.shows(line(normalEnd))) << "killed before its end";
  }
  EXPECT_GE(reached.size(), 5u) << "the kills fell at many points of the transfer";
}

}  // namespace
}  // namespace e2e
