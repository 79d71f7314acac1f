// The suite installed into a Wine prefix by tools/install_wine.sh (make
// install-wine), on prefix-shaped folders made by the test, with no Wine
// needed but for the launchers' wait, which a real Wine server shows: the
// program directory, the UNINSTAL.INI made for the prefix and the folders it
// watches, drive A:, the launchers, an update that keeps what the user has,
// and the refusal of a folder that is not a Wine prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/contract_support.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"
#include "tests/support/wine_prefix.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;
using Environment = std::vector<std::pair<std::string, std::string>>;

/// A prefix as Wine makes one at the path: dosdevices/c: a link to
/// ../drive_c, and the folders (relative to drive C:) made in it.
void makePrefixAt(const std::string& path, const Lines& folders) {
  // The link's parent must exist before the link is made, because create_directory_symlink makes
  // no parents and throws if the name is taken. A caller that uses a path twice therefore has to
  // remove the old prefix first.
  fs::create_directories(path + "/dosdevices");
  fs::create_directories(path + "/drive_c");
  fs::create_directory_symlink("../drive_c", path + "/dosdevices/c:");
  // The names keep the case they are given in, which the settings tests rely on.
  for (const std::string& folder : folders) fs::create_directories(path + "/drive_c/" + folder);
}

/// A temporary folder for a prefix-shaped folder (prefix/), the launchers
/// (bin/) and any folder a test needs besides.
class WineInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string, and
    // afterwards it holds the name of the folder made.
    std::string pattern = (fs::temp_directory_path() / "veltrane-wine-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Links in the temporary folder's own path are resolved here, because the tests compare paths
    // below root as text with link targets and with the tool's output.
    root = fs::canonical(pattern).string();
    // The prefix and bin are just named here, not created: each test shapes its own prefix, and
    // the refusal test needs bin to be absent until the tool makes it.
    prefix = root + "/prefix";
    bin = root + "/bin";
  }

  void TearDown() override {
    // The overload with an error code does not throw, so a failed clean-up cannot hide a test's
    // result. remove_all deletes links such as dosdevices/c: without following them.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void makePrefix(const Lines& folders) const { makePrefixAt(prefix, folders); }
  /// As wineboot -i makes one for the user ada: the user's Desktop a link to
  /// the home folder, the public one a folder.
  void makeWinePrefix() const {
    makePrefix({"windows/system32", "Program Files/Common Files", "Program Files (x86)", "ProgramData/Microsoft",
                "users/ada/AppData/Roaming", "users/Public/Desktop"});
    fs::create_directories(home());
    fs::create_directory_symlink(home(), prefix + "/drive_c/users/ada/Desktop");
    writeHost(prefix + "/drive_c/windows/win.ini", "[mail]\nmapi=1\n");
    for (const char* registry : {"/system.reg", "/user.reg"})
      writeHost(prefix + registry, "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n");
  }

  /// The home folder of the install's user, and its DOS path through drive Z:.
  std::string home() const { return root + "/home"; }
  std::string homeOnZ() const { return dosPathOnZ(home()); }
  static std::string dosPathOnZ(std::string hostPath) {
    for (char& c : hostPath)
      if (c == '/') c = '\\';
    return "Z:" + hostPath;
  }

  /// The watched lines of Wine's files for the shortcuts, under the XDG
  /// folders of the test's home.
  Lines menuFolders() const {
    return {homeOnZ() + "\\.local\\share\\applications\\wine /S",
            "WINEMENU",
            homeOnZ() + "\\.config\\menus\\applications-merged",
            "MENUS",
            homeOnZ() + "\\.local\\share\\desktop-directories",
            "MENUDIRS",
            homeOnZ() + "\\.local\\share\\icons\\hicolor /S",
            "ICONS"};
  }

  static void writeHost(const std::string& path, const std::string& bytes) {
    // Parents are made on demand, so a test can write into bin or drive_a before anything else has
    // made them. An existing file is replaced whole, and binary mode keeps CR LF as given.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  /// Runs the install tool on the prefix, the launchers into bin, in the
  /// locale LANG=C.UTF-8 unless the environment says otherwise.
  CommandResult install(const Environment& environment = {}) const {
    Command command;
    command.argv = {"bash", installScript(), buildDir()};
    command.environment = {
        {"WINEPREFIX", prefix}, {"BINDIR", bin}, {"LANG", "C.UTF-8"}, {"HOME", home()}, {"USER", "ada"}};
    command.environment.insert(command.environment.end(), environment.begin(), environment.end());
    command.unset = {"LC_ALL", "LC_MESSAGES", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "WINESERVER"};
    return runCommand(command);
  }

  std::string programDir() const { return prefix + "/drive_c/VELTRANE"; }

  /// The lines of the UNINSTAL.INI that the programs read: comments and
  /// empty lines left out.
  Lines settingLines() const {
    Lines lines;
    std::string text = hostBytes(programDir() + "/UNINSTAL.INI");
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      // A last line without CR LF still counts. For "a\r\nb" the first end is 1 and start becomes
      // 3; then no CR LF is found, end becomes 4, "b" is taken, and start becomes 6, which ends
      // the loop.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && !line.starts_with(";")) lines.push_back(line);
      start = end + 2;
    }
    return lines;
  }

  /// Runs a launcher from a folder of its own with the keys as its input,
  /// WINEPREFIX naming no prefix at all: the launcher's own must hold.
  RunResult launch(const std::string& launcher, const Lines& arguments = {}) const {
    fs::create_directories(root + "/elsewhere");
    Command command;
    // The launcher is named by its full path, so neither PATH nor the working folder helps to find
    // it.
    command.argv = {bin + "/" + launcher};
    command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
    command.workingDir = root + "/elsewhere";
    command.environment = {{"WINEPREFIX", root + "/no-prefix"}};
    // Unset so that the outcome does not depend on the terminal or shell from which the tests are
    // started.
    command.unset = {"LINES", "COLUMNS", "COMSPEC"};
    const CommandResult ran = runCommand(command);
    RunResult result;
    result.output = ran.output;
    result.exitStatus = ran.status;
    result.screens = screensOf(ran.output);
    return result;
  }

  std::string root, prefix, bin;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(WineInstall, InstallsTheSuiteWithSettingsMadeForThePrefix) {
  makeWinePrefix();
  const CommandResult result = install();
  ASSERT_EQ(result.status, 0) << result.output;

  for (const fs::directory_entry& entry : fs::directory_iterator(installedDir())) {
    const std::string name = entry.path().filename().string();
    if (name == "UNINSTAL.INI") continue;
    EXPECT_EQ(hostBytes(programDir() + "/" + name), hostBytes(entry.path().string()))
        << name << ", byte for byte";
  }
  Lines expected = {"[Lingua]", "english", "[SaveDir]", "C:\\VELTRANE\\SAVE", "[WinDir]", "C:\\windows",
                    "[RichiestaNome]", "nonchiesto", "[Ripristina]", "si", "[NomiFile]", "Ini files: 4",
                    "Watched dirs:   13", "win", "system", dosPathOnZ(prefix + "/system.reg"),
                    dosPathOnZ(prefix + "/user.reg"), "C:\\windows", "WINDIR", "C:\\windows\\system32",
                    "SYSDIR", "C:\\windows\\Installer /S", "MSICACHE", "C:\\Program Files /S", "PROGDIR", "C:\\Program Files (x86) /S", "PROGX86",
                    "C:\\ProgramData /S", "PROGDATA", "C:\\users\\ada\\AppData /S", "APPDATA",
                    // Wine's Desktop leads to the home folder, which is no tree.
                    homeOnZ(), "DESKTOP", "C:\\users\\Public\\Desktop", "PUBDESK"};
  for (const std::string& menuLine : menuFolders()) expected.push_back(menuLine);
  EXPECT_EQ(settingLines(), expected);
  // What it watches, said in a line each.
  for (std::size_t i = 17; i < expected.size(); i += 2) {
    std::string directory = expected[i];
    const bool tree = directory.ends_with(" /S");
    if (tree) directory.resize(directory.size() - 3);
    EXPECT_TRUE(contains(result.output, (i == 17 ? "watched: " : "         ") + directory +
                                            (tree ? ", with its subfolders" : "")))
        << directory << " in\n" << result.output;
  }
  // The host folders of Wine's menus are there to be listed.
  for (const char* folder : {"/.local/share/applications/wine", "/.config/menus/applications-merged",
                             "/.local/share/desktop-directories", "/.local/share/icons/hicolor"})
    EXPECT_TRUE(fs::is_directory(home() + folder)) << folder;
  EXPECT_TRUE(fs::is_directory(programDir() + "/SAVE"));
  EXPECT_TRUE(fs::is_empty(programDir() + "/SAVE"));
  // Drive A: is a folder of the prefix, linked as Wine links drive C:.
  EXPECT_EQ(fs::read_symlink(prefix + "/dosdevices/a:"), "../drive_a");
  EXPECT_TRUE(fs::is_directory(prefix + "/drive_a"));
  EXPECT_TRUE(contains(result.output, prefix + "/drive_a")) << result.output;
  EXPECT_TRUE(contains(result.output, "drive A:")) << result.output;
  EXPECT_TRUE(contains(result.output, dosPathOnZ(prefix + "/user.reg") + " (the registry)")) << result.output;
  for (const char* launcher : {"veltrane", "ripulo18", "tidy"})
    EXPECT_EQ(fs::status(bin + "/" + launcher).permissions() & fs::perms::owner_exec, fs::perms::owner_exec)
        << launcher;
}

TEST_F(WineInstall, SettingsTakeTheFoldersAsThePrefixNamesThem) {
  struct Case {
    const char* what;
    Lines folders;
    Lines watched;  ///< the lines after the .ini names
    std::string winDir;
  };
  const std::vector<Case> cases = {
      {"a Windows folder of capitals and its SYSTEM",
       {"WINDOWS/SYSTEM"},
       {"Watched dirs:   7", "win", "system", "C:\\WINDOWS", "WINDIR", "C:\\WINDOWS\\SYSTEM", "SYSDIR",
        "C:\\WINDOWS\\Installer /S", "MSICACHE"},
       "C:\\WINDOWS"},
      {"system32 before system, one Program Files",
       {"Windows/System", "Windows/System32", "PROGRAM FILES"},
       {"Watched dirs:   8", "win", "system", "C:\\Windows", "WINDIR", "C:\\Windows\\System32", "SYSDIR",
        "C:\\Windows\\Installer /S", "MSICACHE", "C:\\PROGRAM FILES /S", "PROGDIR"},
       "C:\\Windows"},
      {"the profile's folders in other letter cases, a desktop of its own",
       {"windows/system32", "windows/INSTALLER", "programdata", "USERS/Ada/appdata", "USERS/Ada/DESKTOP", "USERS/public/desktop"},
       {"Watched dirs:   11", "win", "system", "C:\\windows", "WINDIR", "C:\\windows\\system32", "SYSDIR",
        "C:\\windows\\INSTALLER /S", "MSICACHE", "C:\\programdata /S", "PROGDATA", "C:\\USERS\\Ada\\appdata /S", "APPDATA", "C:\\USERS\\Ada\\DESKTOP",
        "DESKTOP", "C:\\USERS\\public\\desktop", "PUBDESK"},
       "C:\\windows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(prefix, ignored);
    makePrefix(c.folders);
    const CommandResult result = install();
    ASSERT_EQ(result.status, 0) << result.output;
    const Lines lines = settingLines();
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[5], c.winDir);
    Lines watched = c.watched;
    for (const std::string& menuLine : menuFolders()) watched.push_back(menuLine);
    EXPECT_EQ(Lines(lines.begin() + 12, lines.end()), watched);
  }
}

TEST_F(WineInstall, HostFoldersAreWatchedThroughTheDriveMap) {
  struct Case {
    const char* what;
    void (*arrange)(const std::string& root, const std::string& prefix);
    Environment environment;  ///< for the install; ROOT/ starts a path in the test's folder
    Lines expected;  ///< the directory lines of DESKTOP and WINEMENU, "" for one not watched
  };
  const std::vector<Case> cases = {
      {"a drive of the prefix that leads to the home folder",
       [](const std::string& root, const std::string& prefix) {
         fs::create_directory_symlink(root + "/home", prefix + "/dosdevices/h:");
       },
       {},
       {"H:\\", "H:\\.local\\share\\applications\\wine /S"}},
      {"a drive deeper in the home folder wins over it",
       [](const std::string& root, const std::string& prefix) {
         fs::create_directory_symlink(root + "/home", prefix + "/dosdevices/h:");
         fs::create_directories(root + "/home/.local/share");
         fs::create_directory_symlink(root + "/home/.local/share", prefix + "/dosdevices/s:");
       },
       {},
       {"H:\\", "S:\\applications\\wine /S"}},
      {"a z: of the prefix's own that leads elsewhere",
       [](const std::string& root, const std::string& prefix) {
         fs::create_directories(root + "/elsewhere");
         fs::create_directory_symlink(root + "/elsewhere", prefix + "/dosdevices/z:");
       },
       {},
       {"", ""}},
      {"XDG folders of the user's",
       [](const std::string& root, const std::string&) { fs::create_directories(root + "/data"); },
       {{"XDG_DATA_HOME", "ROOT/data"}, {"XDG_CONFIG_HOME", "ROOT/config"}},
       {"ROOT\\home", "ROOT\\data\\applications\\wine /S"}},
      {"a relative XDG_DATA_HOME, which the XDG rules ignore",
       [](const std::string&, const std::string&) {},
       {{"XDG_DATA_HOME", "data"}},
       {"ROOT\\home", "ROOT\\home\\.local\\share\\applications\\wine /S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(prefix, ignored);
    fs::remove_all(home(), ignored);
    makeWinePrefix();
    c.arrange(root, prefix);
    Environment environment;
    for (const auto& [name, value] : c.environment)
      environment.emplace_back(name, value.starts_with("ROOT") ? root + value.substr(4) : value);
    const CommandResult result = install(environment);
    ASSERT_EQ(result.status, 0) << result.output;
    const Lines lines = settingLines();
    const auto directoryOf = [&](const std::string& listName) -> std::string {
      for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i] == listName) return lines[i - 1];
      return "";
    };
    for (std::size_t k = 0; k < 2; ++k) {
      // "ROOT" stands for the test's folder on drive Z:.
      std::string expected = c.expected[k];
      if (expected.starts_with("ROOT")) expected = dosPathOnZ(root) + expected.substr(4);
      EXPECT_EQ(directoryOf(k == 0 ? "DESKTOP" : "WINEMENU"), expected) << result.output;
      if (expected.empty()) {
        EXPECT_TRUE(contains(result.output, "not watched: " + home())) << result.output;
      }
    }
    if (c.environment.size() == 2) {
      EXPECT_TRUE(fs::is_directory(root + "/config/menus/applications-merged")) << "made for Wine's menus";
    }
  }
}

TEST_F(WineInstall, TheLanguageIsTheLocales) {
  struct Case {
    Environment locale;
    const char* language;
  };
  // LC_ALL goes before LC_MESSAGES, and that before LANG. The last case shows it the other way
  // round: LC_ALL=C gives English although LANG is Italian. A language other than Italian falls
  // back to English.
  const std::vector<Case> cases = {
      {{{"LANG", "it_IT.UTF-8"}}, "italian"},
      {{{"LANG", "it_CH"}}, "italian"},
      {{{"LANG", "en_GB.UTF-8"}}, "english"},
      {{{"LANG", "C"}}, "english"},
      {{{"LANG", "de_DE.UTF-8"}}, "english"},
      // As every program chooses the language of its messages.
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "it_IT.UTF-8"}}, "italian"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "it_IT.UTF-8"}}, "italian"},
      {{{"LANG", "it_IT.UTF-8"}, {"LC_ALL", "C"}}, "english"},
  };
  for (const Case& c : cases) {
    // The last pair of each case is the one that decides its language, so it names the case in a
    // failure. A case with no pairs would break back().
    SCOPED_TRACE(c.locale.back().first + "=" + c.locale.back().second);
    std::error_code ignored;
    // Without this the first case's settings would survive as an update's do, and each later case
    // would read "italian".
    fs::remove_all(prefix, ignored);
    makeWinePrefix();
    const CommandResult result = install(c.locale);
    ASSERT_EQ(result.status, 0) << result.output;
    const Lines lines = settingLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.language);
  }
}

