/*
 * Checks the DOS directory-entry changes against real files on the host. A test builds a small
 * tree through a TestPc, mostly runs a table of calls against it, then looks at the tree itself,
 * so that a right code with a wrong effect still fails. The rename and remove-directory calls
 * return their code, while the delete and replace calls leave it as the I/O status, which is read
 * with ioStatus(). Rows of a table share one tree and run in order: refused calls come before the
 * ones that use up their files.
 */
#include "platform/dos/dir_changes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/dir_search.h"
#include "platform/dos/test_host_files.h"
#include "platform/dos_errors.h"
#include "platform/io_status.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Covers both renames: the one that resolves the new path, and the one that takes a bare name
// within the source's folder. They differ in how a taken name is found: dosRename sees G behind
// the spelling "g" through the resolution, the other relies on the host refusing the exact name.
TEST(DirChanges, RenameGivesItsCodeAndNeverReplaces) {
  TestPc pc;
  pc.write("C:\\D\\F", "f");
  pc.write("C:\\D\\G", "g");
  pc.write("A:\\X", "x");
  struct Case {
    const char* from;
    const char* to;
    uint16_t code;
  } cases[] = {
      {"C:\\D\\F", "C:\\D\\g", errAccessDenied},
      {"C:\\D\\F", "A:\\F", errNotSameDevice},
      {"C:\\D\\NONE", "C:\\D\\H", errFileNotFound},
      {"C:\\D\\F", "C:\\NO\\F", errPathNotFound},
      {"c:\\d\\f", "C:\\D\\Renamed", 0},
  };
  // The last row alone succeeds, so F is still in place for the four refusals before it; moving
  // that row up would turn the later refusals of F into code 2.
  for (const Case& c : cases) EXPECT_EQ(dosRename(c.from, c.to), c.code) << c.from << " " << c.to;
  EXPECT_EQ(pc.read("C:\\D\\Renamed"), "f");
  EXPECT_EQ(pc.read("C:\\D\\G"), "g");

  // A rename in its own folder takes the name as given and refuses only an
  // entry of exactly that name: its caller has looked for the other spellings.
  const Case inFolder[] = {
      {"C:\\D\\Renamed", "G", errAccessDenied},
      {"C:\\D\\NONE", "H", errFileNotFound},
      {"C:\\NO\\F", "H", errPathNotFound},
      {"c:\\d\\renamed", "Again", 0},
  };
  // Here `to` is a bare name, not a path. The first row reaches the rename itself and is refused
  // there because G exists, and the last one uses up Renamed, which the lines below expect to be
  // gone.
  for (const Case& c : inFolder) EXPECT_EQ(dosRenameInFolder(c.from, c.to), c.code) << c.from << " " << c.to;
  EXPECT_EQ(pc.read("C:\\D\\Again"), "f");
  EXPECT_FALSE(pc.exists("C:\\D\\Renamed"));
  EXPECT_EQ(pc.read("C:\\D\\G"), "g");

  // X exists and Y does not, so neither a missing source nor a taken name can answer first; what
  // remains to refuse the rename is the write protection.
  makeReadOnly(pc.hostOf('A'));
  EXPECT_EQ(dosRename("A:\\X", "A:\\Y"), errWriteProtected);
  EXPECT_EQ(dosRenameInFolder("A:\\X", "Y"), errWriteProtected);
}

