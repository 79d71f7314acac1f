// The configuration files put back by a removal, end to end: with
// [Ripristina] si the remover undoes what the installation changed in WIN.INI
// (the copies from the tracker's own runs), keeps what the user changed
// since and names it, and leaves a record of it on A: beside the copies;
// without the setting WIN.INI stays as the installation left it. A file that
// cannot be put back stops the removal before anything moves. A Wine
// registry file named by its whole path is put back the same way, key by key
// and value by value, unless a Wine server runs for the prefix.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/registry_prefix.h"
#include "tests/remover_store.h"
#include "tests/support/contract_support.h"

namespace e2e {
namespace {

/// The installation recorded by the tracker's two runs: its files, WIN.INI
/// changed ([windows] load=, the new section [MyApp]), WIN.001 and WIN.003.
Pc& installed(Pc& pc) {
  firstRunAndInstallation(pc, "My App");
  pc.run("VELTRANE", "<Enter>");
  EXPECT_EQ(pc.read(saved("WIN.003")), markedWinIni());
  return pc;
}

Settings puttingBack(bool putBack) {
  Settings settings;
  settings.putBack = putBack;
  return settings;
}

/// WIN.INI as the user has it at the removal: the installation's value of
/// [MyApp] edited, and a line added to [windows].
const std::string editedSince = dosText({"[windows]", "load=myapp.exe", "run=", "Beep=yes", "Mine=1", "",
                                         "[Desktop]", "Wallpaper=(None)", "TileWallpaper=0", "", "[MyApp]",
                                         "Path=D:\\MYAPP"});

TEST(RemoverConfigRestore, WinIniPutBackWithTheUsersChangesSinceKeptAndNamed) {
  Pc pc(puttingBack(true));
  installed(pc);
  pc.write("C:\\WINDOWS\\WIN.INI", editedSince);
  // The key after the names of what stays as it is.
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + "<Enter>" + quit());

  EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"),
            dosText({"[windows]", "load=", "run=", "Beep=yes", "Mine=1", "", "[Desktop]", "Wallpaper=(None)",
                     "TileWallpaper=0", "", "[MyApp]", "Path=D:\\MYAPP"}))
      << result.output;
  const int question = result.screenShowing(line(removalQuestion));
  ASSERT_GE(question, 0) << result.output;
  EXPECT_TRUE(result.screens[question].shows("First the configuration files are put back:"));
  EXPECT_TRUE(result.screens[question].shows("C:\\WINDOWS\\WIN.ini"));
  const int named = result.screenShowing("left as it is, changed since:");
  ASSERT_GE(named, 0) << result.output;
  EXPECT_TRUE(result.screens[named].shows("[MyApp] Path=D:\\MYAPP")) << result.screens[named].text();
  EXPECT_TRUE(result.screens[named].shows("[windows] Mine=1")) << result.screens[named].text();
  EXPECT_TRUE(result.screens[named].shows("Put back: C:\\WINDOWS\\WIN.ini"));

  // The copies on A: as before, and the record beside them.
  EXPECT_EQ(pc.read("A:\\WIN.001"), originalWinIni());
  EXPECT_EQ(pc.read("A:\\WIN.003"), markedWinIni());
  EXPECT_EQ(pc.read("A:\\WIN.001.TXT"),
            dosText({"Ripulo18: put back C:\\WINDOWS\\WIN.ini from WIN.001 and WIN.003",
                     "old text back: [windows] load=", "left as it is, changed since: [MyApp] Path=D:\\MYAPP",
                     "left as it is, changed since: [windows] Mine=1"}));
  EXPECT_EQ(pc.names(saveDir), Lines{}) << "the installation has left the store";
  for (const std::string& name : pc.names("C:\\WINDOWS")) EXPECT_FALSE(name.ends_with(".~PARTIAL")) << name;
}

TEST(RemoverConfigRestore, WithoutTheSettingWinIniStaysAsTheInstallationLeftIt) {
  for (const bool putBack : {false, true}) {
    SCOPED_TRACE(putBack);
    Pc pc(puttingBack(putBack));
    installed(pc);
    RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());
    EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"), putBack ? originalWinIni() : installedWinIni()) << result.output;
    EXPECT_EQ(pc.exists("A:\\WIN.001.TXT"), putBack);
    EXPECT_EQ(result.shows("First the configuration files are put back:"), putBack);
    // Only a removal that leaves the copying back to the user asks for it.
    EXPECT_EQ(result.shows("copy them back by hand"), !putBack);
    EXPECT_EQ(result.shows("record of what is put back"), putBack);
    EXPECT_FALSE(result.shows("left as it is")) << "nothing changed since";
    EXPECT_EQ(pc.read("A:\\WIN.001"), originalWinIni());
    EXPECT_EQ(pc.read("A:\\WIN.003"), markedWinIni());
    EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
  }
}

