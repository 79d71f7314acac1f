// The remover's removal when things are in the way, end to end: a move that
// fails and the user's Esc, drive A: not ready, a full diskette, a file of
// the same name on A:, added directories, entries that are gone, and entries
// that would lead out of their directory.
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/remover_store.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Files move in list order, so the folder on A: splits the removal in three: MYAPP.HLP has already
// gone over, SETUP.LOG fails, and MYAPP.DLL is not tried. The register line and the lists must
// outlive the stop, because the second run chooses the same installation from them.
TEST(RemoverFailures, EscAfterAFailedMoveKeepsWhatWasDoneAndTheRegister) {
  Pc pc;
  record(pc, {});
  pc.makeFolder("A:\\SETUP.LOG");  // a folder in the way of the move: DOS error 5
  RunResult stopped = pc.run("Ripulo18", chooseKeys() + removeKeys() + "<Esc>" + quit());

  int failed = stopped.screenShowing(errorTextOf(5));
  // A negative result means that no screen matched. The lines below use it as an index into
  // screens, so the test has to end here.
  ASSERT_GE(failed, 0) << stopped.output;
  EXPECT_TRUE(stopped.screens[failed].shows(line(goOn)));
  EXPECT_TRUE(stopped.screens[failed].shows("Moving file C:\\WINDOWS\\SETUP.LOG:")) << "the error names its file";
  // Searching from failed + 1 proves that the prompt came after the error and not on an earlier
  // screen.
  EXPECT_GE(stopped.screenShowing(line(finalPrompt), failed + 1), 0);
  EXPECT_EQ(pc.names("A:\\"), (Lines{"MYAPP.HLP", "SETUP.LOG"})) << "moved before the failure, and the folder";
  EXPECT_TRUE(pc.exists("C:\\WINDOWS\\SETUP.LOG"));
  EXPECT_TRUE(pc.exists("C:\\WINDOWS\\SYSTEM\\MYAPP.DLL")) << "not reached";
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 My App\r\n");
  EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "SYSDIR.003", "WIN.001", "WIN.003", "WINDIR.003"}));

  // Chosen again, the moved file is listed as gone; a retry after the cause
  // is gone finishes the removal.
  fs::remove(pc.host("A:\\SETUP.LOG"));
  RunResult again = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());
  int list = again.screenShowing(line(listTitle));
  ASSERT_GE(list, 0) << again.output;
  EXPECT_TRUE(again.screens[list].shows(listed("C:\\WINDOWS\\MYAPP.HLP", " (del)"))) << again.screens[list].text();
  // MYAPP.HLP is here from the first run; the second one added the other four.
  EXPECT_EQ(pc.names("A:\\"), (Lines{"MYAPP.DLL", "MYAPP.HLP", "SETUP.LOG", "WIN.001", "WIN.003"}));
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
}

// Installers add read-only files, and the remover takes them off like any
// other: the source is read, and only its whole copy's arrival on A: clears
// its bit to erase it. The copy keeps the bit.
TEST(RemoverFailures, AReadOnlyAddedFileIsMovedAndStaysReadOnlyOnA) {
  Pc pc;
  record(pc, {});
  // Two of the three added files get the bit and MYAPP.HLP stays writable, so the loop below also
  // shows that the bit is not set on every copy.
  pc.setReadOnly("C:\\WINDOWS\\SETUP.LOG");
  pc.setReadOnly("C:\\WINDOWS\\SYSTEM\\MYAPP.DLL");
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());

  EXPECT_FALSE(result.shows(errorTextOf(5))) << result.output;
  EXPECT_EQ(pc.names("A:\\"), (Lines{"MYAPP.DLL", "MYAPP.HLP", "SETUP.LOG", "WIN.001", "WIN.003"}));
  EXPECT_EQ(pc.read("A:\\SETUP.LOG"), "added SETUP.LOG");
  EXPECT_FALSE(pc.exists("C:\\WINDOWS\\SETUP.LOG"));
  EXPECT_FALSE(pc.exists("C:\\WINDOWS\\SYSTEM\\MYAPP.DLL"));
  for (const char* name : {"A:\\SETUP.LOG", "A:\\MYAPP.DLL", "A:\\MYAPP.HLP"}) {
    const bool readOnly = (fs::status(pc.host(name)).permissions() & fs::perms::owner_write) == fs::perms::none;
    // The std::string makes this a comparison of text; two char pointers would compare addresses.
    // For MYAPP.HLP both sides must be false, for the other two both true.
    EXPECT_EQ(readOnly, std::string(name) != "A:\\MYAPP.HLP") << name;
  }
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
}

