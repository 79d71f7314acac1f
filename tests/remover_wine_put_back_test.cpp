// The put-back in a real Wine prefix: an NSIS installer run by wine64 between
// VELTRANE's two runs writes win.ini and the registry (its uninstall entry in
// HKLM, its settings in HKCU); with [Ripristina] si and the prefix's
// system.reg and user.reg named by their whole paths, Ripulo18's removal
// takes it all out again, so that Wine's "Add/Remove Programs"
// (wine uninstaller --list) no longer lists the program.
#include <gtest/gtest.h>

#include <string>

#include "tests/remover_store.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/wine_installer.h"
#include "tests/support/wine_prefix.h"

namespace e2e {
namespace {

const NsisInstaller acmeTool = {"acmetool",
                                {{"payload\\acmetool.hlp", "Acme Tool help\r\n"}},
                                R"(Name "Acme Tool"
InstallDir "$WINDIR"
Section
  SetOutPath "$WINDIR"
  File "payload\acmetool.hlp"
  WriteINIStr "$WINDIR\win.ini" "AcmeTool" "Path" "$WINDIR"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\AcmeTool" "DisplayName" "Acme Tool"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\AcmeTool" "UninstallString" "$WINDIR\acmetool-uninstall.exe"
  WriteRegStr HKCU "Software\Acme" "Path" "$WINDIR"
  WriteUninstaller "$WINDIR\acmetool-uninstall.exe"
SectionEnd
Section Uninstall
SectionEnd
)"};

/// A prefix file's whole DOS path through Z:.
std::string throughZ(const std::string& host) {
  std::string path = "Z:" + host;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

TEST(RemoverWinePutBack, AfterTheRemovalAddRemoveProgramsNoLongerListsTheProgram) {
  if (!wineTools().missing.empty()) GTEST_SKIP() << "no real installers here: " << wineTools().missing;
  WinePc wine;
  ASSERT_EQ(wine.failure, "");
  const Pc& pc = wine.pc;
  Settings settings;
  settings.winDir = "C:\\windows";
  settings.iniNames = {"win", throughZ(wine.prefix + "/system.reg"), throughZ(wine.prefix + "/user.reg")};
  settings.dirLists = {{"C:\\windows", "WINDIR"}};
  settings.putBack = true;
  pc.writeSettings(settings);
  const std::string setup = buildInstaller(pc.root + "/nsis", acmeTool);
  ASSERT_FALSE(setup.empty());

  Session tracker = wine.startLauncher("veltrane");
  tracker.type(firstRunKeys("Acme Tool"));
  tracker.waitFor(line(pressKeyAfterFirst));
  const std::string winIniBefore = pc.read("C:\\windows\\win.ini");
  const CommandResult installed = wine.wine({setup, "/S"});
  ASSERT_EQ(installed.status, 0) << installed.output;
  ASSERT_NE(wine.wine({"uninstaller", "--list"}).output.find("Acme Tool"), std::string::npos)
      << "the installer's entry is listed";
  tracker.type("<Enter>");
  tracker.waitFor(line(secondRunPrompt));
  tracker.type("<Enter>");
  tracker.waitFor(line(startPrompt));
  ASSERT_TRUE(pc.exists(saved("system.reg.003")));
  ASSERT_TRUE(pc.exists(saved("user.reg.003")));
  tracker.type("<Enter>");
  tracker.waitFor(line(choiceHeading));
  // Enter answers any notice on the way and is passed over at the final prompt.
  tracker.type("<Enter>" + removeKeys() + times(4, "<Enter>") + quit());
  const RunResult removal = tracker.finish();

  const CommandResult listed = wine.wine({"uninstaller", "--list"});
  EXPECT_EQ(listed.output.find("Acme Tool"), std::string::npos) << listed.output << removal.output;
  EXPECT_EQ(hostBytes(wine.prefix + "/user.reg").find("[Software\\\\Acme]"), std::string::npos);
  EXPECT_EQ(hostBytes(wine.prefix + "/system.reg").find("Uninstall\\\\AcmeTool]"), std::string::npos);
  EXPECT_EQ(pc.read("C:\\windows\\win.ini"), winIniBefore);
  EXPECT_FALSE(pc.exists("C:\\windows\\acmetool.hlp"));
  for (const char* record : {"A:\\win.001.TXT", "A:\\system.reg.001.TXT", "A:\\user.reg.001.TXT"})
    EXPECT_TRUE(pc.exists(record)) << record << "\n" << removal.output;
}

}  // namespace
}  // namespace e2e
