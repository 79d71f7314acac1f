// The removal cut short, end to end: a removal stopped after a copy reached
// A: (the state a kill leaves) is finished by the next one with no hand
// work, and Ripulo18 killed at every file step of a removal and of the
// register's rewrite after it (each rename, unlink, write, openat, fsync and
// close, one call after the other) never cuts the register or loses its
// other line, never loses a file (each added file and saved copy is in its
// place or whole on A:), never overwrites what was on A: nor touches the
// other installation, and the next start takes off what is left.
#include <gtest/gtest.h>

#include <map>

#include "tests/remover_store.h"
#include "tests/support/contract_support.h"
#include "tests/support/kill_steps.h"

namespace e2e {
namespace {

/// The removal's files: where each is recorded, and its content.
struct Moved {
  std::string source;
  std::string name;  ///< on A:
};
const std::vector<Moved> movedFiles = {
    {"C:\\WINDOWS\\MYAPP.HLP", "MYAPP.HLP"}, {"C:\\WINDOWS\\SETUP.LOG", "SETUP.LOG"},
    {"C:\\WINDOWS\\SYSTEM\\MYAPP.DLL", "MYAPP.DLL"}, {"C:\\VELTRANE\\SAVE\\WIN.004", "WIN.004"},
    {"C:\\VELTRANE\\SAVE\\WIN.006", "WIN.006"}};

/// A diskette's own file, there before the removal.
const char* const ownFile = "A:\\OWN.TXT";

/// The register: an installation that stays, then the one removed.
const std::string registerText = "1 Other\r\n4 My App\r\n";
const std::string registerAfter = "1 Other\r\n";

/// The other installation's files, which the removal leaves alone.
const Lines otherFiles = {"C:\\WINDOWS\\OTHER.EXE", "C:\\VELTRANE\\SAVE\\WINDIR.003",
                          "C:\\VELTRANE\\SAVE\\WIN.001"};

/// Two installations, the second of three added files and two saved copies,
/// one of its files bigger than a block, and a file of the diskette's own
/// on A:.
struct RemovalPc : Pc {
  std::map<std::string, std::string> content;

  RemovalPc() {
    record(*this, {1, "Other", {"OTHER.EXE"}, {}, {"WIN.001"}});
    record(*this, {4, "My App", {"MYAPP.HLP", "SETUP.LOG"}, {"MYAPP.DLL"}, {"WIN.004", "WIN.006"}});
    write("C:\\WINDOWS\\SETUP.LOG", std::string(70000, 'l'));
    write(ownFile, "the diskette's own");
    for (const Moved& file : movedFiles) content[file.name] = read(file.source);
    for (const std::string& file : otherFiles) content[file] = read(file);
  }
};

/// The other installation as it was.
void expectOtherUntouched(const RemovalPc& pc) {
  for (const std::string& file : otherFiles) EXPECT_EQ(pc.read(file), pc.content.at(file)) << file;
}

/// What any moment of a removal may leave: the register the old one or the
/// new, every file in place or whole on A: (or both), the diskette's file
/// and the other installation as they were, and on A: nothing else but
/// scratch copies.
void expectNothingLost(const RemovalPc& pc) {
  const std::string now = pc.read(saved("NOMEINST.DAT"));
  EXPECT_TRUE(now == registerText || now == registerAfter) << "the register is cut: " << now;
  for (const Moved& file : movedFiles) {
    const bool inPlace = pc.exists(file.source);
    const bool onA = pc.exists("A:\\" + file.name);
    EXPECT_TRUE(inPlace || onA) << file.name << " is lost";
    if (inPlace) {
      EXPECT_EQ(pc.read(file.source), pc.content.at(file.name)) << file.source;
    }
    if (onA) {
      EXPECT_EQ(pc.read("A:\\" + file.name), pc.content.at(file.name)) << file.name << " on A: is cut";
    }
  }
  EXPECT_EQ(pc.read(ownFile), "the diskette's own");
  for (const std::string& name : pc.names("A:\\")) {
    if (name == "OWN.TXT" || pc.content.contains(name)) continue;
    EXPECT_TRUE(name.ends_with(".~PARTIAL")) << "an unknown file on A: " << name;
  }
  expectOtherUntouched(pc);
}

/// What a whole removal leaves: everything on A:, whole, nothing left behind.
void expectRemoved(const RemovalPc& pc, const RunResult& run) {
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), registerAfter) << run.output;
  EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "WIN.001", "WINDIR.003"})) << "lists and copies gone";
  for (const Moved& file : movedFiles) {
    EXPECT_FALSE(pc.exists(file.source)) << file.source;
    EXPECT_EQ(pc.read("A:\\" + file.name), pc.content.at(file.name)) << file.name;
  }
  EXPECT_EQ(pc.names("A:\\"), (Lines{"MYAPP.DLL", "MYAPP.HLP", "OWN.TXT", "SETUP.LOG", "WIN.004", "WIN.006"}))
      << "no scratch copy stays";
  EXPECT_EQ(pc.read(ownFile), "the diskette's own");
  expectOtherUntouched(pc);
  EXPECT_FALSE(run.shows(line(errorLabel))) << "no error on the way: " << run.output;
}

