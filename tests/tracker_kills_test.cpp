// VELTRANE killed at every file step of its two runs, one call after the
// other (each rename, unlink, write, openat, fsync, close and link from its first
// call on the PC to its end, counted once under strace): whatever the moment, UNINSTAL.INI is the old file or the
// new, the register holds its old line and at most the new one, once and
// whole, an installation in the register has its record whole, the watched
// folders are as the installation left them, and the next start goes on. It
// finishes the run that is due, closes one whose record is in already, or
// gives the installation up naming the killed run's own savings files that
// are in its way; with those gone, the start after makes a first run.
#include <gtest/gtest.h>

#include <regex>

#include "tests/consolidator_store.h"
#include "tests/support/installation.h"
#include "tests/support/kill_steps.h"

namespace e2e {
namespace {

/// The register before the work: an earlier installation, whose numbers 1 to
/// 3 make the killed one's 4 to 6.
const std::string olderRegister = "1 Older\r\n";
const std::string recordedRegister = olderRegister + "4 Killed\r\n";

/// The PC of a first run: the earlier installation in the register.
struct FirstRunPc : Pc {
  FirstRunPc() { write(saved("NOMEINST.DAT"), olderRegister); }
};

/// The PC of a second run: the first run made and the installation played.
struct SecondRunPc : FirstRunPc {
  SecondRunPc() { firstRunAndInstallation(*this, "Killed", true); }
};

/// What the watched folders hold: the tracker only reads them.
Files watchedFiles(const Pc& pc) {
  Files files = filesIn(pc, "C:\\WINDOWS");
  for (const auto& [name, bytes] : filesIn(pc, "C:\\WINDOWS\\SYSTEM")) files["SYSTEM\\" + name] = bytes;
  return files;
}

/// The savings store that the work leaves when it is not killed.
template <class ThePc>
Files storeAfterWholeRun(const std::string& keys) {
  ThePc pc;
  pc.run("VELTRANE", keys);
  return filesIn(pc, saveDir);
}

/// The savings files that a clash warning or the list under it names.
Lines namedSavings(const Screen& screen) {
  static const std::regex savingsPath(R"(C:\\VELTRANE\\SAVE\\([A-Z0-9.~$]+))");
  Lines names;
  for (const std::string& row : screen.rows)
    for (std::sregex_iterator it(row.begin(), row.end(), savingsPath), end; it != end; ++it)
      if (std::find(names.begin(), names.end(), (*it)[1].str()) == names.end()) names.push_back((*it)[1].str());
  return names;
}

/// True for a savings file of the killed installation (numbers 4 to 6), its
/// scratch copy, the register's staging file or the pending installation.
bool killedRunsOwn(const std::string& name) {
  static const std::regex own(R"(([A-Z]+\.00[456](\.~[0-9A-F]{8}\.~PARTIAL)?)|NOMEINST\.\$\$\$|TEMP\.DAT)");
  return std::regex_match(name, own);
}

/// UNINSTAL.INI one of its two forms, the register the old one or the old
/// one and the killed installation's line, whole and once, and then its
/// record whole; the watched folders as they were.
void expectConfigurationAndRegisterWhole(const Pc& pc, const Files& watched, const Files& recorded) {
  Settings settings;
  settings.nameAsked = pc.section("[RichiestaNome]") == "chiesto" ? "chiesto" : "nonchiesto";
  EXPECT_EQ(pc.read("C:\\VELTRANE\\UNINSTAL.INI"), configText(settings)) << "UNINSTAL.INI is cut";

  const std::string registerText = pc.read(saved("NOMEINST.DAT"));
  EXPECT_TRUE(registerText == olderRegister || registerText == recordedRegister) << "the register: " << registerText;
  if (registerText == recordedRegister) {
    const Files store = filesIn(pc, saveDir);
    for (const auto& [name, bytes] : recorded) {
      EXPECT_EQ(store.contains(name) ? store.at(name) : "(missing)", bytes) << "the record of the installation";
    }
  }
  EXPECT_EQ(watchedFiles(pc), watched) << "the tracker changed a watched file";
}

/// What a kill leaves besides: nothing in the store but the killed
/// installation's files, and TEMP.DAT whole while a second run is due.
void expectOnlyTheKilledRunsFiles(const Pc& pc) {
  for (const std::string& name : pc.names(saveDir)) {
    EXPECT_TRUE(name == "NOMEINST.DAT" || killedRunsOwn(name)) << "a stranger in the store: " << name;
  }
  if (pc.section("[RichiestaNome]") == "chiesto") {
    EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Killed\r\n4\r\n") << "the pending installation";
  }
}

/// The next start and, when it gives the installation up or finds savings
/// in its way, the one after the files it names are deleted: that one makes
/// a whole first run. A second run that is due records the installation, or
/// closes it when its line is in already.
void expectTheNextStartGoesOn(const Pc& pc, const Files& watched, const Files& recorded) {
  const bool secondRunDue = pc.section("[RichiestaNome]") == "chiesto";
  const bool lineIn = pc.read(saved("NOMEINST.DAT")) == recordedRegister;
  const std::string firstRun = firstRunKeys("Killed", true);
  RunResult next = pc.run("VELTRANE", secondRunDue ? "<Enter>" : firstRun);
  expectConfigurationAndRegisterWhole(pc, watched, recorded);
  EXPECT_FALSE(next.shows("Code: ")) << "an error: " << next.last().text();

  const bool givenUp = next.shows(line(clashWarning)) || next.shows("not found)");
  if (!givenUp) {
    EXPECT_TRUE(next.shows(secondRunDue ? "Running " : line(firstRunNotice))) << next.output;
    if (secondRunDue && lineIn) {
      EXPECT_TRUE(next.shows("The installation is in the register already:")) << next.output;
    }
    return;
  }
  const Lines named = namedSavings(next.last());
  EXPECT_FALSE(named.empty()) << "what is in the way is named: " << next.last().text();
  for (const std::string& name : named) {
    EXPECT_TRUE(killedRunsOwn(name) && pc.exists(saved(name))) << "named: " << name;
    pc.remove(saved(name));
  }
  RunResult after = pc.run("VELTRANE", firstRun);
  EXPECT_TRUE(after.shows(line(firstRunNotice))) << "with the named files gone: " << after.output;
  EXPECT_FALSE(after.shows(line(clashWarning))) << after.last().text();
}

class TrackerKills : public ::testing::TestWithParam<CallKind> {
 protected:
  void SetUp() override {
    if (!straceTraces()) GTEST_SKIP() << "no strace here, or it may not trace";
  }

