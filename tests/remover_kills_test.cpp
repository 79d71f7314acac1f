// The removal cut short, end to end: a removal stopped after a copy reached
// A: (the state a kill leaves) is finished by the next one with no hand
// work, and Ripulo18 killed at every rename, unlink, write, open and flush of
// a removal, one call after the other, never cuts or empties the register,
// never loses a file (each added file and saved copy is in its place or
// whole on A:), never overwrites what was on A:, and the next removal takes
// off what is left.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "tests/remover_store.h"
#include "tests/support/contract_support.h"

namespace e2e {
namespace {

const char* const strace = "/usr/bin/strace";

/// The removal's files: where each is recorded, and its content.
struct Moved {
  std::string source;
  std::string name;  ///< on A:
};
const std::vector<Moved> movedFiles = {
    {"C:\\WINDOWS\\MYAPP.HLP", "MYAPP.HLP"}, {"C:\\WINDOWS\\SETUP.LOG", "SETUP.LOG"},
    {"C:\\WINDOWS\\SYSTEM\\MYAPP.DLL", "MYAPP.DLL"}, {"C:\\VELTRANE\\SAVE\\WIN.001", "WIN.001"},
    {"C:\\VELTRANE\\SAVE\\WIN.003", "WIN.003"}};

/// A diskette's own file, there before the removal.
const char* const ownFile = "A:\\OWN.TXT";

/// The installation of three added files and two saved copies, one of the
/// files bigger than a block, and a file of the diskette's own on A:.
struct RemovalPc : Pc {
  std::map<std::string, std::string> content;

  RemovalPc() {
    record(*this, {});
    write("C:\\WINDOWS\\SETUP.LOG", std::string(70000, 'l'));
    write(ownFile, "the diskette's own");
    for (const Moved& file : movedFiles) content[file.name] = read(file.source);
  }
};

const std::string registerText = "1 My App\r\n";

/// What any moment of a removal may leave: the register whole or gone, every
/// file in place or whole on A: (or both), the diskette's file as it was, and
/// on A: nothing else but scratch copies.
void expectNothingLost(const RemovalPc& pc) {
  const std::string now = pc.read(saved("NOMEINST.DAT"));
  if (pc.exists(saved("NOMEINST.DAT"))) {
    EXPECT_EQ(now, registerText) << "the register is cut or emptied";
  }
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
}

/// What a whole removal leaves: everything on A:, whole, nothing left behind.
void expectRemoved(const RemovalPc& pc, const RunResult& run) {
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << run.output;
  EXPECT_EQ(pc.names(saveDir), Lines{}) << "lists and copies gone";
  for (const Moved& file : movedFiles) {
    EXPECT_FALSE(pc.exists(file.source)) << file.source;
    EXPECT_EQ(pc.read("A:\\" + file.name), pc.content.at(file.name)) << file.name;
  }
  EXPECT_EQ(pc.names("A:\\"), (Lines{"MYAPP.DLL", "MYAPP.HLP", "OWN.TXT", "SETUP.LOG", "WIN.001", "WIN.003"}))
      << "no scratch copy stays";
  EXPECT_EQ(pc.read(ownFile), "the diskette's own");
  EXPECT_FALSE(run.shows(line(errorLabel))) << "no error on the way: " << run.output;
}

/// The keys of a removal: the start prompt, the choice, the delete letter,
/// yes to the saved copies (a further key goes on where no saved copy is left
/// to warn about), yes, a key to go on, and quit.
std::string removalKeys() { return chooseKeys() + removeKeys() + quit(); }

TEST(RemoverKills, AMoveStoppedAfterItsCopyIsFinishedByTheNextRemoval) {
  RemovalPc pc;
  // A removal stopped at its second file: the first's copy whole on A:, its
  // source not yet erased, the second's copy cut under its scratch name.
  pc.write("A:\\MYAPP.HLP", pc.content.at("MYAPP.HLP"));
  pc.write("A:\\SETUP.LOG.~PARTIAL", std::string(1000, 'l'));
  RunResult result = pc.run("Ripulo18", removalKeys());
  expectRemoved(pc, result);
}

TEST(RemoverKills, AFileOfOtherContentOnAStillBlocksItsMove) {
  RemovalPc pc;
  pc.write("A:\\MYAPP.HLP", "an older help file");
  RunResult result = pc.run("Ripulo18", removalKeys() + "<Esc>" + quit());
  EXPECT_TRUE(result.shows("Destination file (\"a:\\MYAPP.HLP\") already exists.")) << result.output;
  EXPECT_EQ(pc.read("A:\\MYAPP.HLP"), "an older help file");
  EXPECT_EQ(pc.read("C:\\WINDOWS\\MYAPP.HLP"), pc.content.at("MYAPP.HLP"));
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), registerText);
}

