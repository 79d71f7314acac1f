// The put-back of a removal killed at every file step: Ripulo18 killed at
// each rename, unlink, write, openat, fsync and close from its first read of
// a marked copy to its end leaves every configuration file the installation
// changed (WIN.INI, SYSTEM.INI and the prefix's system.reg) as it was or
// wholly put back, never cut; its record on A: missing or whole; every file
// in place or whole on A:; and the next start finishes the removal, with the
// files put back as a removal that was never killed puts them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/registry_prefix.h"
#include "tests/remover_store.h"
#include "tests/support/contract_support.h"
#include "tests/support/kill_steps.h"

namespace e2e {
namespace {

/// A configuration file of the installation: the file, its copies and its
/// text at each stage.
struct PutBackCase {
  std::string path;
  std::string oldCopy, markedCopy;  ///< their names in the store and on A:
  std::string before, marked, atRemoval, putBack;
};

/// The .ini files' cases.
std::vector<PutBackCase> iniCases() {
  return {
      {"C:\\WINDOWS\\WIN.INI", "WIN.004", "WIN.006", originalWinIni(), markedWinIni(),
       // The user added a line to [MyApp] since: it stays, and so does [MyApp].
       dosText({"[windows]", "load=myapp.exe", "run=", "Beep=yes", "", "[Desktop]", "Wallpaper=(None)",
                "TileWallpaper=0", "", "[MyApp]", "Path=C:\\MYAPP", "Mine=1"}),
       dosText({"[windows]", "load=", "run=", "Beep=yes", "", "[Desktop]", "Wallpaper=(None)", "TileWallpaper=0", "",
                "[MyApp]", "Mine=1"})},
      {"C:\\WINDOWS\\SYSTEM.INI", "SYSTEM.004", "SYSTEM.006",
       dosText({"[boot]", "shell=progman.exe", "", "[386Enh]", "device=*vpicd"}),
       dosText({"[boot]", "!shell=myshell.exe", "", "[386Enh]", "device=*vpicd", "!device=myapp.386"}),
       dosText({"[boot]", "shell=myshell.exe", "", "[386Enh]", "device=*vpicd", "device=myapp.386"}),
       dosText({"[boot]", "shell=progman.exe", "", "[386Enh]", "device=*vpicd"})},
  };
}

const std::string uninstallKey = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\AcmeTool]";
const Lines registryHead = {"WINE REGISTRY Version 2", ";; All keys relative to \\\\Machine", "", "#arch=win64", ""};
Lines withHead(const Lines& keys) {
  Lines lines = registryHead;
  lines.insert(lines.end(), keys.begin(), keys.end());
  return lines;
}

/// The prefix's system.reg: a value of many lines changed, a key added; Wine
/// has saved it since with new timestamps.
PutBackCase registryCase(const Pc& pc) {
  return {registryDos(pc), "system.reg.004", "system.reg.006",
          registryText(withHead({"[Software\\\\Wine] 1700000001", "#time=1d9", "\"Version\"=\"win10\"",
                                 "\"Bin\"=hex:01,02,\\", "  03,04", ""})),
          registryText(withHead({"[Software\\\\Wine] 1800000001", "#time=1da", "\"Version\"=\"win10\"",
                                 "!\"Bin\"=hex:05,\\", "!  06", "", "!" + uninstallKey + " 1800000002", "#time=1db",
                                 "!\"DisplayName\"=\"Acme Tool\"", ""})),
          registryText(withHead({"[Software\\\\Wine] 1900000001", "#time=1dc", "\"Version\"=\"win10\"",
                                 "\"Bin\"=hex:05,\\", "  06", "", uninstallKey + " 1900000002", "#time=1dd",
                                 "\"DisplayName\"=\"Acme Tool\"", ""})),
          registryText(withHead({"[Software\\\\Wine] 1900000001", "#time=1dc", "\"Version\"=\"win10\"",
                                 "\"Bin\"=hex:01,02,\\", "  03,04", ""}))};
}

const std::string registerText = "4 My App\r\n";

/// The files the removal moves, by source, and their names on A:.
const std::vector<std::pair<std::string, std::string>> movedFiles = {
    {"C:\\WINDOWS\\MYAPP.HLP", "MYAPP.HLP"}, {"C:\\WINDOWS\\SYSTEM\\MYAPP.DLL", "MYAPP.DLL"}};

/// One installation of two added files whose removal puts WIN.INI,
/// SYSTEM.INI and the prefix's system.reg back.
struct PutBackPc : Pc {
  std::map<std::string, std::string> content;
  std::vector<PutBackCase> cases = iniCases();

  PutBackPc() {
    cases.push_back(registryCase(*this));
    Settings settings;
    settings.putBack = true;
    settings.iniNames = {"WIN", "SYSTEM", registryDos(*this)};
    writeSettings(settings);
    record(*this, {4, "My App", {"MYAPP.HLP"}, {"MYAPP.DLL"}, {}});
    for (const PutBackCase& c : cases) {
      write(saved(c.oldCopy), c.before);
      write(saved(c.markedCopy), c.marked);
      writeFile(c, c.atRemoval);
    }
    for (const auto& [source, name] : movedFiles) content[name] = read(source);
  }

