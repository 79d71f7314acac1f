// The removal cut short, end to end: a removal stopped after a copy reached
// A: (the state a kill leaves) is finished by the next one with no hand
// work, and Ripulo18 killed at every file step of a removal and of the
// register's rewrite after it (each rename, unlink, write, openat, fsync and
// close, one call after the other) never cuts the register or loses its
// other line, never loses a file (each added file and saved copy is in its
// place or whole on A:), never overwrites what was on A: nor touches the
// other installation, and the next start takes off what is left. The same
// holds for the removal from a watched tree, killed also as it makes a
// folder on A: or erases one of the installation's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "common/copy_scratch.h"
#include "tests/remover_store.h"
#include "tests/support/contract_support.h"
#include "tests/support/kill_steps.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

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
  pc.write(common::scratchOf("A:\\SETUP.LOG").str(), std::string(1000, 'l'));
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

// ---- The removal from a watched tree ----

const std::string treeRoot = "C:\\Program Files";

/// The files the installation added below C:\Program Files, by path below it.
const std::map<std::string, std::string> treeFiles = {
    {"Common Files\\shared.dll", "into a folder that was there"},
    {"Vendor\\App\\app.exe", std::string(70000, 'a')},
    {"Vendor\\App\\data\\table.bin", "table"},
};
/// The folders it made, and the tree's list of what it added.
const Lines treeFolders = {"Vendor\\", "Vendor\\App\\", "Vendor\\App\\data\\", "Vendor\\App\\logs\\"};
const Lines treeList = {"Common Files\\shared.dll", "Vendor\\",           "Vendor\\App\\",
                        "Vendor\\App\\app.exe",     "Vendor\\App\\data\\", "Vendor\\App\\data\\table.bin",
                        "Vendor\\App\\logs\\"};
/// The plain files of the removal besides the tree's: where, and their name on A:.
const std::vector<Moved> treeRemovalFiles = {{"C:\\WINDOWS\\VENDOR.INI", "VENDOR.INI"},
                                             {"C:\\VELTRANE\\SAVE\\WIN.003", "WIN.003"}};
const std::string treeRegister = "1 Vendor App\r\n";

Settings treeSettings() {
  Settings settings;
  settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {treeRoot + " /S", "PROGDIR"}};
  return settings;
}

/// An installation into C:\Program Files: files at three depths, one into a
/// folder that was there (which holds a file of its own), an empty folder,
/// a file into C:\WINDOWS and a saved copy; and the diskette's own file.
struct TreeRemovalPc : Pc {
  std::map<std::string, std::string> content;

  TreeRemovalPc() : Pc(treeSettings()) {
    write(treeRoot + "\\Common Files\\old.dll", "there before");
    for (const auto& [path, bytes] : treeFiles) write(treeRoot + "\\" + path, bytes);
    makeFolder(treeRoot + "\\Vendor\\App\\logs");
    record(*this, {1, "Vendor App", {"VENDOR.INI"}, {}, {"WIN.003"}});
    write(saved("PROGDIR.003"), dosText(treeList));
    write(ownFile, "the diskette's own");
    for (const Moved& file : treeRemovalFiles) content[file.name] = read(file.source);
  }
};

