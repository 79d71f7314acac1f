// Real Windows installers in a real Wine prefix: NSIS installers built by
// makensis, run silently by wine64 between VELTRANE's two runs in a prefix
// made by wineboot -i, into which tools/install_wine.sh has installed the
// suite. The record must be what a comparison of the watched folders before
// and after the installation finds; the marked win.ini copy must mark the
// installer's lines and nothing else; and Ripulo18 must take from the watched
// folders exactly what the installer's own uninstaller takes when it runs
// instead on a copy of the prefix made right after the installation, with
// every file that left whole on drive A:. An installation of everything a
// Windows application installs under Wine (files, shortcuts, Wine's menu
// entries for them, .ini lines, registry values) leaves the whole prefix and
// the home folder as its uninstaller leaves them, or cleaner.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/remover_store.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/wine_installer.h"
#include "tests/support/wine_prefix.h"
#include "tests/support/wine_state.h"

namespace e2e {
namespace {

/// The watched directories of the UNINSTAL.INI that the install tool makes
/// for a fresh prefix.
struct Watched {
  const char* directory;  ///< on drive C:, without the letter
  const char* listName;
  bool tree;
};
const Watched watchedFolders[] = {
    {"\\windows", "WINDIR", false},
    {"\\windows\\system32", "SYSDIR", false},
    {"\\Program Files", "PROGDIR", true},
    {"\\Program Files (x86)", "PROGX86", true},
};

/// The contents of every watched folder, by list name, in the prefix whose
/// drive C: the test sees as drive `drive`.
using Snapshot = std::map<std::string, FolderContents>;
Snapshot snapshotOf(const Pc& pc, char drive) {
  Snapshot snapshot;
  for (const Watched& watched : watchedFolders)
    snapshot[watched.listName] = folderContents(pc.host(std::string(1, drive) + ":" + watched.directory), watched.tree);
  return snapshot;
}

/// The uninstaller's command line for wine64: its path, /S, and _?=DIR, which
/// makes it run from its own file (it then leaves that file, and the folders
/// holding it, to the next restart). NSIS reads the folder up to the end of
/// the line, blanks included, while Wine quotes an argument that holds a
/// blank: the folder goes in as one argument per word, which Wine joins with
/// blanks.
std::vector<std::string> uninstallCommand(const std::string& uninstaller, const std::string& folder) {
  std::vector<std::string> command = {uninstaller, "/S"};
  std::string word = "_?=";
  for (char c : folder) {
    if (c == ' ') {
      command.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  command.push_back(word);
  return command;
}

struct RealInstaller {
  const char* name;  ///< the test's name
  NsisInstaller installer;
  std::string uninstaller;      ///< its DOS path once installed
  std::string uninstallFolder;  ///< the folder given with _?=
  Lines iniLines;               ///< the lines it adds to win.ini
  Lines readOnly;               ///< DOS paths it marks read-only
};

const RealInstaller realInstallers[] = {
    {"WindowsAndSystemFolders",
     {"nsistest",
      {{"payload\\nsistest.hlp", "NsisTest help\r\n"},
       {"payload\\nsistest.dat", payloadBytes(300000, 1)},
       {"payload\\nsistest.dll", payloadBytes(70000, 2)},
       {"payload\\nsistest.ocx", payloadBytes(1, 3)}},
      R"(Name "NsisTest"
InstallDir "$WINDIR"
Section
  SetOutPath "$WINDIR"
  File "payload\nsistest.hlp"
  File "payload\nsistest.dat"
  SetOutPath "$SYSDIR"
  File "payload\nsistest.dll"
  File "payload\nsistest.ocx"
  WriteINIStr "$WINDIR\win.ini" "NsisTest" "Path" "$WINDIR"
  WriteINIStr "$WINDIR\win.ini" "NsisTest" "Version" "1.0"
  WriteUninstaller "$WINDIR\nsistest-uninstall.exe"
SectionEnd
Section Uninstall
  Delete "$WINDIR\nsistest.hlp"
  Delete "$WINDIR\nsistest.dat"
  Delete "$SYSDIR\nsistest.dll"
  Delete "$SYSDIR\nsistest.ocx"
  DeleteINISec "$WINDIR\win.ini" "NsisTest"
  Delete /REBOOTOK "$WINDIR\nsistest-uninstall.exe"
SectionEnd
)"},
     "C:\\windows\\nsistest-uninstall.exe",
     "C:\\windows",
     {"[NsisTest]", "Path=C:\\windows", "Version=1.0"},
     {}},

    {"ProgramFilesTree",
     {"vendorapp",
      {{"payload\\app.exe", payloadBytes(150000, 4)},
       {"payload\\readme.txt", "Vendor App\r\n"},
       {"payload\\table.bin", payloadBytes(5000, 5)},
       {"payload\\font.ttf", payloadBytes(20000, 6)},
       {"payload\\plugin.dll", payloadBytes(9000, 7)}},
      R"(Name "Vendor App"
InstallDir "$PROGRAMFILES\Vendor\App"
Section
  SetOutPath "$INSTDIR"
  File "payload\app.exe"
  File "payload\readme.txt"
  SetOutPath "$INSTDIR\data"
  File "payload\table.bin"
  SetOutPath "$INSTDIR\data\fonts"
  File "payload\font.ttf"
  SetOutPath "$INSTDIR\plugins"
  File "payload\plugin.dll"
  CreateDirectory "$INSTDIR\logs"
  WriteINIStr "$WINDIR\win.ini" "Vendor App" "Home" "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd
Section Uninstall
  Delete "$INSTDIR\app.exe"
  Delete "$INSTDIR\readme.txt"
  Delete "$INSTDIR\data\table.bin"
  Delete "$INSTDIR\data\fonts\font.ttf"
  Delete "$INSTDIR\plugins\plugin.dll"
  RMDir "$INSTDIR\data\fonts"
  RMDir "$INSTDIR\data"
  RMDir "$INSTDIR\plugins"
  RMDir "$INSTDIR\logs"
  DeleteINISec "$WINDIR\win.ini" "Vendor App"
  Delete /REBOOTOK "$INSTDIR\uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"
  RMDir /REBOOTOK "$INSTDIR\.."
SectionEnd
)"},
     "C:\\Program Files\\Vendor\\App\\uninstall.exe",
     "C:\\Program Files\\Vendor\\App",
     {"[Vendor App]", "Home=C:\\Program Files\\Vendor\\App"},
     {}},

    {"ReadOnlyFiles",
     {"nsisro",
      {{"payload\\nsisro.cfg", "locked=1\r\n"},
       {"payload\\nsisro.txt", "notes\r\n"},
       {"payload\\nsisro.dll", payloadBytes(40000, 8)}},
      R"(Name "NsisReadOnly"
InstallDir "$WINDIR"
Section
  SetOutPath "$WINDIR"
  File "payload\nsisro.cfg"
  File "payload\nsisro.txt"
  SetFileAttributes "$WINDIR\nsisro.cfg" READONLY
  SetOutPath "$SYSDIR"
  File "payload\nsisro.dll"
  SetFileAttributes "$SYSDIR\nsisro.dll" READONLY
  WriteINIStr "$WINDIR\win.ini" "NsisReadOnly" "Locked" "yes"
  WriteUninstaller "$WINDIR\nsisro-uninstall.exe"
SectionEnd
Section Uninstall
  Delete "$WINDIR\nsisro.cfg"
  Delete "$WINDIR\nsisro.txt"
  Delete "$SYSDIR\nsisro.dll"
  DeleteINISec "$WINDIR\win.ini" "NsisReadOnly"
  Delete /REBOOTOK "$WINDIR\nsisro-uninstall.exe"
SectionEnd
)"},
     "C:\\windows\\nsisro-uninstall.exe",
     "C:\\windows",
     {"[NsisReadOnly]", "Locked=yes"},
     {"C:\\windows\\nsisro.cfg", "C:\\windows\\system32\\nsisro.dll"}},
};

bool writable(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

/// The test's name stands for the installer in gtest's reports.
void PrintTo(const RealInstaller& installer, std::ostream* out) { *out << installer.name; }

class WineInstallers : public ::testing::TestWithParam<RealInstaller> {};

/// What the test sees of an installation, its record and its removal, step
/// by step.
struct Observed {
  Snapshot before;             ///< the watched folders before the installer
  std::string winIniBefore;
  Snapshot after;              ///< and after it
  std::string copy;            ///< the prefix copied right after the installation
  std::map<std::string, Lines> recorded;  ///< the second run's record, by list name
  std::string oldCopy;         ///< the saved win.ini copies
  Lines marked;
  RunResult removal;           ///< the tracker's session, the remover's run included
  Snapshot removed;            ///< the watched folders after the removal
  Snapshot byUninstaller;      ///< those of the copy after the uninstaller
};

/// The first run, then the installer while VELTRANE waits for it, and the
/// prefix copied for the uninstaller.
void installWhileTheTrackerWaits(WinePc& wine, Session& tracker, const RealInstaller& c, const std::string& setup,
                                 Observed& seen) {
  const Pc& pc = wine.pc;
  tracker.type(firstRunKeys(c.installer.name));
  tracker.waitFor(line(pressKeyAfterFirst));
  seen.before = snapshotOf(pc, 'C');
  seen.winIniBefore = pc.read("C:\\windows\\win.ini");
  const CommandResult installed = wine.wine({setup, "/S"});
  ASSERT_EQ(installed.status, 0) << installed.output;
  seen.after = snapshotOf(pc, 'C');
  for (const std::string& path : c.readOnly) ASSERT_FALSE(writable(pc.host(path))) << path << " is read-only";
  seen.copy = wine.copyPrefix("uninstalled-prefix", 'U');
  ASSERT_FALSE(seen.copy.empty());
}

/// The second run records; its remover waits at the start prompt, before
/// anything of the record has gone.
void recordInTheSecondRun(const Pc& pc, Session& tracker, Observed& seen) {
  tracker.type("<Enter>");
  tracker.waitFor(line(secondRunPrompt));
  tracker.type("<Enter>");
  tracker.waitFor(line(startPrompt));
  for (const Watched& watched : watchedFolders)
    seen.recorded[watched.listName] = pc.lines(saved(std::string(watched.listName) + ".003"));
  seen.oldCopy = pc.read(saved("win.001"));
  seen.marked = pc.lines(saved("win.003"));
}

/// The removal; Enter answers any notice on the way and is passed over at
/// the final prompt.
void removeWithTheRemover(const Pc& pc, Session& tracker, Observed& seen) {
  tracker.type("<Enter>");
  tracker.waitFor(line(choiceHeading));
  tracker.type("<Enter>" + removeKeys() + times(8, "<Enter>") + quit());
  seen.removal = tracker.finish();
  seen.removed = snapshotOf(pc, 'C');
}

/// The uninstaller on the copy; the restart finishes its work.
void uninstallOnTheCopy(const WinePc& wine, const RealInstaller& c, Observed& seen) {
  const CommandResult uninstalled = wine.wine(uninstallCommand(c.uninstaller, c.uninstallFolder), seen.copy);
  ASSERT_EQ(uninstalled.status, 0) << uninstalled.output;
  wine.wine({"wineboot", "-r"}, seen.copy);
  seen.byUninstaller = snapshotOf(wine.pc, 'U');
}

/// The record is the folders' difference, and the removal took what the
/// uninstaller took, every file whole on A:, read-only ones kept so.
void expectTheRemovalTakesWhatTheUninstallerTakes(const Pc& pc, const RealInstaller& c, Observed& seen) {
  std::map<std::string, Lines>& recorded = seen.recorded;
  const Snapshot& before = seen.before;
  const Snapshot& after = seen.after;
  const Snapshot& removed = seen.removed;
  const Snapshot& byUninstaller = seen.byUninstaller;
  bool anythingLeft = false;
  for (const Watched& watched : watchedFolders) {
    SCOPED_TRACE(watched.directory);
    const FolderContents& was = after.at(watched.listName);
    Lines record = recorded[watched.listName];
    std::sort(record.begin(), record.end());
    EXPECT_EQ(record, missingFrom(was, before.at(watched.listName)))
        << "the record against the folders' difference";
    const std::vector<std::string> taken = missingFrom(was, removed.at(watched.listName));
    EXPECT_EQ(taken, missingFrom(was, byUninstaller.at(watched.listName)))
        << "what the removal took against what the uninstaller took";
    EXPECT_EQ(missingFrom(removed.at(watched.listName), was), std::vector<std::string>{})
        << "the removal added nothing";
    for (const std::string& path : taken) {
      anythingLeft = true;
      if (path.ends_with("\\")) continue;
      EXPECT_EQ(pc.read("A:\\" + path), was.at(path)) << path << " whole on A:";
    }
  }
  EXPECT_TRUE(anythingLeft) << "the installation left nothing to remove";
  for (const std::string& path : c.readOnly) {
    const std::string name = path.substr(path.rfind('\\') + 1);
    EXPECT_FALSE(writable(pc.host("A:\\" + name))) << name << " keeps its read-only bit on A:";
  }
}

/// The saved win.ini copies: the old one as it was, the new one with the
/// installer's lines marked, and both moved to A:.
void expectTheWinIniCopies(const Pc& pc, const RealInstaller& c, const Observed& seen) {
  const std::string& winIniBefore = seen.winIniBefore;
  const Lines& marked = seen.marked;
  EXPECT_EQ(seen.oldCopy, winIniBefore);
  Lines markedLines, unmarkedLines;
  for (const std::string& text : marked) {
    if (text.starts_with("!"))
      markedLines.push_back(text.substr(1));
    else
      unmarkedLines.push_back(text);
  }
  EXPECT_EQ(markedLines, c.iniLines);
  EXPECT_EQ(unmarkedLines, linesOf(winIniBefore)) << "the lines the installer kept, unmarked";
  EXPECT_EQ(pc.read("A:\\win.001"), winIniBefore);
  EXPECT_EQ(pc.lines("A:\\win.003"), marked);
}

/// After a failure: the last screen on which the remover waited for a key.
void showTheRemoversLastScreen(const RunResult& removal) {
  std::string last;
  for (const Screen& screen : removal.screens)
    if (screen.program == "Ripulo18" && screen.event == "key") last = screen.text();
  ADD_FAILURE() << "the last screen on which the remover waited:\n" << last;
}

TEST_P(WineInstallers, RecordAndRemovalMatchTheInstallerAndItsUninstaller) {
  if (!wineTools().missing.empty()) GTEST_SKIP() << "no real installers here: " << wineTools().missing;
  const RealInstaller& c = GetParam();
  WinePc wine;
  ASSERT_EQ(wine.failure, "");
  const Pc& pc = wine.pc;
  const std::string setup = buildInstaller(pc.root + "/nsis", c.installer);
  ASSERT_FALSE(setup.empty());

  Session tracker = wine.startLauncher("veltrane");
  Observed seen;
  installWhileTheTrackerWaits(wine, tracker, c, setup, seen);
  if (HasFatalFailure()) return;
  recordInTheSecondRun(pc, tracker, seen);
  removeWithTheRemover(pc, tracker, seen);
  uninstallOnTheCopy(wine, c, seen);
  if (HasFatalFailure()) return;
  expectTheRemovalTakesWhatTheUninstallerTakes(pc, c, seen);
  expectTheWinIniCopies(pc, c, seen);

  if (HasFailure()) showTheRemoversLastScreen(seen.removal);
}

INSTANTIATE_TEST_SUITE_P(RealInstallers, WineInstallers, ::testing::ValuesIn(realInstallers),
                         [](const ::testing::TestParamInfo<RealInstaller>& info) { return info.param.name; });

// ---- A whole installation: the prefix and the home ----

/// An installer that writes where Windows installers write: nested folders
/// in Program Files with a read-only file, a DLL in the system folder, a
/// file in AppData, shortcuts in the Start Menu and on the desktop (for
/// which Wine makes menu entries and icons on the host), a win.ini section
/// and registry values of the machine and of the user. Its uninstaller takes
/// all of it.
NsisInstaller acmeInstaller(const std::string& programWithIcons) {
  return {"acme",
          {{"payload\\tool.exe", programWithIcons},
           {"payload\\readme.txt", "Acme Tool\r\n"},
           {"payload\\data.bin", payloadBytes(5000, 11)},
           {"payload\\acme.dll", payloadBytes(3000, 12)},
           {"payload\\settings.ini", "[Acme]\r\nlast=1\r\n"}},
          R"(Name "Acme Tool"
InstallDir "$PROGRAMFILES64\Acme\Tool"
!define UNINSTALL "Software\Microsoft\Windows\CurrentVersion\Uninstall\AcmeTool"
Section
  SetOutPath "$INSTDIR"
  File "payload\tool.exe"
  File "payload\readme.txt"
  SetOutPath "$INSTDIR\data\tables"
  File "payload\data.bin"
  SetFileAttributes "$INSTDIR\data\tables\data.bin" READONLY
  SetOutPath "$SYSDIR"
  File "payload\acme.dll"
  SetOutPath "$APPDATA\Acme"
  File "payload\settings.ini"
  CreateDirectory "$SMPROGRAMS\Acme"
  CreateShortCut "$SMPROGRAMS\Acme\Acme Tool.lnk" "$INSTDIR\tool.exe"
  CreateShortCut "$SMPROGRAMS\Acme\Uninstall Acme Tool.lnk" "$INSTDIR\Uninstall.exe"
  CreateShortCut "$DESKTOP\Acme Tool.lnk" "$INSTDIR\tool.exe"
  WriteINIStr "$WINDIR\win.ini" "AcmeTool" "Path" "$INSTDIR"
  WriteINIStr "$WINDIR\win.ini" "AcmeTool" "Version" "1.0"
  WriteRegStr HKLM "${UNINSTALL}" "DisplayName" "Acme Tool"
  WriteRegStr HKLM "${UNINSTALL}" "DisplayVersion" "1.0"
  WriteRegStr HKLM "${UNINSTALL}" "Publisher" "Acme"
  WriteRegStr HKLM "${UNINSTALL}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "Software\Acme" "InstallDir" "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
SectionEnd
Section Uninstall
  SetFileAttributes "$INSTDIR\data\tables\data.bin" NORMAL
  Delete "$INSTDIR\tool.exe"
  Delete "$INSTDIR\readme.txt"
  Delete "$INSTDIR\data\tables\data.bin"
  RMDir "$INSTDIR\data\tables"
  RMDir "$INSTDIR\data"
  Delete "$SYSDIR\acme.dll"
  Delete "$APPDATA\Acme\settings.ini"
  RMDir "$APPDATA\Acme"
  Delete "$SMPROGRAMS\Acme\Acme Tool.lnk"
  Delete "$SMPROGRAMS\Acme\Uninstall Acme Tool.lnk"
  RMDir "$SMPROGRAMS\Acme"
  Delete "$DESKTOP\Acme Tool.lnk"
  DeleteINISec "$WINDIR\win.ini" "AcmeTool"
  DeleteRegKey HKLM "${UNINSTALL}"
  DeleteRegKey HKCU "Software\Acme"
  Delete /REBOOTOK "$INSTDIR\Uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"
  RMDir /REBOOTOK "$INSTDIR\.."
SectionEnd
)"};
}

/// A package of the MSI kind that Windows Installer (msiexec) installs:
/// files in Program Files and a Start Menu shortcut, which lands in the
/// user's AppData, with registry values of the machine and of the user.
MsiPackage acmeMsi(const std::string& programWithIcons) {
  return {"acmemsi",
          {{"tool.exe", programWithIcons}, {"readme.txt", "Acme Msi\r\n"}},
          R"(<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Acme Msi" Language="1033" Version="1.0.0" Manufacturer="Acme"
           UpgradeCode="6a1c0d3e-1f6b-4a52-9a4e-3c0f5e7b2d11">
    <Package InstallerVersion="200" Compressed="yes"/>
    <Media Id="1" Cabinet="acme.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="AcmeFolder" Name="AcmeMsi">
          <Directory Id="INSTALLDIR" Name="Tool">
            <Component Id="Files" Guid="2b9e0a51-7c3d-4e8f-b6a1-0d4c5e6f7a81" Win64="yes">
              <File Id="ToolExe" Source="tool.exe" KeyPath="yes"/>
              <File Id="Readme" Source="readme.txt"/>
              <RegistryValue Root="HKLM" Key="Software\Acme\Msi" Name="InstallDir" Type="string" Value="[INSTALLDIR]"/>
            </Component>
          </Directory>
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Directory Id="AcmeMenu" Name="Acme Msi">
          <Component Id="Shortcut" Guid="3c8f1b62-8d4e-4f90-a7b2-1e5d6f708192" Win64="yes">
            <Shortcut Id="ToolShortcut" Name="Acme Msi" Target="[INSTALLDIR]tool.exe" WorkingDirectory="INSTALLDIR"/>
            <RemoveFolder Id="AcmeMenu" On="uninstall"/>
            <RegistryValue Root="HKCU" Key="Software\Acme\Msi" Name="Shortcut" Type="integer" Value="1" KeyPath="yes"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1">
      <ComponentRef Id="Files"/>
      <ComponentRef Id="Shortcut"/>
    </Feature>
  </Product>
</Wix>
)"};
}

/// The DOS path of a host path through drive Z:, the host's root.
std::string onDriveZ(std::string hostPath) {
  std::replace(hostPath.begin(), hostPath.end(), '/', '\\');
  return "Z:" + hostPath;
}

/// A whole installation: how it is built, installed and uninstalled, and
/// what its uninstaller leaves of what it made.
struct WholeInstallation {
  const char* name;  ///< the test's name
  /// Builds it in the folder, the program given as its application: the
  /// installer's host path, "" when it cannot be built here.
  std::string (*build)(const std::string& folder, const std::string& program);
  /// The command lines for wine64 that install and uninstall it.
  std::vector<std::string> (*install)(const std::string& installer);
  std::vector<std::string> (*uninstall)(const std::string& installer);
  /// Its entries besides Wine's own that the uninstaller leaves.
  std::set<std::string> leftByItsUninstaller;
  Lines winIni;  ///< the lines it adds to win.ini
  /// The fewest lines of its keys and values in system.reg and user.reg.
  std::size_t machineLines, userLines;
  const char* madeFile;  ///< the start of the path of one of the files it makes
};

const WholeInstallation wholeInstallations[] = {
    {"Nsis",
     [](const std::string& folder, const std::string& program) { return buildInstaller(folder, acmeInstaller(program)); },
     [](const std::string& installer) { return std::vector<std::string>{installer, "/S"}; },
     [](const std::string&) {
       return uninstallCommand("C:\\Program Files\\Acme\\Tool\\Uninstall.exe", "C:\\Program Files\\Acme\\Tool");
     },
     // The desktop's menu entry, which Wine records nowhere: the restart
     // removes only the menu files it recorded.
     {"home/Acme Tool.desktop"},
     {"[AcmeTool]", "Path=C:\\Program Files\\Acme\\Tool", "Version=1.0"},
     // The Uninstall key and its 5 values; Software\Acme and its value, and
     // the 4 menu files of the Start Menu's shortcuts.
     6,
     6,
     "prefix/drive_c/windows/system32/acme.dll"},
    {"Msi",
     [](const std::string& folder, const std::string& program) {
       return wineTools().wixl.empty() ? std::string() : buildMsi(folder, acmeMsi(program));
     },
     [](const std::string& installer) { return std::vector<std::string>{"msiexec", "/i", onDriveZ(installer), "/qn"}; },
     [](const std::string& installer) { return std::vector<std::string>{"msiexec", "/x", onDriveZ(installer), "/qn"}; },
     // The folder above the installation folder.
     {"prefix/drive_c/Program Files/AcmeMsi"},
     {},
     // Software\Acme\Msi and its value, of the machine and of the user.
     2,
     2,
     "prefix/drive_c/windows/Installer/"},
};

/// What Wine makes on the host for the shortcuts and the uninstaller leaves,
/// the restart after it included: the icons Wine took from the program (and
/// their folders), the entries of the menu folders (.directory), and the
/// menu folders themselves, emptied.
bool leftByWinesRestart(const std::string& path, const WineState& byUninstaller) {
  const std::string applications = "home/.local/share/applications/wine/";
  return path.starts_with("home/.local/share/icons/") ||
         (path.starts_with("home/.local/share/desktop-directories/") && path.ends_with(".directory")) ||
         (path.starts_with(applications) && byUninstaller.at(path) == "D");
}

/// What the configuration of an installation looks like in a prefix: its
/// win.ini lines, its registry keys and values, Wine's record of its menu
/// files, all by the name "Acme".
struct Configuration {
  Lines winIni;
  std::vector<std::string> machine;  ///< in system.reg
  std::vector<std::string> user;     ///< in user.reg
};
Configuration configurationIn(const std::string& prefix) {
  Configuration found;
  bool inSection = false;
  for (const std::string& text : linesOf(hostBytes(prefix + "/drive_c/windows/win.ini"))) {
    if (text.starts_with("[")) inSection = text.find("Acme") != std::string::npos;
    if (inSection) found.winIni.push_back(text);
  }
  found.machine = registryLinesHolding(prefix + "/system.reg", "Acme");
  found.user = registryLinesHolding(prefix + "/user.reg", "Acme");
  return found;
}

std::string listed(const std::set<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += "  " + path + "\n";
  return text;
}
std::string listed(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

/// Every regular file under a host folder, by its path relative to it.
std::map<std::string, std::string> filesUnder(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file(error))
      files[std::filesystem::relative(it->path(), folder).string()] = hostBytes(it->path().string());
  return files;
}

void PrintTo(const WholeInstallation& installation, std::ostream* out) { *out << installation.name; }

class WholeInstallations : public ::testing::TestWithParam<WholeInstallation> {};

/// The prefix and the home before the installer, after it, after the
/// removal, and after the uninstaller on their copies.
struct WholeStates {
  WineState before, installed, removed, byUninstaller;
  std::set<std::string> winesOwn;  ///< what Wine changes by itself when it starts and ends
  std::set<std::string> made;      ///< the entries the installation added
  std::map<std::string, std::string> madeFiles;  ///< their files' bytes
  Configuration installedConfiguration, removedConfiguration, uninstalledConfiguration;
  std::string winIniBefore, removedWinIni;
  std::map<std::string, std::string> onA;  ///< the files on drive A: after the removal
  RunResult removal;
};

/// The first run, Wine's own changes told by a copy run with no installer,
/// then the installer while VELTRANE waits.
void installAfterABaseline(WinePc& wine, Session& tracker, const std::vector<std::string>& install,
                           WholeStates& seen) {
  const std::string home = wine.pc.root + "/home";
  tracker.type(firstRunKeys("Acme"));
  tracker.waitFor(line(pressKeyAfterFirst));
  seen.before = wineStateOf(wine.prefix, home);
  seen.winIniBefore = hostBytes(wine.prefix + "/drive_c/windows/win.ini");
  const std::string baseline = wine.copyPrefix("baseline-prefix", 'B');
  ASSERT_FALSE(baseline.empty());
  const WineState baselineBefore = wineStateOf(baseline, home);
  ASSERT_EQ(wine.wine({"cmd", "/c", "exit"}, baseline).status, 0);
  seen.winesOwn = changedBetween(baselineBefore, wineStateOf(baseline, home));

  const CommandResult installed = wine.wine(install);
  ASSERT_EQ(installed.status, 0) << installed.output;
  seen.installed = wineStateOf(wine.prefix, home);
  seen.installedConfiguration = configurationIn(wine.prefix);
  for (const std::string& path : changedBetween(seen.before, seen.installed)) {
    if (seen.winesOwn.contains(path) || seen.before.contains(path)) continue;
    seen.made.insert(path);
    if (seen.installed.at(path).starts_with("F "))
      seen.madeFiles[path] = hostBytes(hostPathOf(path, wine.prefix, home));
  }
}

/// The second run records, and its remover removes the installation.
void recordAndRemove(WinePc& wine, Session& tracker, WholeStates& seen) {
  tracker.type("<Enter>");
  tracker.waitFor(line(secondRunPrompt));
  tracker.type("<Enter>");
  tracker.waitFor(line(startPrompt));
  tracker.type("<Enter>");
  tracker.waitFor(line(choiceHeading));
  tracker.type("<Enter>" + removeKeys() + times(30, "<Enter>") + quit());
  seen.removal = tracker.finish();
  seen.removed = wineStateOf(wine.prefix, wine.pc.root + "/home");
  seen.removedConfiguration = configurationIn(wine.prefix);
  seen.removedWinIni = hostBytes(wine.prefix + "/drive_c/windows/win.ini");
  seen.onA = filesUnder(wine.prefix + "/drive_a");
}

TEST_P(WholeInstallations, LeaveThePrefixAndTheHomeAsTheirUninstallerLeavesThemOrCleaner) {
  if (!wineTools().missing.empty()) GTEST_SKIP() << "no real installers here: " << wineTools().missing;
  const WholeInstallation& c = GetParam();
  WinePc wine;
  ASSERT_EQ(wine.failure, "");
  const Pc& pc = wine.pc;
  const std::string home = pc.root + "/home";
  // A program of Wine's own as the application, so that its shortcuts get icons.
  const std::string installer = c.build(pc.root + "/installer", hostBytes(wine.prefix + "/drive_c/windows/notepad.exe"));
  if (installer.empty() && !HasFailure()) GTEST_SKIP() << "wixl (msitools) is not installed: apt-get install wixl";
  ASSERT_FALSE(installer.empty());

  Session tracker = wine.startLauncher("veltrane");
  WholeStates seen;
  installAfterABaseline(wine, tracker, c.install(installer), seen);
  if (HasFatalFailure()) return;
  // The uninstaller's prefix and home are copied now; the home copy takes
  // the home's place once the removal is done, since Wine names its menu
  // files in the registry by their host paths.
  const std::string uninstalled = wine.copyPrefix("uninstalled-prefix", 'U');
  ASSERT_FALSE(uninstalled.empty());
  Command copyHome;
  copyHome.argv = {"cp", "-a", home, pc.root + "/uninstalled-home"};
  ASSERT_EQ(runCommand(copyHome).status, 0);

  recordAndRemove(wine, tracker, seen);

  std::filesystem::rename(home, pc.root + "/removed-home");
  std::filesystem::rename(pc.root + "/uninstalled-home", home);
  const CommandResult uninstall = wine.wine(c.uninstall(installer), uninstalled);
  ASSERT_EQ(uninstall.status, 0) << uninstall.output;
  wine.wine({"wineboot", "-r"}, uninstalled);
  seen.byUninstaller = wineStateOf(uninstalled, home);
  seen.uninstalledConfiguration = configurationIn(uninstalled);

  // What the installation made and wrote, as the test sees it.
  bool madeFile = false;
  for (const std::string& path : seen.made) madeFile |= path.starts_with(c.madeFile);
  EXPECT_TRUE(madeFile) << c.madeFile << " among\n" << listed(seen.made);
  EXPECT_EQ(seen.installedConfiguration.winIni, c.winIni);
  EXPECT_GE(seen.installedConfiguration.machine.size(), c.machineLines) << listed(seen.installedConfiguration.machine);
  EXPECT_GE(seen.installedConfiguration.user.size(), c.userLines) << listed(seen.installedConfiguration.user);

  // What the installation made: the uninstaller leaves what is named, the
  // removal nothing.
  std::set<std::string> leftByUninstaller, named, leftByRemoval;
  for (const std::string& path : seen.made) {
    if (seen.byUninstaller.contains(path)) leftByUninstaller.insert(path);
    if (seen.removed.contains(path)) leftByRemoval.insert(path);
  }
  for (const std::string& path : leftByUninstaller)
    if (leftByWinesRestart(path, seen.byUninstaller) || c.leftByItsUninstaller.contains(path)) named.insert(path);
  EXPECT_EQ(leftByUninstaller, named) << "what the uninstaller leaves of what the installer made:\n"
                                      << listed(leftByUninstaller);
  for (const std::string& path : c.leftByItsUninstaller) EXPECT_TRUE(leftByUninstaller.contains(path)) << path;
  EXPECT_EQ(leftByRemoval, std::set<std::string>{})
      << "nothing the installer made outlives the removal; the uninstaller took all but\n"
      << listed(leftByUninstaller);

  // Nothing else changed, the configuration files aside.
  std::set<std::string> changedBesides;
  for (const std::string& path : changedBetween(seen.before, seen.removed))
    if (!seen.made.contains(path) && !seen.winesOwn.contains(path) && path != "prefix/drive_c/windows/win.ini")
      changedBesides.insert(path);
  EXPECT_EQ(changedBesides, std::set<std::string>{}) << "no entry the installer did not make has changed";

  // Every file that left is whole on A:, under its path in its watched folder.
  for (const auto& [path, bytes] : seen.madeFiles) {
    bool whole = false;
    for (const auto& [aPath, aBytes] : seen.onA) whole |= path.ends_with("/" + aPath) && aBytes == bytes;
    EXPECT_TRUE(whole) << path << " whole on A:";
  }

  // The configuration: the uninstaller takes it all, and the removal leaves
  // it as the uninstaller does.
  EXPECT_EQ(seen.uninstalledConfiguration.winIni, Lines{});
  EXPECT_EQ(seen.uninstalledConfiguration.machine, std::vector<std::string>{});
  EXPECT_EQ(seen.uninstalledConfiguration.user, std::vector<std::string>{});
  // The removal puts it back: win.ini's section, the installation's registry
  // keys and values, and Wine's record of its menu files.
  EXPECT_EQ(linesOf(seen.removedWinIni), linesOf(seen.winIniBefore));
  EXPECT_EQ(seen.removedConfiguration.machine, seen.uninstalledConfiguration.machine);
  EXPECT_EQ(seen.removedConfiguration.user, seen.uninstalledConfiguration.user);

  if (HasFailure()) showTheRemoversLastScreen(seen.removal);
}

INSTANTIATE_TEST_SUITE_P(WineInstallers, WholeInstallations, ::testing::ValuesIn(wholeInstallations),
                         [](const ::testing::TestParamInfo<WholeInstallation>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