TEST(RemoverConfigRestore, AReadOnlyWinIniStopsTheRemovalBeforeAnyMove) {
  Pc pc(puttingBack(true));
  installed(pc);
  pc.setReadOnly("C:\\WINDOWS\\WIN.INI");
  const std::string store = pc.read(saved("NOMEINST.DAT"));
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());

  EXPECT_TRUE(result.shows("Not put back: C:\\WINDOWS\\WIN.ini")) << result.output;
  EXPECT_TRUE(result.shows("The file is read-only."));
  EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"), installedWinIni());
  EXPECT_EQ(pc.names("A:\\"), Lines{}) << "nothing moved, no record";
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), store) << "the installation stays recorded";
  for (const std::string& name : addedToWindows) EXPECT_TRUE(pc.exists("C:\\WINDOWS\\" + name)) << name;
}

TEST(RemoverConfigRestore, AWinIniThatDoesNotFitStopsTheRemovalWithTheFileAsItWas) {
  // A WIN.INI larger than a process may write: its put-back is a short write.
  Lines big;
  for (int k = 0; k < 800; ++k) big.push_back("Font" + std::to_string(k) + "=" + std::string(40, 'f'));
  big.insert(big.begin(), "[Fonts]");
  big.push_back("");
  const std::string fonts = dosText(big);
  Pc pc(puttingBack(true));
  record(pc, {1, "My App", {"MYAPP.HLP"}, {}, {}});
  pc.write(saved("WIN.001"), fonts + originalWinIni());
  pc.write(saved("WIN.003"), fonts + markedWinIni());
  pc.write("C:\\WINDOWS\\WIN.INI", fonts + installedWinIni());
  Launch launch;
  launch.executable = "/bin/sh";
  launch.workingDir = pc.host("C:\\VELTRANE");
  // 40 blocks are 20 or 40 KiB, as the shell counts them: less than WIN.INI.
  launch.arguments = {"-c", "ulimit -f 40 && exec \"$0\"", pc.host("C:\\VELTRANE\\Ripulo18")};
  RunResult result = runLaunch(pc, launch, chooseKeys() + removeKeys() + quit());

  EXPECT_TRUE(result.shows("Not put back: C:\\WINDOWS\\WIN.ini")) << result.output;
  EXPECT_TRUE(result.shows(errorTextOf(101))) << result.output;
  EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"), fonts + installedWinIni());
  EXPECT_EQ(pc.names("C:\\WINDOWS"), (Lines{"MYAPP.HLP", "NOTEPAD.EXE", "SYSTEM", "SYSTEM.INI", "WIN.COM", "WIN.INI"}))
      << "no scratch file stays";
  EXPECT_EQ(pc.names("A:\\"), Lines{});
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 My App\r\n");
}

/// A small system.reg of the prefix: the installer's tool before it came.
const Lines registryHead = {"WINE REGISTRY Version 2", ";; All keys relative to \\\\Machine", "", "#arch=win64", ""};
const std::string uninstallKey = "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\AcmeTool";

std::string registryWith(const Lines& keys) {
  Lines lines = registryHead;
  lines.insert(lines.end(), keys.begin(), keys.end());
  return registryText(lines);
}

const std::string registryBefore =
    registryWith({"[Software\\\\Wine] 1700000001", "#time=1d9c0a1b2c3d4e6", "\"Version\"=\"win10\"",
                  "\"Bin\"=hex:01,02,\\", "  03,04", ""});

/// A PC whose tracker recorded an installation that changed the prefix's
/// system.reg: a value changed, a key added (its uninstall entry); Wine has
/// saved it since with new timestamps, the key as `uninstallValues` say.
void installedIntoRegistry(Pc& pc, const Lines& uninstallValues) {
  Settings settings = puttingBack(true);
  settings.iniNames = {"WIN", registryDos(pc)};
  pc.writeSettings(settings);
  std::ofstream(registryHost(pc), std::ios::binary) << registryBefore;
  pc.run("VELTRANE", firstRunKeys("Acme Tool"));
  playInstaller(pc);
  saveAsWine(pc, registryWith({"[Software\\\\Wine] 1800000001", "#time=1dafffffffffff1", "\"Version\"=\"win10\"",
                               "\"Bin\"=hex:05,\\", "  06", "", "[" + uninstallKey + "] 1800000002",
                               "#time=1dafffffffffff2", "\"DisplayName\"=\"Acme Tool\"", ""}));
  pc.run("VELTRANE", "<Enter>");
  ASSERT_TRUE(pc.exists(saved("system.reg.003")));
  Lines later = {"[Software\\\\Wine] 1900000001", "#time=1db0000000000001", "\"Version\"=\"win10\"",
                 "\"Bin\"=hex:05,\\", "  06", "", "[" + uninstallKey + "] 1900000002", "#time=1db0000000000002"};
  later.insert(later.end(), uninstallValues.begin(), uninstallValues.end());
  later.push_back("");
  saveAsWine(pc, registryWith(later));
}

