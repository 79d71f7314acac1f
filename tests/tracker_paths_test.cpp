// Long paths in the tracker's settings, end to end: a savings directory or a
// watched directory of any length the host allows is searched, listed and
// written under its whole name.
#include <gtest/gtest.h>

#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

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
  pc.write(watched + "\\NEW.TXT", "added");
  playInstaller(pc);

  pc.run("VELTRANE", "<Enter>");

  EXPECT_EQ(pc.read(store + "NOMEINST.DAT"), "1 Older\r\n4 Next\r\n");
  EXPECT_EQ(pc.read(store + "WINDIR.003"), "OLDER.DLL\r\n") << "the older installation's list is kept";
  EXPECT_EQ(pc.lines(store + "WINDIR.006"), addedToWindows);
  EXPECT_EQ(pc.lines(store + "LONGDIR.006"), (Lines{"NEW.TXT"}));
}

}  // namespace
}  // namespace e2e
