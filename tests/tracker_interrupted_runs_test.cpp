// The tracker interrupted, end to end: cut short by a full disk, or killed
// after its register line (its kills at every file step are in
// tracker_kills_test.cpp). No savings file of a failed write stays behind,
// and the next run names every savings file in its way at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/installation.h"
#include "tests/support/kill_steps.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"
#include "tests/support/wrapped_run.h"

namespace e2e {
namespace {

TEST(TrackerInterrupted, ASavingsFileCutByAFullDiskDoesNotStayBehind) {
  // A watched folder whose list (14 bytes a name) passes the 4096-byte limit
  // that every other file of the run stays under.
  Settings settings;
  settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {"C:\\BIG", "BIGDIR"}};
  Pc pc(settings);
  for (int i = 0; i < 400; ++i) pc.write("C:\\BIG\\F" + std::to_string(10000 + i) + ".TXT", "");
  const std::vector<std::string> underLimit = {"/usr/bin/prlimit", "--fsize=4096", "--"};

  RunResult first = runUnder(pc, underLimit, "VELTRANE", firstRunKeys("Big"));
  EXPECT_TRUE(first.last().shows("Code: 101")) << first.output;
  EXPECT_FALSE(pc.exists(saved("BIGDIR.001"))) << "the cut list is gone";
  EXPECT_TRUE(pc.exists(saved("WINDIR.001")));
}

TEST(TrackerInterrupted, AListOnAFullSavingsDiskDoesNotStayBehind) {
  // The savings directory on a tmpfs of two pages: TEMP.DAT takes one, the
  // first list the other, and the second list finds the disk full.
  Settings settings;
  settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {"C:\\BIG", "BIGDIR"}};
  Pc pc(settings);
  pc.makeFolder(saveDir);
  for (int i = 0; i < 400; ++i) pc.write("C:\\BIG\\F" + std::to_string(10000 + i) + ".TXT", "");
  const std::string disk = pc.host(saveDir);
  if (std::system(("mount -t tmpfs -o size=8k tmpfs '" + disk + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";

  RunResult first = pc.run("VELTRANE", firstRunKeys("Full"));

  const Lines store = pc.names(saveDir);
  std::system(("umount '" + disk + "'").c_str());
  EXPECT_TRUE(first.last().shows("Code: 101")) << first.output;
  EXPECT_EQ(store, (Lines{"TEMP.DAT", "WINDIR.001"})) << "no cut BIGDIR.001";
}

TEST(TrackerInterrupted, AMarkedCopyCutByAFullDiskDoesNotStayBehind) {
  Pc pc;
  pc.run("VELTRANE", firstRunKeys("Wide"));
  // 100 new lines of 40 bytes: the copy after the installation stays under
  // the limit, the marked copy, one "!" a line longer, passes it.
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "key" + std::to_string(100000 + i) + "=" + std::string(28, 'v') + "\r\n";
  ASSERT_EQ(wide.size(), 4000u);
  pc.write("C:\\WINDOWS\\WIN.INI", wide);

  RunResult second = runUnder(pc, {"/usr/bin/prlimit", "--fsize=4096", "--"}, "VELTRANE", "<Enter>");
  EXPECT_TRUE(second.last().shows("Code: 101")) << second.output;
  EXPECT_FALSE(pc.exists(saved("WIN.003"))) << "the cut marked copy is gone";
  EXPECT_EQ(pc.read(saved("WIN.001")), originalWinIni());
}

TEST(TrackerInterrupted, AClashNamesEverySavingsFileInTheWayAtOnce) {
  // What interrupted runs leave: files of the next installation's numbers.
  Pc pc;
  for (const char* leftover : {"WINDIR.001", "SYSTEM.002", "WIN.003"}) pc.write(saved(leftover), "left\r\n");

  RunResult clash = pc.run("VELTRANE", firstRunKeys("Again"));

  // The run looked for its savings files first, found WINDIR.001 and wrote
  // nothing; every leftover of the numbers 1 to 3 is named.
  const Lines inTheWay = {"WINDIR.001", "WIN.003", "SYSTEM.002"};
  const Screen& last = clash.last();
  int row = -1;
  for (int i = 0; i < static_cast<int>(last.rows.size()); ++i)
    if (last.rows[i].find("In the way of the next run:") != std::string::npos) row = i;
  ASSERT_GE(row, 0) << last.text();
  for (std::size_t i = 0; i < inTheWay.size(); ++i)
    EXPECT_NE(last.rows.at(row + 1 + i).find(saved(inTheWay[i])), std::string::npos) << last.text();
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");

  // One look clears them: the next run goes through.
  for (const std::string& name : inTheWay) pc.remove(saved(name));
  RunResult next = pc.run("VELTRANE", firstRunKeys("Again"));
  EXPECT_FALSE(next.shows(line(clashWarning))) << next.output;
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
}

TEST(TrackerInterrupted, ASecondRunWithASavingInItsWayLeavesTheFirstRunDue) {
  // The second run writes nothing and records nothing: the installation's
  // files from before stand in the way of the first run that is due again,
  // and with them named the next run goes through.
  Pc pc;
  firstRunAndInstallation(pc, "Clash");
  pc.write(saved("SYSDIR.002"), "left\r\n");

  RunResult clash = pc.run("VELTRANE", "<Enter>");

  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
  const Lines inTheWay = {"WINDIR.001", "SYSDIR.001", "SYSDIR.002", "WIN.001", "SYSTEM.001"};
  for (const std::string& name : inTheWay) EXPECT_TRUE(clash.last().shows(saved(name))) << clash.last().text();
  EXPECT_TRUE(clash.last().shows("In the way of the next run:"));

  for (const std::string& name : inTheWay) pc.remove(saved(name));
  RunResult next = pc.run("VELTRANE", firstRunKeys("Again"));
  EXPECT_FALSE(next.shows(line(clashWarning))) << next.output;
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
}

TEST(TrackerInterrupted, ASecondRunThatLostItsBeforeListIsGivenUp) {
  // An interrupted second run deleted a before list as it compared: no second
  // run can record this installation any more.
  Pc pc;
  firstRunAndInstallation(pc, "Lost");
  pc.remove(saved("WINDIR.001"));

  RunResult lost = pc.run("VELTRANE", "<Enter>");

  EXPECT_TRUE(lost.shows("(file WINDIR.001 not found)")) << lost.output;
  EXPECT_TRUE(lost.last().shows(line(closingNotice)));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto") << "the first run is due again";
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
  const Lines inTheWay = {"WINDIR.002", "SYSDIR.003", "WIN.001", "SYSTEM.001"};
  for (const std::string& name : inTheWay) EXPECT_TRUE(lost.last().shows(saved(name))) << name;

  for (const std::string& name : inTheWay) pc.remove(saved(name));
  RunResult next = pc.run("VELTRANE", firstRunKeys("Again"));
  EXPECT_FALSE(next.shows(line(clashWarning))) << next.output;
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
}

TEST(TrackerInterrupted, AKillAfterTheRegisterLineKeepsThePendingName) {
  if (!straceTraces()) GTEST_SKIP() << "strace cannot trace here";
  // The second run's replacements of whole files: the register, then
  // [RichiestaNome] ([SaveDir] holds the savings directory already and is
  // not written back). A kill at the second leaves the installation
  // recorded and its name still there for the run that is still due.
  Pc pc;
  firstRunAndInstallation(pc, "Recorded");

  Work work;
  work.program = "VELTRANE";
  work.keys = "<Enter>";
  runKilledAt(pc, work, "rename", 2);

  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Recorded\r\n");
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Recorded\r\n1\r\n");
  const Lines recorded = {"NOMEINST.DAT", "SYSDIR.003", "WIN.001", "WIN.003", "WINDIR.003"};
  ASSERT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "SYSDIR.003", "TEMP.DAT", "WIN.001", "WIN.003", "WINDIR.003"}));

  // The run that is still due finds its installation in the register under
  // the number it kept, and closes as the killed one would have: its own
  // results are not a clash, and nothing is listed or compared again.
  RunResult next = pc.run("VELTRANE", "<Enter>");
  EXPECT_FALSE(next.shows(line(tempMissing))) << next.output;
  EXPECT_FALSE(next.shows(line(clashWarning))) << next.output;
  EXPECT_TRUE(next.shows("The installation is in the register already:")) << next.output;
  EXPECT_TRUE(next.shows("Running ")) << next.output;
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Recorded\r\n");
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
  EXPECT_EQ(pc.names(saveDir), recorded);
  EXPECT_EQ(pc.lines(saved("WINDIR.003")), addedToWindows);
}

}  // namespace
}  // namespace e2e