TEST_F(WineInstall, LaunchersStartEachProgramInItsPrefixFromAnyFolder) {
  // A prefix whose path a shell would take apart unless quoted.
  prefix = root + "/Wine's prefix $HOME";
  makeWinePrefix();
  ASSERT_EQ(install().status, 0);

  const RunResult tracker = launch("veltrane");
  ASSERT_FALSE(tracker.screens.empty()) << tracker.output;
  EXPECT_EQ(tracker.screens.front().program, "VELTRANE");
  EXPECT_TRUE(tracker.shows("C:\\VELTRANE\\SAVE")) << tracker.output;
  EXPECT_TRUE(tracker.shows(catalogueLine("english", 5))) << "the no-register dialogue of a new store";

  const RunResult remover = launch("ripulo18");
  ASSERT_FALSE(remover.screens.empty()) << remover.output;
  EXPECT_FALSE(contains(remover.output, "Waiting for Wine")) << "no Wine server runs for the prefix";
  EXPECT_EQ(remover.screens.front().program, "Ripulo18");
  EXPECT_TRUE(remover.shows(catalogueLine("english", 36))) << remover.output;

  // The arguments go through: the destination TIDY! was given.
  const RunResult consolidator = launch("tidy", {"C:\\NOWHERE"});
  ASSERT_FALSE(consolidator.screens.empty()) << consolidator.output;
  EXPECT_EQ(consolidator.screens.front().program, "TIDY!");
  EXPECT_TRUE(consolidator.shows("C:\\NOWHERE")) << consolidator.output;
  EXPECT_EQ(tracker.exitStatus, statusNotDone) << "the input ran out at its dialogue";
  EXPECT_EQ(remover.exitStatus, statusNotDone);
  EXPECT_EQ(consolidator.exitStatus, statusError) << "no destination: nothing could be copied";

  // Taken away, the suite is missed by name.
  fs::remove(prefix + "/drive_c/VELTRANE/VELTRANE");
  const RunResult gone = launch("veltrane");
  EXPECT_EQ(gone.exitStatus, 1);
  EXPECT_TRUE(contains(gone.output, "no longer installed")) << gone.output;
}