// Runs delete and make directory under the I/O status rules, then make directory again with its
// code returned.
TEST(DirChanges, DeleteAndMakeDirectory) {
  TestPc pc;
  resetIoStatus();
  pc.write("C:\\D\\F", "f");
  pc.write("C:\\D\\G", "g");
  pc.write("C:\\D\\RO", "r");
  makeReadOnly(pc.hostPath("C:\\D\\RO"));
  // A link is judged by what it shows: deleteOnce replaces the link's own stat with its target's,
  // finds a folder and answers 5, so DLINK is not unlinked.
  fs::create_directory_symlink(pc.hostPath("C:\\D"), pc.hostPath("C:\\DLINK"));
  // X has to be written before its drive is made read-only. The table then tells the order of
  // checks: X is refused for the protection, while the absent A:\NONE gives 2 on the same drive.
  pc.write("A:\\X", "");
  makeReadOnly(pc.hostOf('A'));
  pc.removeDrive('B');

  // `run` is a plain function pointer, so the lambdas can capture nothing and spell their paths
  // out as literals.
  struct Case {
    const char* what;
    void (*run)();
    uint16_t code;
  } cases[] = {
      {"delete missing", [] { deleteFile("C:\\D\\NONE"); }, errFileNotFound},
      {"delete in missing folder", [] { deleteFile("C:\\X\\F"); }, errPathNotFound},
      {"delete read-only", [] { deleteFile("C:\\D\\RO"); }, errAccessDenied},
      {"delete folder", [] { deleteFile("C:\\D"); }, errAccessDenied},
      {"delete link to folder", [] { deleteFile("C:\\DLINK"); }, errAccessDenied},
      {"delete on write-protected", [] { deleteFile("A:\\X"); }, errWriteProtected},
      {"delete on not ready", [] { deleteFile("B:\\X"); }, errDriveNotReady},
      {"mkdir existing", [] { makeDirectory("C:\\D"); }, errAccessDenied},
      {"mkdir in missing folder", [] { makeDirectory("C:\\X\\Y"); }, errPathNotFound},
      {"mkdir on write-protected", [] { makeDirectory("A:\\Y"); }, errWriteProtected},
      {"delete missing on write-protected", [] { deleteFile("A:\\NONE"); }, errFileNotFound},
      {"delete", [] { deleteFile("c:\\d\\g"); }, 0},
      {"mkdir", [] { makeDirectory("C:\\D\\SAVE"); }, 0},
  };
  for (const Case& c : cases) {
    QuietIo quiet;
    // The status is read after each row, before the next change begins, because runChange looks
    // for a pending one first.
    c.run();
    EXPECT_EQ(ioStatus(), c.code) << c.what;
  }
  // The same codes given back, with nothing left pending.
  EXPECT_EQ(dosMakeDirectory("C:\\D"), errAccessDenied);
  EXPECT_EQ(dosMakeDirectory("C:\\X\\Y"), errPathNotFound);
  EXPECT_EQ(dosMakeDirectory("A:\\Y"), errWriteProtected);
  EXPECT_EQ(dosMakeDirectory("B:\\Y"), errDriveNotReady);
  // The parent SAVE was made by the table's last row, so this call depends on the table having
  // run.
  EXPECT_EQ(dosMakeDirectory("C:\\D\\SAVE\\SUB"), 0);
  EXPECT_EQ(ioStatus(), 0);
  EXPECT_TRUE(fs::is_directory(pc.hostPath("C:\\D\\SAVE\\SUB")));
  EXPECT_FALSE(pc.exists("C:\\D\\G"));
  EXPECT_TRUE(fs::is_directory(pc.hostPath("C:\\D\\SAVE")));
  EXPECT_TRUE(pc.exists("C:\\D\\RO"));
}