/// Every file and folder below a drive's folder, by path below it (folders
/// with a backslash at the end), sorted.
Lines everythingIn(const Pc& pc, const std::string& dosFolder) {
  Lines paths;
  const fs::path root = pc.host(dosFolder);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string path = entry.path().lexically_relative(root).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    paths.push_back(path + (entry.is_directory() ? "\\" : ""));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

/// What any moment of the removal may leave: the register whole or gone,
/// every file in place or whole in its folder on A: (or both), the folder
/// that was there before with its own file, the diskette's file as it was,
/// and on A: nothing else but the folders of the files and scratch copies.
void expectNothingLostFromTheTree(const TreeRemovalPc& pc) {
  if (pc.exists(saved("NOMEINST.DAT"))) {
    EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), treeRegister) << "the register is cut";
  }
  std::set<std::string> known = {"OWN.TXT"};
  for (const auto& [path, bytes] : treeFiles) {
    const bool inPlace = pc.exists(treeRoot + "\\" + path);
    const bool onA = pc.exists("A:\\" + path);
    EXPECT_TRUE(inPlace || onA) << path << " is lost";
    if (inPlace) {
      EXPECT_EQ(pc.read(treeRoot + "\\" + path), bytes) << path;
    }
    if (onA) {
      EXPECT_EQ(pc.read("A:\\" + path), bytes) << path << " on A: is cut";
    }
    known.insert(path);
    for (std::size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1))
      known.insert(path.substr(0, slash + 1));
  }
  for (const Moved& file : treeRemovalFiles) {
    EXPECT_TRUE(pc.exists(file.source) || pc.exists("A:\\" + file.name)) << file.name << " is lost";
    known.insert(file.name);
  }
  EXPECT_EQ(pc.read(treeRoot + "\\Common Files\\old.dll"), "there before");
  EXPECT_EQ(pc.read(ownFile), "the diskette's own");
  for (const std::string& path : everythingIn(pc, "A:\\")) {
    if (known.contains(path)) continue;
    EXPECT_TRUE(path.ends_with(".~PARTIAL")) << "an unknown entry on A: " << path;
  }
}

/// What the whole removal leaves: everything in its folder on A:, whole,
/// the installation's folders gone from the tree and the one there before
/// still there, no scratch copy anywhere on A:.
void expectTreeRemoved(const TreeRemovalPc& pc, const RunResult& run) {
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << run.output;
  EXPECT_EQ(pc.names(saveDir), Lines{}) << "lists and copies gone";
  EXPECT_EQ(everythingIn(pc, treeRoot), (Lines{"Common Files\\", "Common Files\\old.dll"}));
  EXPECT_EQ(everythingIn(pc, "A:\\"),
            (Lines{"Common Files\\", "Common Files\\shared.dll", "OWN.TXT", "VENDOR.INI", "Vendor\\", "Vendor\\App\\",
                   "Vendor\\App\\app.exe", "Vendor\\App\\data\\", "Vendor\\App\\data\\table.bin", "WIN.003"}));
  for (const auto& [path, bytes] : treeFiles) EXPECT_EQ(pc.read("A:\\" + path), bytes) << path;
  for (const Moved& file : treeRemovalFiles) EXPECT_EQ(pc.read("A:\\" + file.name), pc.content.at(file.name));
  EXPECT_EQ(pc.read(ownFile), "the diskette's own");
  EXPECT_FALSE(run.shows(line(errorLabel))) << "no error on the way: " << run.output;
}

/// The file steps of a tree's removal: those of any removal, and the making
/// of folders on A: and the erasing of the installation's folders.
std::vector<CallKind> treeStepKinds() {
  std::vector<CallKind> kinds = fileStepKinds;
  kinds.push_back({"mkdir", "mkdir,mkdirat"});
  kinds.push_back({"rmdir", "rmdir"});
  return kinds;
}

class RemoverTreeKills : public ::testing::TestWithParam<CallKind> {};

TEST_P(RemoverTreeKills, AKillAtAnyCallOfATreesRemovalLosesNothingAndTheNextStartGoesOn) {
  if (!straceTraces()) GTEST_SKIP() << "no strace here, or it may not trace";
  Work work;
  work.program = "Ripulo18";
  work.keys = chooseKeys() + removeKeys() + quit();
  work.markerCalls = "newfstatat,openat";
  work.begins = [](const std::string& call) { return call.find("/drive_a") != std::string::npos; };
  const int kills = killAtEveryStep<TreeRemovalPc>(work, {GetParam()}, [](TreeRemovalPc& pc, const Kill&) {
    expectNothingLostFromTheTree(pc);
    const bool recorded = pc.exists(saved("NOMEINST.DAT"));
    RunResult next = pc.run("Ripulo18", recorded ? chooseKeys() + removeKeys() + quit() : std::string("<Enter>"));
    expectTreeRemoved(pc, next);
  });
  EXPECT_GT(kills, 0) << "the count found the removal's calls";
}

INSTANTIATE_TEST_SUITE_P(EveryFileStep, RemoverTreeKills, ::testing::ValuesIn(treeStepKinds()),
                         [](const ::testing::TestParamInfo<CallKind>& kind) { return std::string(kind.param.name); });

}  // namespace
}  // namespace e2e