  /// The configuration file's bytes, wherever it is.
  std::string file(const PutBackCase& c) const {
    return c.path.starts_with("Z:") ? hostBytes(registryHost(*this)) : read(c.path);
  }
  void writeFile(const PutBackCase& c, const std::string& bytes) const {
    if (c.path.starts_with("Z:"))
      std::ofstream(registryHost(*this), std::ios::binary) << bytes;
    else
      write(c.path, bytes);
  }
};

/// The records a whole removal leaves on A:, by name.
std::map<std::string, std::string> recordsOnA(const Pc& pc) {
  return {{"WIN.004.TXT", dosText({"Ripulo18: put back C:\\WINDOWS\\WIN.ini from WIN.004 and WIN.006",
                                   "old text back: [windows] load=", "taken out: [MyApp] Path=C:\\MYAPP",
                                   "left as it is, changed since: [MyApp] Mine=1"})},
          {"SYSTEM.004.TXT", dosText({"Ripulo18: put back C:\\WINDOWS\\SYSTEM.ini from SYSTEM.004 and SYSTEM.006",
                                      "old text back: [boot] shell=progman.exe",
                                      "taken out: [386Enh] device=myapp.386"})},
          {"system.reg.004.TXT",
           dosText({"Ripulo18: put back " + registryDos(pc) + " from system.reg.004 and system.reg.006",
                    "old text back: [Software\\\\Wine] \"Bin\"=hex:01,02,\\",
                    "taken out: [Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\AcmeTool] "
                    "\"DisplayName\"=\"Acme Tool\"",
                    "section taken out: " + uninstallKey + " 1800000002"})}};
}

/// What any moment may leave: each configuration file as it was at the
/// removal or put back, whole; its copies in the store or whole on A:; a
/// record missing or whole; every moved file in place or whole on A:.
void expectNothingCut(const PutBackPc& pc) {
  const auto records = recordsOnA(pc);
  for (const PutBackCase& c : pc.cases) {
    const std::string now = pc.file(c);
    EXPECT_TRUE(now == c.atRemoval || now == c.putBack) << c.path << " is cut: " << now;
    for (const auto& [copy, text] : {std::pair{c.oldCopy, c.before}, std::pair{c.markedCopy, c.marked}}) {
      EXPECT_TRUE(pc.exists(saved(copy)) || pc.exists("A:\\" + copy)) << copy << " is lost";
      if (pc.exists("A:\\" + copy)) {
        EXPECT_EQ(pc.read("A:\\" + copy), text) << copy << " on A: is cut";
      }
    }
    const std::string record = c.oldCopy + ".TXT";
    if (pc.exists("A:\\" + record)) {
      EXPECT_EQ(pc.read("A:\\" + record), records.at(record)) << record << " is cut";
    }
  }
  for (const auto& [source, name] : movedFiles) {
    EXPECT_TRUE(pc.exists(source) || pc.exists("A:\\" + name)) << name << " is lost";
    if (pc.exists("A:\\" + name)) {
      EXPECT_EQ(pc.read("A:\\" + name), pc.content.at(name)) << name << " on A: is cut";
    }
  }
}

/// What a whole removal leaves.
void expectPutBackAndRemoved(const PutBackPc& pc, const RunResult& run) {
  for (const PutBackCase& c : pc.cases) EXPECT_EQ(pc.file(c), c.putBack) << c.path << "\n" << run.output;
  Lines onA;
  for (const auto& [name, text] : recordsOnA(pc)) {
    EXPECT_EQ(pc.read("A:\\" + name), text) << name;
    onA.push_back(name);
  }
  for (const PutBackCase& c : pc.cases) {
    onA.push_back(c.oldCopy);
    onA.push_back(c.markedCopy);
  }
  for (const auto& [source, name] : movedFiles) onA.push_back(name);
  std::sort(onA.begin(), onA.end());
  EXPECT_EQ(pc.names("A:\\"), onA) << "no scratch copy stays";
  for (const std::string& name : pc.names("C:\\WINDOWS")) EXPECT_FALSE(name.ends_with(".~PARTIAL")) << name;
  for (const auto& entry : std::filesystem::directory_iterator(pc.root + "/prefix"))
    EXPECT_FALSE(entry.path().string().ends_with(".~PARTIAL")) << entry.path();
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << run.output;
  EXPECT_FALSE(run.shows(line(errorLabel))) << "no error on the way: " << run.output;
}

/// The keys of the removal: the choice, the delete letter, yes to the saved
/// copies, yes, a key to go on, a key after the names of what is left as it
/// is (at the final prompt, where no put-back asks, it is passed over) and quit.
std::string removalKeys() { return chooseKeys() + removeKeys() + "<Enter>" + quit(); }

TEST(RemoverPutBack, AWholeRemovalPutsTheThreeFilesBack) {
  PutBackPc pc;
  RunResult run = pc.run("Ripulo18", removalKeys());
  expectPutBackAndRemoved(pc, run);
}

class RemoverPutBackKills : public ::testing::TestWithParam<CallKind> {};

TEST_P(RemoverPutBackKills, AKillAtAnyCallCutsNoFileAndTheNextStartFinishes) {
  if (!straceTraces()) GTEST_SKIP() << "no strace here, or it may not trace";
  Work work;
  work.program = "Ripulo18";
  work.keys = removalKeys();
  // The put-back starts with its first read of a marked copy.
  work.markerCalls = "openat";
  work.begins = [](const std::string& call) { return call.find("/WIN.006\"") != std::string::npos; };
  const int kills = killAtEveryStep<PutBackPc>(work, {GetParam()}, [](PutBackPc& pc, const Kill&) {
    expectNothingCut(pc);
    const bool recorded = pc.read(saved("NOMEINST.DAT")) == registerText;
    RunResult next = pc.run("Ripulo18", recorded ? removalKeys() : std::string("<Enter>"));
    expectPutBackAndRemoved(pc, next);
  });
  EXPECT_GT(kills, 0) << "the count found the removal's calls";
}

INSTANTIATE_TEST_SUITE_P(EveryFileStep, RemoverPutBackKills, ::testing::ValuesIn(fileStepKinds),
                         [](const ::testing::TestParamInfo<CallKind>& kind) { return std::string(kind.param.name); });

}  // namespace
}  // namespace e2e