TEST(RemoverFailures, DriveANotReadyIsRetriedOnceItIsThere) {
  Pc pc;
  record(pc, {1, "My App", {"MYAPP.HLP"}, {}, {}});
  // Drive A: is a symbolic link to the drive_a folder. fs::remove takes away the link itself and
  // not its target, so the drive vanishes while its folder stays for the link made again below.
  const std::string link = pc.root + "/prefix/dosdevices/a:";
  fs::remove(link);
  Session session = pc.start("Ripulo18");
  session.type(chooseKeys() + removeKeys(false));
  // The link may come back only after this error is on the screen; put back earlier, it could let
  // the first attempt succeed and nothing would be retried.
  Screen failed = session.waitFor(errorTextOf(152));
  EXPECT_TRUE(failed.shows(line(goOn))) << failed.text();
  EXPECT_TRUE(pc.exists("C:\\WINDOWS\\MYAPP.HLP"));

  fs::create_directory_symlink(pc.root + "/drive_a", link);
  session.type("<Enter>" + quit());
  RunResult result = session.finish();
  EXPECT_EQ(pc.names("A:\\"), Lines{"MYAPP.HLP"}) << result.output;
  EXPECT_FALSE(pc.exists("C:\\WINDOWS\\MYAPP.HLP"));
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
}

/// A small tmpfs as drive A:, unmounted at the end.
struct SmallDiskette {
  std::string folder;
  // Stays false without root or when the mount fails. The test reads it to skip, and the
  // destructor to leave alone a folder it did not mount.
  bool mounted = false;
  SmallDiskette(const std::string& folder, const char* size) : folder(folder) {
    if (geteuid() != 0) return;
    mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
  }
  ~SmallDiskette() {
    if (mounted) umount(folder.c_str());
  }
};

TEST(RemoverFailures, AFullDisketteLeavesNoPartialCopyAndTheRetryMovesTheFile) {
  Pc pc;
  // Mounted before anything is written to A:, since a mount hides what the folder already held.
  // Declared after pc, it is destroyed first, so the unmount comes before pc goes, also when the
  // test is skipped.
  SmallDiskette diskette(pc.root + "/drive_a", "64k");
  if (!diskette.mounted) GTEST_SKIP() << "a tmpfs as drive A: needs root and the right to mount";
  record(pc, {1, "Big", {"BIG.DAT"}, {}, {}});
  pc.write("C:\\WINDOWS\\BIG.DAT", std::string(40 * 1024, 'b'));
  // Two files of 40 KB need 80 KB and the tmpfs holds 64 KB, so BIG.DAT starts to copy and runs
  // out of room. With FILLER gone, its 40 KB fit.
  pc.write("A:\\FILLER", std::string(40 * 1024, 'f'));

  Session session = pc.start("Ripulo18");
  session.type(chooseKeys() + removeKeys(false));
  Screen failed = session.waitFor(errorTextOf(101));
  EXPECT_TRUE(failed.shows(line(goOn))) << failed.text();
  EXPECT_TRUE(failed.shows(line(disketteFull)));
  // Looked at while the program still waits at the error, so the partial copy must be erased
  // before the user answers, not by the retry.
  EXPECT_EQ(pc.names("A:\\"), Lines{"FILLER"}) << "the partial copy is gone";
  EXPECT_EQ(pc.read("C:\\WINDOWS\\BIG.DAT").size(), 40u * 1024) << "the source is still in place";

  pc.remove("A:\\FILLER");
  session.type("<Enter>" + quit());
  RunResult result = session.finish();
  EXPECT_EQ(pc.read("A:\\BIG.DAT"), std::string(40 * 1024, 'b')) << result.output;
  EXPECT_FALSE(pc.exists("C:\\WINDOWS\\BIG.DAT"));
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
}