// Covers what may be removed, and that a refusal leaves the entry and its contents alone.
TEST(DirChanges, RemoveDirectoryRemovesOnlyAnEmptyFolderOfItsOwn) {
  TestPc pc;
  resetIoStatus();
  pc.makeFolder("C:\\D\\EMPTY");
  pc.makeFolder("C:\\D\\Mixed Case");
  pc.write("C:\\D\\FULL\\F", "f");
  pc.write("C:\\D\\HIDDEN\\.state", "a dot name reads as hidden");
  pc.makeFolder("C:\\D\\OUTER\\INNER");
  pc.makeFolder("C:\\D\\RO");
  makeReadOnly(pc.hostPath("C:\\D\\RO"));
  pc.write("C:\\D\\FILE", "f");
  pc.makeFolder("C:\\ELSEWHERE");
  fs::create_directory_symlink(pc.hostPath("C:\\ELSEWHERE"), pc.hostPath("C:\\D\\LINK"));
  pc.makeFolder("C:\\D\\HERE");
  pc.makeFolder("A:\\ON.A");
  makeReadOnly(pc.hostOf('A'));
  // The drive's host folder does not exist, which is what makes it not ready.
  pc.addDrive('B', pc.root + "/nowhere", false);
  // The current directory is recognised by comparing device and inode with those of ".", so the
  // test process itself must stand in HERE for the code 16.
  fs::current_path(pc.hostPath("C:\\D\\HERE"));

  struct Case {
    const char* path;
    uint16_t code;
    bool stays;  ///< the host entry is still there afterwards
  } cases[] = {
      {"C:\\D\\NONE", errPathNotFound, false},
      {"C:\\X\\Y", errPathNotFound, false},
      {"C:\\D\\FILE", errPathNotFound, true},
      {"C:\\D\\LINK", errPathNotFound, true},
      {"C:\\D\\FULL", errAccessDenied, true},
      {"C:\\D\\HIDDEN", errAccessDenied, true},
      {"C:\\D\\OUTER", errAccessDenied, true},
      {"C:\\D\\RO", errAccessDenied, true},
      {"C:\\", errAccessDenied, true},
      {"C:\\D\\HERE", 16, true},
      {"A:\\ON.A", errWriteProtected, true},
      {"B:\\X", errDriveNotReady, false},
      {"c:\\d\\empty", 0, false},
      {"C:\\D\\MIXED CASE\\", 0, false},
      {"C:\\D\\OUTER\\INNER", 0, false},
  };
  // OUTER is refused while INNER is inside it, and INNER goes in the last row; with the two
  // swapped, OUTER would be empty and would be removed.
  for (const Case& c : cases) EXPECT_EQ(dosRemoveDirectory(c.path), c.code) << c.path;
  EXPECT_EQ(ioStatus(), 0) << "nothing left pending";
  EXPECT_FALSE(pc.exists("C:\\D\\EMPTY"));
  EXPECT_FALSE(pc.exists("C:\\D\\Mixed Case"));
  EXPECT_FALSE(pc.exists("C:\\D\\OUTER\\INNER"));
  for (const char* kept : {"C:\\D\\FULL\\F", "C:\\D\\HIDDEN\\.state", "C:\\D\\OUTER", "C:\\D\\RO", "C:\\D\\FILE",
                           "C:\\D\\LINK", "C:\\ELSEWHERE", "C:\\D\\HERE", "A:\\ON.A"})
    EXPECT_TRUE(pc.exists(kept)) << kept;
}

// Covers the walk that looks at the host entries from the last name of `below` up to the first,
// stopping short of the root.
TEST(DirChanges, ReachedWithoutLinks) {
  TestPc pc;
  pc.write("C:\\TREE\\App\\data\\table.bin", "t");
  pc.write("C:\\ELSEWHERE\\data\\table.bin", "outside");
  fs::create_directory_symlink(pc.hostPath("C:\\ELSEWHERE"), pc.hostPath("C:\\TREE\\Linked"));
  // This link leads to a folder inside the same tree, and is refused all the same: being a link
  // counts, not where it points.
  fs::create_directory_symlink(pc.hostPath("C:\\TREE\\App\\data"), pc.hostPath("C:\\TREE\\App\\again"));
  fs::create_directory_symlink(pc.hostPath("C:\\TREE"), pc.hostPath("C:\\TREELINK"));
  pc.addDrive('B', pc.root + "/nowhere", false);

  struct Case {
    const char* root;
    const char* below;
    bool reached;
  } cases[] = {
      {"C:\\TREE", "App", true},
      {"C:\\TREE", "app\\DATA\\", true},
      {"C:\\TREE", "App\\.\\data", true},
      {"C:\\TREE", "", true},
      {"C:\\TREELINK", "App\\data", true},  // the root may be reached through a link
      {"C:\\TREE", "Linked", false},
      {"C:\\TREE", "Linked\\data", false},
      {"C:\\TREE", "App\\again", false},
      {"C:\\TREE", "App\\data\\table.bin", false},
      {"C:\\TREE", "App\\gone", false},
      {"C:\\TREE", "App\\..\\App", false},
      {"B:\\TREE", "App", false},
  };
  // For "Linked\data" two steps are counted: data passes as a real folder, then Linked shows
  // itself as a link and the answer is false. With TREELINK the two steps are data and App, so the
  // root's link is not looked at. A trailing backslash or "." adds no step.
  for (const Case& c : cases) EXPECT_EQ(reachedWithoutLinks(c.root, c.below), c.reached) << c.root << " " << c.below;
}