bool straceWorks() { return access(strace, X_OK) == 0 && std::system("/usr/bin/strace -o /dev/null /bin/true") == 0; }

/// Ripulo18 under strace with its options (its own process only).
Launch removerUnder(const Pc& pc, std::vector<std::string> options) {
  Launch launch;
  launch.executable = strace;
  launch.workingDir = pc.host("C:\\VELTRANE");
  options.push_back(pc.host("C:\\VELTRANE\\Ripulo18"));
  launch.arguments = options;
  return launch;
}

/// The system calls killed at, each kind with the names the kernel has for it.
struct CallKind {
  const char* name;
  const char* calls;
};
const CallKind callKinds[] = {
    {"rename", "rename,renameat,renameat2"}, {"unlink", "unlink,unlinkat"}, {"write", "write"},
    {"openat", "openat"}, {"fsync", "fsync,fdatasync,syncfs"},
};

/// For each kind, the numbers of its calls in a whole removal run that the
/// removal makes: from the first call that reaches drive A: (the removal's
/// start) to the end of the run.
std::map<std::string, std::pair<int, int>> removalCalls() {
  RemovalPc pc;
  const std::string trace = pc.root + "/trace";
  std::string all;
  for (const CallKind& kind : callKinds) all += std::string(all.empty() ? "" : ",") + kind.calls;
  runLaunch(pc, removerUnder(pc, {"-o", trace, "-e", "trace=" + all}), removalKeys());
  std::map<std::string, std::pair<int, int>> ranges;
  std::ifstream lines(trace);
  bool started = false;
  for (std::string text; std::getline(lines, text);) {
    started = started || text.find("/drive_a") != std::string::npos;
    for (const CallKind& kind : callKinds) {
      const std::string calls = std::string(",") + kind.calls + ",";
      const std::size_t paren = text.find('(');
      if (paren == std::string::npos || calls.find("," + text.substr(0, paren) + ",") == std::string::npos) continue;
      auto& [first, last] = ranges.try_emplace(kind.name, 1, 0).first->second;
      ++last;
      if (!started) first = last + 1;
    }
  }
  return ranges;
}

TEST(RemoverKills, AKillAtAnyCallOfARemovalLosesNothingAndTheNextRemovalGoesOn) {
  if (!straceWorks()) GTEST_SKIP() << "no strace here, or it may not trace";
  const auto ranges = removalCalls();
  for (const CallKind& kind : callKinds) {
    ASSERT_TRUE(ranges.contains(kind.name)) << kind.name;
    const auto [first, last] = ranges.at(kind.name);
    ASSERT_GE(last, first) << kind.name << ": no call during the removal";
    std::fprintf(stderr, "DEBUG %s %d..%d\n", kind.name, first, last);
    for (int n = first; n <= last; ++n) {
      SCOPED_TRACE(std::string("killed at ") + kind.name + " " + std::to_string(n) + " (the removal's run makes " +
                   std::to_string(first) + " to " + std::to_string(last) + ")");
      RemovalPc pc;
      RunResult killed = runLaunch(
          pc, removerUnder(pc, {"-o", "/dev/null", "-e", std::string("inject=") + kind.calls + ":signal=KILL:when=" + std::to_string(n)}),
          removalKeys());
      expectNothingLost(pc);

      // The next removal, from the start prompt: an installation still in the
      // register is chosen and removed; one that has left it has all its files on A:.
      RunResult next = pc.run("Ripulo18", removalKeys());
      expectRemoved(pc, next);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace e2e
