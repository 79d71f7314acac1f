// The numbers of a pending installation, end to end: the second run records it
// under the first number its first run wrote its files with, whatever the
// register has become in between; and a run whose savings files are in its
// way stops before it writes anything of the installation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/contract_support.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

/// The rows of the last screen from the first that holds `from` on.
Lines rowsFrom(const RunResult& result, const std::string& from) {
  const Screen& last = result.last();
  for (std::size_t i = 0; i < last.rows.size(); ++i)
    if (last.rows[i].find(from) != std::string::npos) return Lines(last.rows.begin() + i + 1, last.rows.end());
  return {};
}

/// True when `rows` begin with the saved paths of `names`, one a row.
bool beginsWithPaths(const Lines& rows, const Lines& names) {
  if (rows.size() < names.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (rows[i].find(saved(names[i]) + " ") == std::string::npos) return false;
  return true;
}

/// Register "1 One"; a first run "Pending" takes number 4 and writes its
/// .004 files; then the installation is played.
void pendingAfterOne(const Pc& pc) {
  pc.write(saved("NOMEINST.DAT"), "1 One\r\n");
  RunResult first = pc.run("VELTRANE", firstRunKeys("Pending", true));
  ASSERT_EQ(pc.read(saved("TEMP.DAT")), "Pending\r\n4\r\n") << first.output;
  ASSERT_TRUE(pc.exists(saved("WINDIR.004")));
  playInstaller(pc);
}

/// The pending installation recorded under 4: its added-files lists and the
/// old and marked WIN.INI under .004 and .006, no list of .004 or .005 left.
void expectRecordedAsFour(const Pc& pc) {
  EXPECT_EQ(pc.lines(saved("WINDIR.006")), addedToWindows);
  EXPECT_EQ(pc.lines(saved("SYSDIR.006")), addedToSystem);
  EXPECT_EQ(pc.read(saved("WIN.004")), originalWinIni());
  EXPECT_EQ(pc.read(saved("WIN.006")), markedWinIni());
  for (const char* gone : {"WINDIR.004", "SYSDIR.004", "SYSTEM.004", "WINDIR.005", "TEMP.DAT"})
    EXPECT_FALSE(pc.exists(saved(gone))) << gone;
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
}

TEST(TrackerPendingNumbers, ARemovalBetweenTheRunsKeepsThePendingNumber) {
  Pc pc;
  pendingAfterOne(pc);
  // The remover takes "1 One" off: with its only line the register goes.
  pc.remove(saved("NOMEINST.DAT"));

  RunResult second = pc.run("VELTRANE", "<Enter>");

  EXPECT_FALSE(second.shows("(file WINDIR.001")) << second.output;
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "4 Pending\r\n");
  expectRecordedAsFour(pc);
  EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "SYSDIR.006", "WIN.004", "WIN.006", "WINDIR.006"}))
      << "no orphan .004 files";
  EXPECT_TRUE(second.shows("Running ")) << "a recorded second run starts the remover";

  // The next installation follows it.
  RunResult next = pc.run("VELTRANE", firstRunKeys("Next", true));
  EXPECT_FALSE(next.shows(line(clashWarning))) << next.output;
  EXPECT_EQ(pc.lines(saved("TEMP.DAT")), (Lines{"Next", "7"}));
}

TEST(TrackerPendingNumbers, ATempDatWithoutAFirstNumberFollowsTheRegister) {
  // A name alone, as an earlier tracker wrote it, or a second line that is no
  // first number (3k + 1 from 1 to 997): the register's last line gives it.
  for (const std::string& kept : {std::string(), std::string("5\r\n"), std::string("4x\r\n"),
                                  std::string("1000\r\n"), std::string("\r\n")}) {
    SCOPED_TRACE(kept);
    Pc pc;
    pendingAfterOne(pc);
    pc.write(saved("TEMP.DAT"), "Pending\r\n" + kept);

    pc.run("VELTRANE", "<Enter>");

    EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 One\r\n4 Pending\r\n");
    expectRecordedAsFour(pc);
  }
}