// A program that reads or writes the registry files starts only once the
// prefix's Wine server has ended: the launcher waits, saying so, and Ctrl-C
// gives up without starting it. TIDY! reads no registry file.
TEST_F(WineInstall, LaunchersWaitForThePrefixsWineServer) {
  if (wineTools().wineserver.empty()) GTEST_SKIP() << "no wineserver here: " << wineTools().missing;
  makeWinePrefix();
  ASSERT_EQ(install().status, 0);
  struct Case {
    const char* launcher;
    const char* program;
    const char* then;  ///< once the launcher waits: int (Ctrl-C), end (the server ends), none
    bool waits;
    int status;
  };
  const std::vector<Case> cases = {
      {"ripulo18", "Ripulo18", "int", true, 130},
      {"veltrane", "VELTRANE", "int", true, 130},
      {"ripulo18", "Ripulo18", "end", true, statusNotDone},
      {"veltrane", "VELTRANE", "end", true, statusNotDone},
      {"tidy", "TIDY!", "none", false, statusError},
  };
  // A Wine server for the prefix that stays until it is ended; the launcher
  // in a process group of its own, so that a Ctrl-C reaches all of it.
  const char* script = R"(set -m
"$SERVER" -p >/dev/null 2>&1 </dev/null
echo "<Esc>" | "$LAUNCHER" >"$OUT" 2>&1 &
pid=$!
for i in $(seq 600); do grep -q -e 'Waiting for Wine' -e '^=== ' "$OUT" && break; sleep 0.1; done
case $THEN in
  int) kill -INT -$pid ;;
  end) "$SERVER" -k ;;
