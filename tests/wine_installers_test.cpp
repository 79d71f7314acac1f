// Real Windows installers in a real Wine prefix: NSIS installers built by
// makensis, run silently by wine64 between VELTRANE's two runs in a prefix
// made by wineboot -i, into which tools/install_wine.sh has installed the
// suite. The record must be what a comparison of the watched folders before
// and after the installation finds; the marked win.ini copy must mark the
// installer's lines and nothing else; and Ripulo18 must take from the watched
// folders exactly what the installer's own uninstaller takes when it runs
// instead on a copy of the prefix made right after the installation, with
// every file that left whole on drive A:.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/remover_store.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/wine_installer.h"
#include "tests/support/wine_prefix.h"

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

/// The lines of a text, CR LF or LF ended (Wine writes a new prefix's
/// win.ini with LF ends, and its own changes with CR LF).
Lines linesOf(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.ends_with("\r")) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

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

  if (HasFailure()) {
    std::string last;
    for (const Screen& screen : seen.removal.screens)
      if (screen.program == "Ripulo18" && screen.event == "key") last = screen.text();
    ADD_FAILURE() << "the last screen on which the remover waited:\n" << last;
  }
}

INSTANTIATE_TEST_SUITE_P(RealInstallers, WineInstallers, ::testing::ValuesIn(realInstallers),
                         [](const ::testing::TestParamInfo<RealInstaller>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