TEST(RemoverFailures, AFileOfTheSameNameOnAIsNeverOverwritten) {
  Pc pc;
  record(pc, {1, "My App", {"MYAPP.HLP"}, {}, {}});
  // The content has to differ from the source's: a copy equal to it counts as a move cut short,
  // which the removal finishes instead of refusing. The lower case name checks that the clash is
  // found whatever the case.
  pc.write("A:\\myapp.hlp", "the diskette's own");
  // Enter tries the move again, with the file still in the way, and Esc then gives up.
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys(false) + "<Enter><Esc>" + quit());

  int failed = result.screenShowing(errorTextOf(254));
  ASSERT_GE(failed, 0) << result.output;
  EXPECT_TRUE(result.screens[failed].shows("Destination file (\"a:\\MYAPP.HLP\") already exists."));
  EXPECT_GE(result.screenShowing(errorTextOf(254), failed + 1), 0) << "the retry fails the same way";
  EXPECT_EQ(pc.read("A:\\myapp.hlp"), "the diskette's own");
  EXPECT_EQ(pc.read("C:\\WINDOWS\\MYAPP.HLP"), "added MYAPP.HLP");
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 My App\r\n");
}

TEST(RemoverFailures, DirectoriesAndEntriesThatAreGoneAreNotMoved) {
  Pc pc;
  // The files are made by hand below, and GONE.EXE is left out on purpose so that its entry points
  // at nothing.
  record(pc, {1, "My App", {"MYAPP", ".CACHE", "MYAPP.HLP", "GONE.EXE"}, {}, {}, false});
  pc.makeFolder("C:\\WINDOWS\\MYAPP");
  pc.write("C:\\WINDOWS\\MYAPP\\INSIDE.TXT", "inside");
  pc.makeFolder("C:\\WINDOWS\\.CACHE");  // hidden by its dot name: a directory all the same
  pc.write("C:\\WINDOWS\\MYAPP.HLP", "help");
  // A key after each directory's notice.
  RunResult result = pc.run("Ripulo18", chooseKeys() + "<PgDn>" + removeKeys(false) + "<Enter><Enter>" + quit());

  int list = result.screenShowing(line(listTitle));
  ASSERT_GE(list, 0) << result.output;
  EXPECT_TRUE(result.screens[list].shows(listed("C:\\WINDOWS\\MYAPP", "(dir)"))) << result.screens[list].text();
  EXPECT_TRUE(result.screens[list].shows(listed("C:\\WINDOWS\\.CACHE", "(dir)")));
  // GONE.EXE is the fourth entry and shows only on the next screen, which the PgDn in the keys
  // brings up.
  EXPECT_TRUE(result.screens[list + 1].shows(listed("C:\\WINDOWS\\GONE.EXE", " (del)")))
      << result.screens[list + 1].text();
  int notice = result.screenShowing(line(directoryNotice));
  ASSERT_GE(notice, 0);
  EXPECT_TRUE(result.screens[notice].shows("C:\\WINDOWS\\MYAPP"));
  EXPECT_TRUE(result.screens[notice].shows(line(48)));
  EXPECT_TRUE(result.screens[notice].shows(line(50)));
  EXPECT_TRUE(result.screens[notice + 1].shows("C:\\WINDOWS\\.CACHE")) << result.screens[notice + 1].text();
  EXPECT_EQ(pc.read("C:\\WINDOWS\\MYAPP\\INSIDE.TXT"), "inside") << "the directory stays";
  EXPECT_TRUE(pc.exists("C:\\WINDOWS\\.CACHE"));
  EXPECT_EQ(pc.names("A:\\"), Lines{"MYAPP.HLP"});
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << "the installation leaves the register all the same";
}