esac
wait $pid
echo "status $?"
"$SERVER" -k >/dev/null 2>&1
exit 0
)";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.launcher) + ", then " + c.then);
    Command command;
    command.argv = {"bash", "-c", script};
    command.environment = {{"SERVER", wineTools().wineserver}, {"LAUNCHER", bin + "/" + c.launcher},
                           {"OUT", root + "/launched"}, {"THEN", c.then}, {"WINEPREFIX", prefix}};
    command.unset = {"LINES", "COLUMNS", "COMSPEC"};
    const CommandResult ran = runCommand(command);
    const std::string launched = hostBytes(root + "/launched");
    EXPECT_TRUE(ran.output.ends_with("status " + std::to_string(c.status) + "\n")) << ran.output << launched;
    EXPECT_EQ(contains(launched, "Waiting for Wine to finish in " + prefix + "... (Ctrl-C gives up)\n"), c.waits)
        << launched;
    const bool started = contains(launched, std::string("=== ") + c.program);
    EXPECT_EQ(started, std::string(c.then) != "int") << launched;
    if (std::string(c.then) == "int") {
      EXPECT_TRUE(contains(launched, std::string(c.launcher) + ": gave up waiting for Wine")) << launched;
    }
  }
}

TEST_F(WineInstall, AnUpdateKeepsTheSettingsTheSavingsAndDriveA) {
  makeWinePrefix();
  ASSERT_EQ(install().status, 0);
  const std::string made = hostBytes(programDir() + "/UNINSTAL.INI");
  // The user's own: settings edited, a store, a file removed to A:, and
  // programs that an older build installed.
  const std::string settings = made + "; edited by hand\r\n";
  writeHost(programDir() + "/UNINSTAL.INI", settings);
  writeHost(programDir() + "/SAVE/NOMEINST.DAT", "1 My App\r\n");
  writeHost(programDir() + "/SAVE/WINDIR.003", "MYAPP.HLP\r\n");
  writeHost(prefix + "/drive_a/MYAPP.HLP", "removed");
  writeHost(programDir() + "/VELTRANE", "an older VELTRANE");
  fs::remove(programDir() + "/english.MES");

  const CommandResult again = install({{"LANG", "it_IT.UTF-8"}});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(hostBytes(programDir() + "/UNINSTAL.INI"), settings);
  EXPECT_EQ(hostBytes(programDir() + "/SAVE/NOMEINST.DAT"), "1 My App\r\n");
  EXPECT_EQ(hostBytes(programDir() + "/SAVE/WINDIR.003"), "MYAPP.HLP\r\n");
  EXPECT_EQ(fs::read_symlink(prefix + "/dosdevices/a:"), "../drive_a");
  EXPECT_EQ(hostBytes(prefix + "/drive_a/MYAPP.HLP"), "removed");
  EXPECT_EQ(hostBytes(programDir() + "/VELTRANE"), hostBytes(installedDir() + "/VELTRANE"));
  EXPECT_EQ(hostBytes(programDir() + "/english.MES"), hostBytes(installedDir() + "/english.MES"));
  EXPECT_TRUE(contains(again.output, "kept")) << again.output;
  // The settings this install makes wait beside them, and the install says
  // what they watch and how to take them.
  std::string proposed = made;
  proposed.replace(proposed.find("\r\nenglish\r\n"), 11, "\r\nitalian\r\n");
  EXPECT_EQ(hostBytes(programDir() + "/UNINSTAL.NEW"), proposed);
  EXPECT_TRUE(contains(again.output, "C:\\VELTRANE\\UNINSTAL.NEW")) << again.output;
  EXPECT_TRUE(contains(again.output, "copy that file over UNINSTAL.INI")) << again.output;
  EXPECT_TRUE(contains(again.output, "UNINSTAL.NEW watches: C:\\windows\n")) << again.output;
  Lines leftovers;
  for (const fs::directory_entry& entry : fs::directory_iterator(programDir()))
    if (entry.path().filename().string().starts_with(".")) leftovers.push_back(entry.path().filename().string());
  EXPECT_EQ(leftovers, Lines{}) << "no scratch file stays behind";

  // Settings that keep their savings elsewhere get no new C:\VELTRANE\SAVE.
  fs::remove_all(programDir() + "/SAVE");
  ASSERT_EQ(install().status, 0);
  EXPECT_FALSE(fs::exists(programDir() + "/SAVE"));

  // Settings as this install makes them need no other.
  writeHost(programDir() + "/UNINSTAL.INI", made);
  const CommandResult same = install();
  ASSERT_EQ(same.status, 0) << same.output;
  EXPECT_EQ(hostBytes(programDir() + "/UNINSTAL.INI"), made);
  EXPECT_FALSE(fs::exists(programDir() + "/UNINSTAL.NEW")) << "nor the one an earlier update left";
  EXPECT_FALSE(contains(same.output, "UNINSTAL.NEW")) << same.output;
}