/// The keys of a removal of the second installation: the start prompt, the
/// choice, the delete letter, yes to the saved copies (a further key goes on
/// where no saved copy is left to warn about), yes, a key to go on, and quit.
std::string removalKeys() { return chooseKeys(1) + removeKeys() + quit(); }

TEST(RemoverCutShort, AMoveStoppedAfterItsCopyIsFinishedByTheNextRemoval) {
  RemovalPc pc;
  // A removal stopped at its second file: the first's copy whole on A:, its
  // source not yet erased, the second's copy cut under its scratch name.
  pc.write("A:\\MYAPP.HLP", pc.content.at("MYAPP.HLP"));
  pc.write("A:\\SETUP.LOG.~PARTIAL", std::string(1000, 'l'));
  RunResult result = pc.run("Ripulo18", removalKeys());
  expectRemoved(pc, result);
}

TEST(RemoverCutShort, AFileOfOtherContentOnAStillBlocksItsMove) {
  RemovalPc pc;
  pc.write("A:\\MYAPP.HLP", "an older help file");
  RunResult result = pc.run("Ripulo18", removalKeys() + "<Esc>" + quit());
  EXPECT_TRUE(result.shows("Destination file (\"a:\\MYAPP.HLP\") already exists.")) << result.output;
  EXPECT_EQ(pc.read("A:\\MYAPP.HLP"), "an older help file");
  EXPECT_EQ(pc.read("C:\\WINDOWS\\MYAPP.HLP"), pc.content.at("MYAPP.HLP"));
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), registerText);
}

class RemoverKills : public ::testing::TestWithParam<CallKind> {};

TEST_P(RemoverKills, AKillAtAnyCallOfARemovalLosesNothingAndTheNextStartGoesOn) {
  if (!straceTraces()) GTEST_SKIP() << "no strace here, or it may not trace";
  Work work;
  work.program = "Ripulo18";
  work.keys = removalKeys();
  // The removal starts with its first look at drive A:.
  work.markerCalls = "newfstatat,openat";
  work.begins = [](const std::string& call) { return call.find("/drive_a") != std::string::npos; };
  const int kills = killAtEveryStep<RemovalPc>(work, {GetParam()}, [](RemovalPc& pc, const Kill&) {
    expectNothingLost(pc);
    // The next start: an installation still in the register is chosen and
    // removed; one that has left it has all its files on A:. The tracker
    // reads the register either way.
    const bool recorded = pc.read(saved("NOMEINST.DAT")) == registerText;
    RunResult next = pc.run("Ripulo18", recorded ? removalKeys() : chooseKeys() + no() + quit());
    expectRemoved(pc, next);
    RunResult tracker = pc.run("VELTRANE", "<Esc>");
    EXPECT_TRUE(tracker.shows(line(firstRunPrompt))) << tracker.output;
  });
  EXPECT_GT(kills, 0) << "the count found the removal's calls";
}

INSTANTIATE_TEST_SUITE_P(EveryFileStep, RemoverKills, ::testing::ValuesIn(fileStepKinds),
                         [](const ::testing::TestParamInfo<CallKind>& kind) { return std::string(kind.param.name); });

}  // namespace
}  // namespace e2e