TEST(RemoverFailures, EntriesLeadingOutOfTheirDirectoryAreRefused) {
  Pc pc;
  // One entry for each way out: a parent step, a drive, a root, parent steps behind a folder, and
  // a wildcard. From C:\WINDOWS, SUB\..\..\X.TXT enters SUB, returns to WINDOWS and then reaches
  // C:\X.TXT.
  record(pc, {1, "Odd", {"..\\AUTOEXEC.BAT", "C:\\CONFIG.SYS", "\\COMMAND.COM", "SUB\\..\\..\\X.TXT", "*.*", "OK.TXT"},
              {}, {}, false});
  // A file stands wherever a followed entry would lead, so a wrong move would show as a missing
  // file here and an extra one on A:.
  for (const char* path : {"C:\\AUTOEXEC.BAT", "C:\\CONFIG.SYS", "C:\\COMMAND.COM", "C:\\X.TXT",
                           "C:\\WINDOWS\\OK.TXT"})
    pc.write(path, "keep");
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys(false) + quit());

  int list = result.screenShowing(line(listTitle));
  ASSERT_GE(list, 0) << result.output;
  EXPECT_TRUE(result.screens[list].shows(listed("C:\\WINDOWS\\..\\AUTOEXEC.BAT", " (outside, kept)")))
      << result.screens[list].text();
  // The list joins the directory and the entry as recorded, even when the entry brings its own
  // drive.
  EXPECT_TRUE(result.screens[list].shows(listed("C:\\WINDOWS\\C:\\CONFIG.SYS", " (outside, kept)")));
  // Refused entries do not stop the removal: OK.TXT, the last one, still moves.
  EXPECT_EQ(pc.names("A:\\"), Lines{"OK.TXT"}) << result.output;
  for (const char* path : {"C:\\AUTOEXEC.BAT", "C:\\CONFIG.SYS", "C:\\COMMAND.COM", "C:\\X.TXT"})
    EXPECT_EQ(pc.read(path), "keep") << path;
}

TEST(RemoverFailures, LongPathsAreShortenedInTheMiddle) {
  Settings settings;
  // The second value is the base name of the directory's list, which is why the entries are
  // written to TOOLDIR.003 below.
  settings.dirLists = {{"C:\\WINDOWS\\SYSTEM\\APPDATA\\TOOLS", "TOOLDIR"}};
  Pc pc(settings);
  pc.write(saved("NOMEINST.DAT"), "1 Tools\r\n");
  pc.write(saved("TOOLDIR.003"), dosText({"EDITOR.DLL", "A.TXT"}));
  pc.write("C:\\WINDOWS\\SYSTEM\\APPDATA\\TOOLS\\EDITOR.DLL", "12345");
  // Answering no ends the run after the list, the only thing checked here.
  RunResult result = pc.run("Ripulo18", chooseKeys() + no() + quit());

  int list = result.screenShowing(line(listTitle));
  ASSERT_GE(list, 0) << result.output;
  // The full path has 42 characters and is cut to 30: the file name stays whole and the directory
  // loses its end to the dots. The shorter name A.TXT leaves room for more of the directory, again
  // 30 in all.
  EXPECT_TRUE(result.screens[list].shows("C:\\WINDOWS\\SYSTE...\\EDITOR.DLL" + sizeField("5")))
      << result.screens[list].text();
  EXPECT_TRUE(result.screens[list].shows("C:\\WINDOWS\\SYSTEM\\APP...\\A.TXT (del)"));
}

}  // namespace
}  // namespace e2e
