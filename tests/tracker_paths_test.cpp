// Long paths in the tracker's settings, end to end: a savings directory or a
// watched directory of any length the host allows is searched, listed and
// written under its whole name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

// The earlier installation's line "1 Older" holds numbers 1 to 3, so this one gets 4 to 6: the
// first run lists under .004, and the second leaves the added files under .006. Both only come out
// right if the register is found under the long savings path.
TEST(TrackerPaths, LongSavingsAndWatchedDirectoriesCountWhole) {
  Settings settings;
  settings.saveDir = "C:\\VELTRANE\\SAVINGS_DIRECTORY_WITH_A_RATHER_LONG_NAME\\AND_ANOTHER_LEVEL";
  const std::string watched = "C:\\" + std::string(73, 'W');  // 76 characters
  settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {watched, "LONGDIR"}};
  Pc pc(settings);
  const std::string store = settings.saveDir + "\\";
  pc.write(store + "NOMEINST.DAT", "1 Older\r\n");
  pc.write(store + "WINDIR.003", "OLDER.DLL\r\n");
  pc.write(watched + "\\KEPT.TXT", "there before");

  RunResult first = pc.run("VELTRANE", firstRunKeys("Next", true));
  EXPECT_TRUE(first.shows(line(13) + " 2")) << "the register is seen: numbers 4 and 5\n" << first.output;
  EXPECT_EQ(pc.lines(store + "LONGDIR.004"), (Lines{"KEPT.TXT"})) << "the watched directory is listed";
  // Added between the two runs, so it is missing from LONGDIR.004 and is the one name left in
  // LONGDIR.006. KEPT.TXT, there before both, drops out of the comparison.
  pc.write(watched + "\\NEW.TXT", "added");
  playInstaller(pc);

  pc.run("VELTRANE", "<Enter>");

  EXPECT_EQ(pc.read(store + "NOMEINST.DAT"), "1 Older\r\n4 Next\r\n");
  EXPECT_EQ(pc.read(store + "WINDIR.003"), "OLDER.DLL\r\n") << "the older installation's list is kept";
  EXPECT_EQ(pc.lines(store + "WINDIR.006"), addedToWindows);
  EXPECT_EQ(pc.lines(store + "LONGDIR.006"), (Lines{"NEW.TXT"}));
}

// Each case spoils one setting of an otherwise default configuration and runs on its own PC, so
// that a report can only come from that setting.
TEST(TrackerPaths, SettingsThatWouldWriteTheWrongFileAreRefusedBeforeAnythingIsWritten) {
  // Paths are texts of 255 characters: a longer one would be cut and name
  // another file. Two entries of one savings name would write each other's
  // savings files.
  const std::string deep = "C:\\" + std::string(120, 'D') + "\\" + std::string(127, 'E');  // 251
  const std::string tooLong = " con un percorso troppo lungo.";
  struct Case {
    const char* what;
    Settings settings;
    std::string report;
  };
  // The size is fixed here and the cases are set by index, so a further case needs a higher count.
  std::vector<Case> cases(8);
  cases[0] = {"savings directory", Settings(), "[SaveDir]" + tooLong};
  cases[0].settings.saveDir = deep;
  cases[1] = {"Windows directory", Settings(), "[WinDir]" + tooLong};
  cases[1].settings.winDir = deep;
  cases[2] = {"watched directory", Settings(), "[NomiFile]" + tooLong};
  cases[2].settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {deep, "DEEPDIR"}};
  cases[3] = {"two watched directories of one list name", Settings(), "[NomiFile] con due voci di nome WINDIR."};
  cases[3].settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {"C:\\WINDOWS\\SYSTEM", "WINDIR"}};
  // Names are compared without regard to case, and the report spells the name as the later entry
  // does: windir here, not WINDIR.
  cases[4] = {"list names apart only in case", Settings(), "[NomiFile] con due voci di nome windir."};
  cases[4].settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {"C:\\WINDOWS\\SYSTEM", "windir"}};
  cases[5] = {"a list name that is an .ini name", Settings(), "[NomiFile] con due voci di nome WIN."};
  cases[5].settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {"C:\\WINDOWS\\SYSTEM", "Win"}};
  // A file named by its whole path is saved under its name and extension.
  cases[6] = {"a whole path's file name that is an .ini name", Settings(),
              "[NomiFile] con due voci di nome system.reg."};
  cases[6].settings.iniNames = {"WIN", "SYSTEM.REG", "Z:\\home\\u\\.wine\\system.reg"};
  cases[7] = {"two whole paths of one file name", Settings(), "[NomiFile] con due voci di nome USER.REG."};
  cases[7].settings.iniNames = {"WIN", "Z:\\home\\u\\.wine\\user.reg", "Z:\\home\\u\\other\\USER.REG"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc(c.settings);
    const std::string before = pc.read("C:\\VELTRANE\\UNINSTAL.INI");
    const Lines programDir = pc.names("C:\\VELTRANE");

    // The keys of a whole first run are offered, so that a tracker that did not refuse would go on
    // and leave something for the checks below to find.
    RunResult run = pc.run("VELTRANE", firstRunKeys("Cut"));

    int report = run.screenShowing("Errore nel file UNINSTAL.INI:");
    // A negative index means that no screen showed the report. The check has to stop the test
    // before the index is used on the screens.
    ASSERT_GE(report, 0) << run.output;
    EXPECT_TRUE(run.screens[report].shows("Sezione " + c.report)) << run.screens[report].text();
    EXPECT_FALSE(run.shows(line(58))) << "no run phase";
    EXPECT_TRUE(run.last().shows(line(closingNotice)));
    EXPECT_EQ(pc.read("C:\\VELTRANE\\UNINSTAL.INI"), before);
    EXPECT_EQ(pc.names("C:\\VELTRANE"), programDir) << "no savings directory made";
    EXPECT_EQ(pc.names(saveDir), Lines{}) << "nothing saved";
    // The first 123 characters are "C:\" and the 120 D's, the outer folder of the deep path.
    // Without it nothing below can exist either.
    EXPECT_FALSE(pc.exists(deep.substr(0, 123)));
  }
}

}  // namespace
}  // namespace e2e
