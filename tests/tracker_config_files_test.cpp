// The Windows configuration files across an installation, end to end: a
// changed file keeps its old copy and a marked new one; an unchanged file, and
// one rewritten with the same content, leave nothing; a read-only file is
// never saved; a file the installation created leaves its marked copy alone.
// A Wine registry file named by its whole path is kept the same way, its
// marked copy marking keys and values, and the remover takes its copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/remover_store.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"
#include "tests/support/wine_prefix.h"

namespace e2e {
namespace {

struct IniCase {
  const char* name;
  std::vector<std::string> afterFirstRun;   ///< its files in the store after the first run
  std::vector<std::string> afterSecondRun;  ///< and after the second
};

class ConfigFiles : public ::testing::Test {
 protected:
  ConfigFiles() : pc(settings()) {
    pc.write("C:\\WINDOWS\\CONTROL.INI", dosText({"[current]", "color schemes=Windows Default"}));
    pc.write("C:\\WINDOWS\\PROGMAN.INI", dosText({"[Settings]", "Window=60 28 565 388 1"}));
    pc.setReadOnly("C:\\WINDOWS\\PROGMAN.INI");
  }

  static Settings settings() {
    Settings s;
    s.iniNames = {"WIN", "SYSTEM", "CONTROL", "PROGMAN", "MYAPP"};
    return s;
  }

  /// The store's files of one configuration file.
  std::vector<std::string> savedCopies(const std::string& name) const {
    std::vector<std::string> copies;
    for (const std::string& file : pc.names(saveDir))
      if (file.starts_with(name + ".")) copies.push_back(file);
    return copies;
  }

  /// The installation: WIN.INI changed, SYSTEM.INI untouched, CONTROL.INI
  /// rewritten with the same bytes, PROGMAN.INI read-only throughout.
  void install() const {
    playInstaller(pc);
    pc.write("C:\\WINDOWS\\CONTROL.INI", pc.read("C:\\WINDOWS\\CONTROL.INI"));
    pc.touch("C:\\WINDOWS\\CONTROL.INI");
    pc.write("C:\\WINDOWS\\MYAPP.INI", dosText({"[MyApp]", "Path=C:\\MYAPP"}));
  }