TEST(TrackerPendingNumbers, AKeptNumberAndARegisterThatMovedOn) {
  const std::string held = "The number of the pending installation is in the register already, for another:";
  struct Case {
    const char* what;
    std::string registerNow;    ///< NOMEINST.DAT at the second run
    std::string registerAfter;  ///< NOMEINST.DAT after it
    bool recorded;
    std::string shown;
  };
  const std::vector<Case> cases = {
      // Lines came in after the first run (a hand edit, another store's
      // register): the line goes before the higher number, so that the last
      // line still gives the next installation free numbers.
      {"a higher number last", "1 One\r\n7 Later\r\n", "1 One\r\n4 Pending\r\n7 Later\r\n", true, ""},
      // Two installations would share the savings files of one number.
      {"another installation's line of that number last", "1 One\r\n4 Other\r\n", "1 One\r\n4 Other\r\n",
       false, held},
      {"another installation's line of that number before others", "4 Other\r\n7 Later\r\n",
       "4 Other\r\n7 Later\r\n", false, held},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    pendingAfterOne(pc);
    pc.write(saved("NOMEINST.DAT"), c.registerNow);

    RunResult second = pc.run("VELTRANE", "<Enter>");

    EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), c.registerAfter) << second.output;
    EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
    if (c.recorded) {
      expectRecordedAsFour(pc);
      continue;
    }
    int report = second.screenShowing(c.shown);
    ASSERT_GE(report, 0) << second.output;
    EXPECT_TRUE(second.screens[report].shows("4 Other"));
    EXPECT_TRUE(second.screens[report].shows("The pending installation is not recorded."));
    EXPECT_TRUE(second.last().shows(line(closingNotice)));
    EXPECT_FALSE(second.shows("Running "));
    EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "SYSDIR.004", "SYSTEM.004", "TEMP.DAT", "WIN.004",
                                        "WINDIR.004"}))
        << "nothing written, nothing of the other installation touched";
  }
}

TEST(TrackerPendingNumbers, AForgottenInstallationsCopiesStopTheNextFirstRunBeforeItWrites) {
  // "4 Two" forgotten: its line left the register, its saved copies stayed.
  Pc pc;
  pc.write(saved("NOMEINST.DAT"), "1 One\r\n");
  pc.write(saved("WIN.004"), "old\r\n");
  pc.write(saved("WIN.006"), "!marked\r\n");

  RunResult clash = pc.run("VELTRANE", firstRunKeys("Three", true));

  EXPECT_TRUE(clash.last().shows(line(clashWarning))) << clash.output;
  EXPECT_TRUE(beginsWithPaths(rowsFrom(clash, line(17)), {"WIN.004", "WIN.006"})) << clash.last().text();
  EXPECT_TRUE(beginsWithPaths(rowsFrom(clash, "In the way of the next run:"), {"WIN.004", "WIN.006"}))
      << clash.last().text();
  EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "WIN.004", "WIN.006"}))
      << "no WINDIR.004, SYSDIR.004, SYSTEM.004 or TEMP.DAT";
  EXPECT_EQ(pc.read(saved("WIN.004")), "old\r\n");
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
  if (keepsExtendedAttributes(pc.root)) {
    EXPECT_FALSE(extendedAttribute(pc.host("C:\\WINDOWS\\WIN.COM"), "user.DOSATTRIB").has_value())
        << "no archive bit cleared";
  }

  // The two named files moved away, the run goes through under 4.
  pc.remove(saved("WIN.004"));
  pc.remove(saved("WIN.006"));
  RunResult next = pc.run("VELTRANE", firstRunKeys("Three", true));
  EXPECT_FALSE(next.shows(line(clashWarning))) << next.output;
  EXPECT_EQ(pc.lines(saved("TEMP.DAT")), (Lines{"Three", "4"}));
}

TEST(TrackerPendingNumbers, AFirstRunLooksForTheSecondRunsSavingsToo) {
  // Only the marked copy of a forgotten "4 Two" stayed: found by the second
  // run, after the installation, it would cost the installation's record.
  Pc pc;
  pc.write(saved("NOMEINST.DAT"), "1 One\r\n");
  pc.write(saved("WIN.006"), "!marked\r\n");

  RunResult clash = pc.run("VELTRANE", firstRunKeys("Three", true));

  EXPECT_TRUE(beginsWithPaths(rowsFrom(clash, line(17)), {"WIN.006"})) << clash.last().text();
  EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "WIN.006"})) << "nothing written, TEMP.DAT neither";
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
}

TEST(TrackerPendingNumbers, ASecondRunNamesEverySavingsFileInItsWayBeforeItWrites) {
  // The installer changed WIN.INI: the run would write WIN.002 and WIN.003
  // besides the lists of .002 and .003.
  Pc pc;
  firstRunAndInstallation(pc, "Blocked");
  pc.write(saved("SYSDIR.002"), "left\r\n");
  pc.write(saved("WIN.003"), "left\r\n");

  RunResult clash = pc.run("VELTRANE", "<Enter>");

  EXPECT_TRUE(beginsWithPaths(rowsFrom(clash, line(17)), {"SYSDIR.002", "WIN.003"})) << clash.last().text();
  EXPECT_EQ(pc.names(saveDir), (Lines{"SYSDIR.001", "SYSDIR.002", "SYSTEM.001", "TEMP.DAT", "WIN.001", "WIN.003",
                                      "WINDIR.001"}))
      << "no list, copy or comparison written";
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
}

}  // namespace
}  // namespace e2e