TEST_F(WineInstall, ADriveAOfThePrefixsOwnIsKept) {
  makeWinePrefix();
  fs::create_directories(root + "/floppy");
  // An absolute target outside the prefix, unlike the tool's own relative ../drive_a, shows
  // whether the link was touched.
  fs::create_directory_symlink(root + "/floppy", prefix + "/dosdevices/a:");
  const CommandResult result = install();
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(fs::read_symlink(prefix + "/dosdevices/a:"), root + "/floppy");
  EXPECT_FALSE(fs::exists(prefix + "/drive_a"));
  EXPECT_TRUE(contains(result.output, root + "/floppy")) << result.output;
}

TEST_F(WineInstall, AFileOfTheUserInTheLauncherFolderStays) {
  makeWinePrefix();
  writeHost(bin + "/tidy", "#!/bin/sh\necho the HTML tidy of the user\n");
  // One launcher that cannot be written does not fail the install: the status stays 0, the output
  // names the file, and the other two launchers are still made.
  const CommandResult result = install();
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(hostBytes(bin + "/tidy"), "#!/bin/sh\necho the HTML tidy of the user\n");
  EXPECT_TRUE(contains(result.output, "not replaced: " + bin + "/tidy")) << result.output;
  EXPECT_TRUE(fs::exists(bin + "/veltrane"));
  EXPECT_TRUE(fs::exists(bin + "/ripulo18"));
}