  Pc pc;
};

TEST_F(ConfigFiles, EachKindLeavesItsCopies) {
  const std::vector<IniCase> cases = {
      {"WIN", {"WIN.001"}, {"WIN.001", "WIN.003"}},
      {"SYSTEM", {"SYSTEM.001"}, {}},
      {"CONTROL", {"CONTROL.001"}, {}},
      {"PROGMAN", {}, {}},
      // Made by the installation: every line is new, and there is no old copy.
      {"MYAPP", {}, {"MYAPP.003"}},
  };

  RunResult first = pc.run("VELTRANE", firstRunKeys("Config"));
  EXPECT_TRUE(first.shows("Error n. 5 opening file C:\\WINDOWS\\PROGMAN.ini")) << first.output;
  for (const IniCase& c : cases) EXPECT_EQ(savedCopies(c.name), c.afterFirstRun) << c.name;

  install();
  RunResult second = pc.run("VELTRANE", "<Enter>");
  for (const IniCase& c : cases) EXPECT_EQ(savedCopies(c.name), c.afterSecondRun) << c.name;

  EXPECT_EQ(pc.read(saved("WIN.001")), originalWinIni());
  EXPECT_EQ(pc.read(saved("WIN.003")), markedWinIni());
  EXPECT_EQ(pc.read(saved("MYAPP.003")), dosText({"![MyApp]", "!Path=C:\\MYAPP"}));
  EXPECT_FALSE(second.shows("non presente")) << second.output;
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Config\r\n");
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(ConfigFileSettings, AFileNamesCountBeyondTheSectionIsReported) {
  // One name more than the section holds takes the comment after it as a
  // list name; seven more reach the end of the file.
  for (const char* count : {"Ini files: 3", "Ini files: 9"}) {
    SCOPED_TRACE(count);
    Pc pc;
    std::string text = configText(Settings());
    const std::string counts = "Ini files: 2";
    text.replace(text.find(counts), counts.size(), count);
    pc.write("C:\\VELTRANE\\UNINSTAL.INI", text);

    RunResult run = pc.run("VELTRANE", firstRunKeys("Beyond"));

    int report = run.screenShowing("Errore nel file UNINSTAL.INI:");
    ASSERT_GE(report, 0) << run.output;
    EXPECT_TRUE(run.screens[report].shows("Sezione [NomiFile] non valida."));
    EXPECT_FALSE(run.shows("not found")) << "no name read past the section";
    EXPECT_FALSE(run.shows(line(58))) << "no run phase";
    EXPECT_EQ(pc.names(saveDir), Lines{});
    EXPECT_EQ(pc.read("C:\\VELTRANE\\UNINSTAL.INI"), text);
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

/// Lines joined with LF ends, as Wine writes its registry files.
std::string wineText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const std::string longValue = "\"" + std::string(300, 'v') + "\"";
/// The prefix's system.reg before the installation.
const std::string registryBefore =
    wineText({"WINE REGISTRY Version 2", ";; All keys relative to \\\\Machine", "", "#arch=win64", "",
              "[Software\\\\Acme] 1700000000", "#time=1d9c0a1b2c3d4e5", "\"Path\"=\"C:\\\\Acme\"",
              "\"Long\"=" + longValue, "", "[Software\\\\Wine] 1700000001", "#time=1d9c0a1b2c3d4e6",
              "\"Version\"=\"win10\"", ""});

std::string registryHost(const Pc& pc) { return pc.root + "/prefix/system.reg"; }

/// Writes the prefix's system.reg and names it in [NomiFile] by its whole path
/// through drive Z: (the host's root), beside WIN.
void configureRegistryFile(const Pc& pc) {
  std::string path = "Z:" + registryHost(pc);
  for (char& c : path)
    if (c == '/') c = '\\';
  Settings s;
  s.iniNames = {"WIN", path};
  pc.writeSettings(s);
  std::ofstream(registryHost(pc), std::ios::binary) << registryBefore;
}

/// Rewrites the file as Wine's server saves the registry: a new file in the
/// prefix folder, renamed over the old one.
void rewriteAsWine(const Pc& pc, const std::string& text) {
  const std::string scratch = pc.root + "/prefix/reg3f2a1b.tmp";
  std::ofstream(scratch, std::ios::binary) << text;
  ASSERT_EQ(std::rename(scratch.c_str(), registryHost(pc).c_str()), 0);
}

TEST(RegistryFile, IsKeptBeforeAndAfterMarkedByKeyAndValueAndRemovedToA) {
  Pc pc;
  configureRegistryFile(pc);
  pc.run("VELTRANE", firstRunKeys("Acme"));
  EXPECT_EQ(pc.read(saved("system.reg.001")), registryBefore);

  playInstaller(pc);
  // New timestamps everywhere, the Wine key moved to the top; the installer's
  // key added, a value changed past its 255th character.
  const std::string changedLong = "\"" + std::string(299, 'v') + "w\"";
  rewriteAsWine(pc, wineText({"WINE REGISTRY Version 2", ";; All keys relative to \\\\Machine", "", "#arch=win64", "",
                          "[Software\\\\Wine] 1800000001", "#time=1dafffffffffff1", "\"Version\"=\"win10\"", "",
                          "[Software\\\\Acme] 1800000000", "#time=1dafffffffffff0", "\"Path\"=\"C:\\\\Acme\"",
                          "\"Long\"=" + changedLong, "",
                          "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\AcmeTool] 1800000002",
                          "#time=1dafffffffffff2", "\"DisplayName\"=\"Acme Tool\"", ""}));
  RunResult second = pc.run("VELTRANE", "<Enter>");

  const std::string marked = wineText(
      {"WINE REGISTRY Version 2", ";; All keys relative to \\\\Machine", "", "#arch=win64", "",
       "[Software\\\\Wine] 1800000001", "#time=1dafffffffffff1", "\"Version\"=\"win10\"", "",
       "[Software\\\\Acme] 1800000000", "#time=1dafffffffffff0", "\"Path\"=\"C:\\\\Acme\"", "!\"Long\"=" + changedLong,
       "", "![Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\AcmeTool] 1800000002",
       "#time=1dafffffffffff2", "!\"DisplayName\"=\"Acme Tool\"", ""});
  EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "SYSDIR.003", "WIN.001", "WIN.003", "WINDIR.003",
                                      "system.reg.001", "system.reg.003"}))
      << second.output;
  EXPECT_EQ(pc.read(saved("system.reg.001")), registryBefore) << "the old file, byte for byte";
  EXPECT_EQ(pc.read(saved("system.reg.003")), marked);
  EXPECT_TRUE(second.shows("system.reg.001 - system.reg.002")) << second.output;

  RunResult removal = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());
  EXPECT_EQ(pc.read("A:\\system.reg.001"), registryBefore) << removal.output;
  EXPECT_EQ(pc.read("A:\\system.reg.003"), marked);
  EXPECT_EQ(pc.read("A:\\WIN.003"), markedWinIni());
  EXPECT_EQ(pc.names(saveDir), Lines{});
}

TEST(RegistryFile, OneThatOnlyGotNewTimestampsOrWasLeftAloneLeavesNothing) {
  struct Case {
    const char* what;
    bool rewritten;
  } cases[] = {{"left alone", false}, {"rewritten with new timestamps", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    configureRegistryFile(pc);
    pc.run("VELTRANE", firstRunKeys("Acme"));
    playInstaller(pc);
    if (c.rewritten) {
      std::string text = registryBefore;
      text.replace(text.find("1700000000"), 10, "1800000000");
      text.replace(text.find("1d9c0a1b2c3d4e5"), 15, "1dafffffffffff0");
      rewriteAsWine(pc, text);
    }
    RunResult second = pc.run("VELTRANE", "<Enter>");
    EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "SYSDIR.003", "WIN.001", "WIN.003", "WINDIR.003"}))
        << second.output;
    EXPECT_EQ(second.shows("system.reg.001 - system.reg.002"), c.rewritten)
        << "compared only when its archive bit came back\n" << second.output;
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

/// A persistent Wine server for a PC's prefix, killed when it goes.
struct WineServer {
  const Pc& pc;
  explicit WineServer(const Pc& forPc) : pc(forPc) {}
  ~WineServer() { stop(); }
  int run(const std::string& option) const {
    // The server's own output goes nowhere: the process that stays would keep
    // the command's output open, and runCommand would wait for its end.
    Command command;
    command.argv = {"sh", "-c", "exec \"$0\" \"$1\" >/dev/null 2>&1", wineTools().wineserver, option};
    command.environment = {{"WINEPREFIX", pc.root + "/prefix"}};
    return runCommand(command).status;
  }
  bool start() const { return run("-p") == 0; }
  void stop() const {
    run("-k");
    run("-w");
  }
};

const char* const refusal = "A Wine server is running for this prefix";

TEST(RegistryFile, VeltraneRefusesToStartWhileAWineServerRunsForThePrefix) {
  if (wineTools().wineserver.empty()) GTEST_SKIP() << "Wine is absent here: no wineserver (apt-get install wine64)";
  Pc pc;
  configureRegistryFile(pc);
  const std::string settings = pc.read("C:\\VELTRANE\\UNINSTAL.INI");
  const Lines programDir = pc.names("C:\\VELTRANE");
  WineServer server(pc);
  ASSERT_TRUE(server.start());

  RunResult refused = pc.run("VELTRANE", firstRunKeys("Acme"));
  EXPECT_TRUE(refused.shows(refusal)) << refused.output;
  EXPECT_TRUE(refused.shows("prefix\\system.reg")) << "the file is named";
  EXPECT_FALSE(refused.shows(line(firstRunPrompt))) << "no run phase";
  EXPECT_EQ(refused.exitStatus, 2) << refused.output;
  EXPECT_EQ(pc.read("C:\\VELTRANE\\UNINSTAL.INI"), settings);
  EXPECT_EQ(pc.names("C:\\VELTRANE"), programDir) << "nothing written";
  EXPECT_EQ(hostBytes(registryHost(pc)), registryBefore);

  // With the server gone, the same start runs; the server has written the
  // registry it held into the file as it ended.
  server.stop();
  RunResult first = pc.run("VELTRANE", firstRunKeys("Acme"));
  EXPECT_FALSE(first.shows(refusal)) << first.output;
  EXPECT_NE(hostBytes(registryHost(pc)), registryBefore);
  EXPECT_EQ(pc.read(saved("system.reg.001")), hostBytes(registryHost(pc)));
}

TEST(RegistryFile, ASecondRunInTheSameProcessRefusesWhileAWineServerRuns) {
  if (wineTools().wineserver.empty()) GTEST_SKIP() << "Wine is absent here: no wineserver (apt-get install wine64)";
  Pc pc;
  configureRegistryFile(pc);
  WineServer server(pc);
  Session session = pc.start("VELTRANE");
  session.type(firstRunKeys("Acme"));
  session.waitFor(line(pressKeyAfterFirst));
  // The installation runs under Wine, whose server is still there when the
  // user comes back.
  playInstaller(pc);
  ASSERT_TRUE(server.start());
  session.type("<Enter>");
  session.waitFor(line(secondRunPrompt));
  session.type("<Enter>");
  RunResult refused = session.finish();
  EXPECT_TRUE(refused.shows(refusal)) << refused.output;
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(pc.names(saveDir), (Lines{"SYSDIR.001", "TEMP.DAT", "WIN.001", "WINDIR.001", "system.reg.001"}))
      << "the first run's files, the second run due";

  server.stop();
  RunResult second = pc.run("VELTRANE", "<Enter>");
  EXPECT_FALSE(second.shows(refusal)) << second.output;
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Acme\r\n");
}

}  // namespace
}  // namespace e2e