TEST(DirChanges, ReplaceFile) {
  TestPc pc;
  resetIoStatus();
  pc.write("C:\\D\\NEW", "new");
  pc.write("C:\\D\\OLD", "old");
  pc.write("C:\\D\\RO", "r");
  makeReadOnly(pc.hostPath("C:\\D\\RO"));
  pc.makeFolder("C:\\D\\SUB");
  pc.write("A:\\X", "");

  struct Case {
    const char* what;
    void (*run)();
    uint16_t code;
  } cases[] = {
      {"missing source", [] { replaceFile("C:\\D\\NONE", "C:\\D\\OLD"); }, errFileNotFound},
      {"source a folder", [] { replaceFile("C:\\D\\SUB", "C:\\D\\OLD"); }, errAccessDenied},
      {"onto a folder", [] { replaceFile("C:\\D\\NEW", "C:\\D\\SUB"); }, errAccessDenied},
      {"onto read-only", [] { replaceFile("C:\\D\\NEW", "C:\\D\\RO"); }, errAccessDenied},
      {"across drives", [] { replaceFile("C:\\D\\NEW", "A:\\X"); }, errNotSameDevice},
      {"in a missing folder", [] { replaceFile("C:\\D\\NEW", "C:\\X\\OLD"); }, errPathNotFound},
      {"over an existing file", [] { replaceFile("c:\\d\\new", "c:\\d\\old"); }, 0},
  };
  // The first six rows fail and must leave NEW and OLD usable, since the last row moves NEW over
  // OLD.
  for (const Case& c : cases) {
    QuietIo quiet;
    c.run();
    EXPECT_EQ(ioStatus(), c.code) << c.what;
  }
  EXPECT_EQ(pc.read("C:\\D\\OLD"), "new");
  EXPECT_FALSE(pc.exists("C:\\D\\NEW"));
  EXPECT_TRUE(fs::exists(pc.hostPath("C:\\D\\OLD")));  // the old name's case kept
  EXPECT_EQ(pc.read("C:\\D\\RO"), "r");

  // A missing target is created under the name given.
  pc.write("C:\\D\\NEW", "fresh");
  replaceFile("C:\\D\\NEW", "C:\\D\\Made.TXT");
  EXPECT_EQ(pc.read("C:\\D\\Made.TXT"), "fresh");
  uint8_t attribute = 0;
  // The archive bit comes from markArchive, which runs on the new file after the rename.
  ASSERT_EQ(getFileAttributes("C:\\D\\MADE.TXT", attribute), 0);
  EXPECT_TRUE(attribute & attrArchive);
}

TEST(DirChanges, ReplaceFileKeepsALinkAndReplacesItsTarget) {
  TestPc pc;
  resetIoStatus();
  // The target lies on another drive (it may be another host file system).
  pc.write("A:\\REAL.INI", "old");
  fs::create_symlink(pc.hostPath("A:\\REAL.INI"), pc.hostPath("C:\\LINK.INI"));
  pc.write("C:\\LINK.$$$", "new");
  // Both names are on C:, so the drive check passes although the content ends up on A:.
  replaceFile("C:\\LINK.$$$", "C:\\LINK.INI");
  EXPECT_TRUE(fs::is_symlink(pc.hostPath("C:\\LINK.INI")));
  EXPECT_EQ(pc.read("A:\\REAL.INI"), "new");
  EXPECT_FALSE(pc.exists("C:\\LINK.$$$"));

  // A relative link, and a chain of two.
  pc.write("C:\\SUB\\DEEP.INI", "old");
  fs::create_symlink("SUB/DEEP.INI", pc.hostPath("C:\\MID.INI"));
  fs::create_symlink("MID.INI", pc.hostPath("C:\\TOP.INI"));
  pc.write("C:\\TOP.$$$", "newer");
  // The chain is followed a hop at a time, each relative target joined to its link's own folder:
  // TOP.INI gives MID.INI, then SUB/DEEP.INI, which is no link and is what gets replaced.
  replaceFile("C:\\TOP.$$$", "C:\\TOP.INI");
  EXPECT_TRUE(fs::is_symlink(pc.hostPath("C:\\TOP.INI")));
  EXPECT_TRUE(fs::is_symlink(pc.hostPath("C:\\MID.INI")));
  EXPECT_EQ(pc.read("C:\\SUB\\DEEP.INI"), "newer");
}