  /// Kills the run of the keys on each fresh ThePc at every call of the kind.
  template <class ThePc>
  void killEveryStep(const std::string& keys) {
    const Files watched = watchedFiles(ThePc());
    const Files recorded = storeAfterWholeRun<SecondRunPc>("<Enter>");
    Work work;
    work.program = "VELTRANE";
    work.keys = keys;
    work.markerCalls = "newfstatat,openat";
    work.begins = callOnThePc;
    const int kills = killAtEveryStep<ThePc>(work, {GetParam()}, [&](ThePc& pc, const Kill&) {
      expectConfigurationAndRegisterWhole(pc, watched, recorded);
      expectOnlyTheKilledRunsFiles(pc);
      expectTheNextStartGoesOn(pc, watched, recorded);
    });
    // Every kind of step is among a run's, but the first run erases nothing.
    if (std::string(GetParam().name) != "unlink" || std::is_same_v<ThePc, SecondRunPc>) {
      EXPECT_GT(kills, 0) << "the count found the run's calls";
    }
  }
};

TEST_P(TrackerKills, AFirstRunKilledAtAnyCallLeavesItsFilesWholeAndTheNextStartGoesOn) {
  killEveryStep<FirstRunPc>(firstRunKeys("Killed", true));
}

TEST_P(TrackerKills, ASecondRunKilledAtAnyCallLosesNoLineAndTheNextStartGoesOn) {
  killEveryStep<SecondRunPc>("<Enter>");
}

INSTANTIATE_TEST_SUITE_P(EveryFileStep, TrackerKills, ::testing::ValuesIn(copyStepKinds),
                         [](const ::testing::TestParamInfo<CallKind>& kind) { return std::string(kind.param.name); });

}  // namespace
}  // namespace e2e