TEST(RemoverConfigRestore, ARegistryFileIsPutBackKeyByKey) {
  struct Case {
    const char* what;
    Lines uninstallValues;  ///< the uninstall key's values at the removal
    std::string putBack;
    const char* named;  ///< "" for none
  } cases[] = {
      {"as the installer left it: its key goes, the old value comes back", {"\"DisplayName\"=\"Acme Tool\""},
       registryWith({"[Software\\\\Wine] 1900000001", "#time=1db0000000000001", "\"Version\"=\"win10\"",
                     "\"Bin\"=hex:01,02,\\", "  03,04", ""}),
       ""},
      {"a value added since to its key: the key stays with it",
       {"\"DisplayName\"=\"Acme Tool\"", "\"Mine\"=dword:00000001"},
       registryWith({"[Software\\\\Wine] 1900000001", "#time=1db0000000000001", "\"Version\"=\"win10\"",
                     "\"Bin\"=hex:01,02,\\", "  03,04", "", "[" + uninstallKey + "] 1900000002",
                     "#time=1db0000000000002", "\"Mine\"=dword:00000001", ""}),
       "\"Mine\"=dword:00000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    installedIntoRegistry(pc, c.uninstallValues);
    const std::string named = c.named;
    RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + (named.empty() ? "" : "<Enter>") + quit());
    EXPECT_EQ(hostBytes(registryHost(pc)), c.putBack) << result.output;
    EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"), originalWinIni());
    // The names of what is left as it is wait for a key; the record on A:
    // says what was done either way.
    if (!named.empty()) {
      EXPECT_TRUE(result.shows("Put back: " + registryDos(pc).substr(0, 30))) << result.output;
      EXPECT_TRUE(result.shows(named)) << result.output;
    }
    const std::string record = pc.read("A:\\system.reg.001.TXT");
    EXPECT_TRUE(record.starts_with("Ripulo18: put back " + registryDos(pc) + " from system.reg.001 and system.reg.003\r\n"))
        << record;
    EXPECT_NE(record.find("old text back: [Software\\\\Wine] \"Bin\"=hex:01,02,\\\r\n"), std::string::npos) << record;
    EXPECT_TRUE(pc.exists("A:\\system.reg.001"));
    EXPECT_TRUE(pc.exists("A:\\system.reg.003"));
    EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
    for (const auto& entry : std::filesystem::directory_iterator(pc.root + "/prefix"))
      EXPECT_FALSE(entry.path().string().ends_with(".~PARTIAL")) << entry.path();
  }
}

/// A Wine server of the PC's prefix, as far as its lock tells: the prefix's
/// "wineserver" file names the folder of its servers, and this process holds
/// the lock of the prefix's server there.
struct HeldServerLock {
  int fd = -1;
  explicit HeldServerLock(const Pc& pc) {
    const std::string servers = pc.root + "/servers";
    std::ofstream(pc.root + "/prefix/wineserver") << servers << "\n";
    struct stat st {};
    stat((pc.root + "/prefix").c_str(), &st);
    std::ostringstream folder;
    folder << servers << "/server-" << std::hex << st.st_dev << "-" << st.st_ino;
    std::filesystem::create_directories(folder.str());
    fd = open((folder.str() + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, F_SETLK, &lock);
  }
  ~HeldServerLock() { close(fd); }
};

TEST(RemoverConfigRestore, ARegistryFileIsNotPutBackWhileAWineServerRuns) {
  Pc pc;
  installedIntoRegistry(pc, {"\"DisplayName\"=\"Acme Tool\""});
  const std::string now = hostBytes(registryHost(pc));
  const std::string store = pc.read(saved("NOMEINST.DAT"));
  HeldServerLock server(pc);
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());

  EXPECT_TRUE(result.shows("A Wine server runs for this prefix:")) << result.output;
  EXPECT_TRUE(result.shows("its registry cannot be put back now. End the"));
  EXPECT_EQ(hostBytes(registryHost(pc)), now);
  EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"), installedWinIni()) << "no file is put back";
  EXPECT_EQ(pc.names("A:\\"), Lines{});
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), store);
}

}  // namespace
}  // namespace e2e