TEST(DirChanges, ReplaceEntryReplacesALinkItselfAndLeavesItsTarget) {
  TestPc pc;
  resetIoStatus();
  pc.write("C:\\REAL.DAT", "old");
  fs::create_symlink(pc.hostPath("C:\\REAL.DAT"), pc.hostPath("C:\\LINK.DAT"));
  pc.write("C:\\LINK.$$$", "new");
  // The rename goes to the link's own name, so the link is overwritten and REAL.DAT keeps its
  // content.
  replaceEntry("C:\\LINK.$$$", "C:\\LINK.DAT");
  EXPECT_FALSE(fs::is_symlink(pc.hostPath("C:\\LINK.DAT")));
  EXPECT_EQ(pc.read("C:\\LINK.DAT"), "new");
  EXPECT_EQ(pc.read("C:\\REAL.DAT"), "old");
  EXPECT_FALSE(pc.exists("C:\\LINK.$$$"));

  // An entry of another case makes way for the name as given.
  pc.write("C:\\reg.dat", "old");
  pc.write("C:\\REG.$$$", "new");
  // The resolution finds reg.dat, but the new file is named REG.DAT as given; as the two host
  // paths differ, the old entry is unlinked after the rename.
  replaceEntry("C:\\REG.$$$", "C:\\REG.DAT");
  EXPECT_TRUE(fs::exists(pc.hostPath("C:\\REG.DAT")));
  EXPECT_FALSE(fs::exists(pc.hostPath("C:\\reg.dat")));
  EXPECT_EQ(pc.read("C:\\REG.DAT"), "new");
}

// Covers the copy that stands in for a rename when the host answers EXDEV.
TEST(DirChanges, ReplaceFileThroughALinkToAnotherFileSystem) {
  TestPc pc;
  resetIoStatus();
  struct stat here, shm;
  if (stat(pc.root.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm to link to";
  std::string pattern = "/dev/shm/replace-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern.data()));
  std::string real = pattern + "/REAL.INI";
  std::ofstream(real) << "old";
  fs::create_symlink(real, pc.hostPath("C:\\LINK.INI"));
  pc.write("C:\\LINK.$$$", "new");
  // The scratch copy starts as 0600 from mkstemp, so finding 0644 afterwards proves that the
  // source's permissions were carried over.
  fs::permissions(pc.hostPath("C:\\LINK.$$$"), fs::perms(0644));
  setFileAttributes("C:\\LINK.$$$", attrHidden);
  replaceFile("C:\\LINK.$$$", "C:\\LINK.INI");
  EXPECT_EQ(ioStatus(), 0);
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0644)) << "as a rename keeps them";
  uint8_t attribute = 0;
  EXPECT_EQ(getFileAttributes("C:\\LINK.INI", attribute), 0);
  EXPECT_TRUE(attribute & attrHidden) << "the stored DOS attributes go with the file";
  EXPECT_TRUE(fs::is_symlink(pc.hostPath("C:\\LINK.INI")));
  EXPECT_EQ(pc.read("C:\\LINK.INI"), "new");
  EXPECT_FALSE(pc.exists("C:\\LINK.$$$"));
  // The scratch file is made beside the real target, so REAL.INI must be the one entry in this
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(pattern), fs::directory_iterator()), 1);  // no scratch left
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace platform