TEST_F(WineInstall, AFolderThatIsNotAWinePrefixIsRefused) {
  struct Case {
    const char* what;
    void (*make)(const std::string& prefix);
    const char* reason;
  };
  // Each case gets one check further than the one before, from a missing folder to a prefix that
  // lacks just its system folder, so each reason is reached in turn.
  const std::vector<Case> cases = {
      {"no such folder", [](const std::string&) {}, "there is no such folder"},
      {"a file", [](const std::string& p) { std::ofstream(p) << "not a folder"; }, "it is not a folder"},
      {"an empty folder", [](const std::string& p) { fs::create_directories(p); }, "it has no folder dosdevices"},
      {"no drive c:", [](const std::string& p) { fs::create_directories(p + "/dosdevices"); },
       "dosdevices has no drive c:"},
      {"a drive c: leading nowhere",
       [](const std::string& p) {
         makePrefixAt(p, {});
         // remove works here because drive_c was made with no folders in it; the c: link stays
         // behind and points at nothing.
         fs::remove(p + "/drive_c");
       },
       "its drive c: leads to no folder"},
      {"no Windows folder", [](const std::string& p) { makePrefixAt(p, {"users"}); }, "has no Windows folder"},
      {"no system folder", [](const std::string& p) { makePrefixAt(p, {"windows"}); },
       "has no system32 or system folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(prefix, ignored);
    c.make(prefix);
    const CommandResult result = install();
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.output, prefix + " is not a Wine prefix:")) << result.output;
    EXPECT_TRUE(contains(result.output, c.reason)) << result.output;
    EXPECT_TRUE(contains(result.output, "wineboot -i")) << "how to make one";
    EXPECT_TRUE(contains(result.output, "Nothing was installed.")) << result.output;
    EXPECT_FALSE(fs::exists(prefix + "/drive_c/VELTRANE"));
    // symlink_status looks at the link itself. A plain exists would follow it, and an a: link with
    // no folder behind it would pass as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(prefix + "/dosdevices/a:")));
    // bin is not cleared between cases, so once a refusal has wrongly created it, the cases after
    // it fail here too.
    EXPECT_FALSE(fs::exists(bin));
  }
}

}  // namespace
}  // namespace e2e
