// The put-back of a removal killed at every file step: Ripulo18 killed at
// each rename, unlink, write, openat, fsync and close from its first read of
// a marked copy to its end leaves every configuration file the installation
// changed as it was or wholly put back, never cut; its record on A: missing
// or whole; every file in place or whole on A:; and the next start finishes
// the removal, with the files put back as a removal that was never killed
// puts them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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

const std::vector<PutBackCase> putBackCases = {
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

const std::string registerText = "4 My App\r\n";

/// The files the removal moves, by source, and their names on A:.
const std::vector<std::pair<std::string, std::string>> movedFiles = {
    {"C:\\WINDOWS\\MYAPP.HLP", "MYAPP.HLP"}, {"C:\\WINDOWS\\SYSTEM\\MYAPP.DLL", "MYAPP.DLL"}};

Settings puttingBack() {
  Settings settings;
  settings.putBack = true;
  return settings;
}

/// One installation of two added files whose removal puts WIN.INI and
/// SYSTEM.INI back.
struct PutBackPc : Pc {
  std::map<std::string, std::string> content;

  PutBackPc() : Pc(puttingBack()) {
    record(*this, {4, "My App", {"MYAPP.HLP"}, {"MYAPP.DLL"}, {}});
    for (const PutBackCase& c : putBackCases) {
      write(saved(c.oldCopy), c.before);
      write(saved(c.markedCopy), c.marked);
      write(c.path, c.atRemoval);
    }
    for (const auto& [source, name] : movedFiles) content[name] = read(source);
  }
};

/// The records a whole removal leaves on A:, by name.
std::map<std::string, std::string> recordsOnA() {
  return {{"WIN.004.TXT", dosText({"Ripulo18: put back C:\\WINDOWS\\WIN.INI from WIN.004 and WIN.006",
                                   "old text back: [windows] load=", "taken out: [MyApp] Path=C:\\MYAPP",
                                   "left as it is, changed since: [MyApp] Mine=1"})},
          {"SYSTEM.004.TXT", dosText({"Ripulo18: put back C:\\WINDOWS\\SYSTEM.INI from SYSTEM.004 and SYSTEM.006",
                                      "old text back: [boot] shell=progman.exe",
                                      "taken out: [386Enh] device=myapp.386"})}};
}

/// What any moment may leave: each configuration file as it was at the
/// removal or put back, whole; its copies in the store or whole on A:; a
/// record missing or whole; every moved file in place or whole on A:.
void expectNothingCut(const PutBackPc& pc) {
  const auto records = recordsOnA();
  for (const PutBackCase& c : putBackCases) {
    const std::string now = pc.read(c.path);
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
  for (const PutBackCase& c : putBackCases) EXPECT_EQ(pc.read(c.path), c.putBack) << c.path << "\n" << run.output;
  Lines onA;
  for (const auto& [name, text] : recordsOnA()) {
    EXPECT_EQ(pc.read("A:\\" + name), text) << name;
    onA.push_back(name);
  }
  for (const PutBackCase& c : putBackCases) {
    onA.push_back(c.oldCopy);
    onA.push_back(c.markedCopy);
  }
  for (const auto& [source, name] : movedFiles) onA.push_back(name);
  std::sort(onA.begin(), onA.end());
  EXPECT_EQ(pc.names("A:\\"), onA) << "no scratch copy stays";
  for (const std::string& name : pc.names("C:\\WINDOWS")) EXPECT_FALSE(name.ends_with(".~PARTIAL")) << name;
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << run.output;
  EXPECT_FALSE(run.shows(line(errorLabel))) << "no error on the way: " << run.output;
}

/// The keys of the removal: the choice, the delete letter, yes to the saved
/// copies, yes, a key to go on, a key after the names of what is left as it
/// is (at the final prompt, where no put-back asks, it is passed over) and quit.
std::string removalKeys() { return chooseKeys() + removeKeys() + "<Enter>" + quit(); }

TEST(RemoverPutBack, AWholeRemovalPutsBothFilesBack) {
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
