// The Windows configuration files across an installation, end to end: a
// changed file keeps its old copy and a marked new one; an unchanged file, and
// one rewritten with the same content, leave nothing; a read-only file is
// never saved; a file the installation created leaves its marked copy alone.
#include <gtest/gtest.h>

#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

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
