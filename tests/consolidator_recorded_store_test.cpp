// TIDY! on a store that the tracker recorded: three installations, the middle
// one then thinned out as the remover does it (its numbered files erased and
// its register line dropped). The copy has gap-free numbers, and the tracker
// records its next installation in the copy right after them.
#include <gtest/gtest.h>

#include "tests/consolidator_store.h"

namespace e2e {
namespace {

/// Installs application k: a help file in C:\WINDOWS, a library in its
/// SYSTEM folder and a section of its own added to WIN.INI.
void playInstallerOf(const Pc& pc, int k) {
  const std::string app = "APP" + std::to_string(k);
  pc.write("C:\\WINDOWS\\" + app + ".HLP", "help of " + app);
  pc.write("C:\\WINDOWS\\SYSTEM\\" + app + ".DLL", "library of " + app);
  std::string winIni = pc.read("C:\\WINDOWS\\WIN.INI");
  pc.write("C:\\WINDOWS\\WIN.INI", winIni + "[" + app + "]\r\nPath=C:\\" + app + "\r\n");
}

/// Records one installation with both runs of the tracker.
void recordInstallation(const Pc& pc, int k, bool registerExists) {
  pc.run("VELTRANE", firstRunKeys("Application " + std::to_string(k), registerExists));
  playInstallerOf(pc, k);
  pc.run("VELTRANE", "<Enter>");
}

/// What the remover leaves after removing the installation with first
/// number b: none of its numbered files, and no line for it in the register.
void thinOut(const Pc& pc, int b) {
  for (const std::string& name : pc.names(saveDir)) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name == "NOMEINST.DAT") continue;
    const std::string suffix = name.substr(dot + 1);
    for (int k = 0; k < 3; ++k)
      if (suffix == suffixOf(b + k)) pc.remove(saved(name));
  }
  std::string kept;
  for (const std::string& entry : pc.lines(saved("NOMEINST.DAT")))
    if (!entry.starts_with(std::to_string(b) + " ")) kept += entry + "\r\n";
  pc.write(saved("NOMEINST.DAT"), kept);
}

TEST(ConsolidatorRecordedStore, AThinnedOutStoreIsRenumberedAndTheTrackerGoesOnInTheCopy) {
  Pc pc;
  makeBackupDir(pc);
  for (int k = 1; k <= 3; ++k) recordInstallation(pc, k, k > 1);
  ASSERT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Application 1\r\n4 Application 2\r\n7 Application 3\r\n");
  ASSERT_EQ(pc.lines(saved("SYSDIR.009")), (Lines{"APP3.DLL"}));
  thinOut(pc, 4);
  const Files thinned = filesIn(pc, saveDir);
  ASSERT_EQ(thinned.count("WIN.004"), 0u);

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

  Files expected;
  for (const auto& [name, bytes] : thinned) {
    std::string renamed = name;
    if (name.ends_with(".007")) renamed.replace(name.size() - 3, 3, "004");
    if (name.ends_with(".009")) renamed.replace(name.size() - 3, 3, "006");
    expected[renamed] = bytes;
  }
  expected["NOMEINST.DAT"] = "1 Application 1\r\n4 Application 3\r\n";
  EXPECT_EQ(filesIn(pc, backupDir), expected);
  EXPECT_EQ(pc.lines("C:\\BACKUP\\WINDIR.006"), (Lines{"APP3.HLP"}));
  EXPECT_TRUE(closingScreen(result).shows(line(transferDone))) << result.output;

  // The copy as the savings directory: the next installation follows 4.
  Settings settings;
  settings.saveDir = backupDir;
  pc.writeSettings(settings);
  recordInstallation(pc, 4, true);
  EXPECT_EQ(pc.read("C:\\BACKUP\\NOMEINST.DAT"), "1 Application 1\r\n4 Application 3\r\n7 Application 4\r\n");
  EXPECT_EQ(pc.lines("C:\\BACKUP\\WINDIR.009"), (Lines{"APP4.HLP"}));
}

}  // namespace
}  // namespace e2e
