#include "tracker/change_collection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/dos/dir_search.h"
#include "platform/program.h"
#include "tracker/marking.h"
#include "tracker/savings_store.h"
#include "tracker/step_test_pc.h"

namespace tracker {
namespace {

using common::config;

void runPhase(bool second) {
  config.nameAsked = second;
  currentNumber = second ? 2 : 1;
  formatSuffix();
  collectChanges();
}

/// Files of a watched folder: name and attribute byte.
struct File {
  const char* name;
  uint8_t attribute = 0x20;
};

void make(StepTestPc& pc, const char* folder, std::initializer_list<File> files) {
  pc.pc.makeFolder(folder);
  for (const File& f : files) {
    std::string path = std::string(folder) + "\\" + f.name;
    pc.pc.write(path, "data");
    platform::setFileAttributes(path, f.attribute);
  }
}

/// C:\ONE (A.TXT) and C:\TWO (B.TXT) watched as ONE and TWO, and their
/// first-run lists.
void firstRunOfTwo(StepTestPc& pc) {
  make(pc, "C:\\ONE", {{"A.TXT"}});
  make(pc, "C:\\TWO", {{"B.TXT"}});
  StepTestPc::watch(0, "C:\\ONE", "ONE");
  StepTestPc::watch(1, "C:\\TWO", "TWO");
  runPhase(false);
}

TEST(ChangeCollection, TheListHoldsThePlainFilesInSearchOrder) {
  StepTestPc pc;
  make(pc, "C:\\WATCH", {{"b.txt"}, {"A.TXT", 0x21}, {"CLEAR.DAT", 0}, {"HID.TXT", 0x02},
                         {"SYS.TXT", 0x04}});
  pc.pc.makeFolder("C:\\WATCH\\SUB");
  StepTestPc::watch(0, "C:\\WATCH", "WATCH");
  runPhase(false);
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\WATCH.001"), "A.TXT\r\nb.txt\r\nCLEAR.DAT\r\n");
  EXPECT_EQ(platform::screenRowText(1), "M20 C:\\WATCH...M21");
  EXPECT_EQ(platform::cellAttribute(16, 1) & 0x0F, 0) << "the end of the line in black";
  EXPECT_FALSE(platform::systemHandlersInForce()) << "the program's handlers are back";
  EXPECT_FALSE(changesFound);
}

/// The lines a search walk with the archive mask finds in the folder, in its order.
std::string walkLines(const char* folder) {
  std::string lines;
  platform::SearchRecord record;
  for (uint16_t code = platform::findFirstFile(std::string(folder) + "\\*.*", platform::attrArchive, record);
       code == 0; code = platform::findNextFile(record))
    lines += record.name + "\r\n";
  return lines;
}

/// C:\WATCH with every kind of entry a list leaves out or keeps.
void makeMixedFolder(StepTestPc& pc) {
  make(pc, "C:\\WATCH",
       {{"z.txt"}, {"RO.TXT", 0x01}, {"HS.TXT", 0x06}, {".dot"}, {"Mixed.Case", 0}, {"CHANGED.TXT", 0}});
  pc.pc.write("C:\\WATCH\\CHANGED.TXT", "changed");  // marked above, then written
  pc.pc.makeFolder("C:\\WATCH\\SUB");
  std::filesystem::create_directory_symlink(pc.pc.hostPath("C:\\WATCH\\SUB"), pc.pc.hostPath("C:\\WATCH\\TOSUB"));
  std::filesystem::create_symlink(pc.pc.hostPath("C:\\WATCH\\z.txt"), pc.pc.hostPath("C:\\WATCH\\TOZ"));
  std::filesystem::create_symlink(pc.pc.hostPath("C:\\WATCH\\GONE"), pc.pc.hostPath("C:\\WATCH\\DANGLING"));
}

// The list holds exactly the names a search walk with the archive mask finds,
// in its order, whatever else the folder holds: read from the folder, or
// taken from the marking that read it just before.
TEST(ChangeCollection, TheListIsWhatASearchWalkFinds) {
  for (bool marked : {false, true}) {
    StepTestPc pc;
    makeMixedFolder(pc);
    const std::string expected = walkLines("C:\\WATCH");
    ASSERT_EQ(expected, "CHANGED.TXT\r\nMixed.Case\r\nRO.TXT\r\nTOZ\r\nz.txt\r\n");
    StepTestPc::watch(0, "C:\\WATCH", "WATCH");
    if (marked) {
      markDirectories();
      ASSERT_NE(unchangedMarkedListing(0), nullptr);
    }
    runPhase(false);
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\WATCH.001"), expected) << marked;
  }
}

// The marking's names serve the list only while the folder's entries are the
// ones it read: an entry made, removed or renamed since sends the listing to
// the folder again. The savings directory is read again whatever happens: the
// lists written before its own are in its list.
TEST(ChangeCollection, TheMarkingsNamesServeOnlyAnUnchangedFolder) {
  const std::function<void(StepTestPc&)> changes[] = {
      [](StepTestPc&) {},
      [](StepTestPc& pc) { pc.pc.write("C:\\WATCH\\NEW.TXT", "new"); },
      [](StepTestPc& pc) { std::filesystem::remove(pc.pc.hostPath("C:\\WATCH\\z.txt")); },
      [](StepTestPc& pc) {
        std::filesystem::rename(pc.pc.hostPath("C:\\WATCH\\RO.TXT"), pc.pc.hostPath("C:\\WATCH\\RW.TXT"));
      },
  };
  bool unchanged = true;
  for (const auto& change : changes) {
    StepTestPc pc;
    makeMixedFolder(pc);
    StepTestPc::watch(0, "C:\\WATCH", "WATCH");
    StepTestPc::watch(1, "C:\\SAVE\\", "STORE");
    markDirectories();
    EXPECT_EQ(unchangedMarkedListing(1), nullptr) << "the savings directory";
    // A coarse folder clock moves on before the change, as it would between a
    // marking and a listing of a real folder.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    change(pc);
    EXPECT_EQ(unchangedMarkedListing(0) != nullptr, unchanged);
    unchanged = false;
    const std::string expected = walkLines("C:\\WATCH");
    runPhase(false);
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\WATCH.001"), expected);
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\STORE.001"), "STORE.001\r\nWATCH.001\r\n");
    config.nameAsked = true;
    EXPECT_EQ(unchangedMarkedListing(0), nullptr) << "a second run reads its folders";
  }
}

TEST(ChangeCollection, AMissingFolderIsListedEmpty) {
  StepTestPc pc;
  StepTestPc::watch(0, "C:\\NOWHERE", "GONE");
  runPhase(false);
  EXPECT_TRUE(pc.pc.exists("C:\\SAVE\\GONE.001"));
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\GONE.001"), "");
}

TEST(ChangeCollection, ABareDriveIsListedAsItsRoot) {
  StepTestPc pc;
  pc.pc.write("C:\\ROOT.TXT", "x");
  StepTestPc::watch(0, "C:", "DRIVE");
  runPhase(false);
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\DRIVE.001"), "ROOT.TXT\r\n");
}

TEST(ChangeCollection, TheSecondRunKeepsTheAddedNamesInAfterOrder) {
  StepTestPc pc;
  make(pc, "C:\\WATCH", {{"A.TXT"}, {"B.TXT"}, {"OLD.TXT"}});
  StepTestPc::watch(0, "C:\\WATCH", "WATCH");
  runPhase(false);

  pc.pc.write("C:\\WATCH\\SETUP.LOG", "log");
  pc.pc.write("C:\\WATCH\\MYAPP.DLL", "dll");
  pc.pc.write("C:\\WATCH\\A.TXT", "changed");  // changed only: not added
  make(pc, "C:\\WATCH", {{"NEW.SYS", 0x06}});  // hidden and system: not listed
  std::filesystem::remove(pc.pc.hostPath("C:\\WATCH\\OLD.TXT"));
  platform::resetConsoleForTests();
  runPhase(true);

  EXPECT_EQ(pc.pc.read("C:\\SAVE\\WATCH.003"), "MYAPP.DLL\r\nSETUP.LOG\r\n");
  EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\WATCH.001"));
  EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\WATCH.002"));
  EXPECT_TRUE(changesFound);
  EXPECT_EQ(platform::screenRowText(1), "M20 C:\\WATCH...M21");
  EXPECT_EQ(platform::screenRowText(3), "M26 WATCH.001 - WATCH.002....");
  EXPECT_EQ(platform::screenRowText(4), "OK.");
  EXPECT_EQ(platform::screenRowText(5), "");
  EXPECT_EQ(platform::cursorRow(), 6);
}

// A file of the before list is never an added file, whatever it has become:
// one the installation made hidden or system gives no added name, as one
// that stayed plain gives none.
TEST(ChangeCollection, AFileFromBeforeThatBecameHiddenIsNoAddedFile) {
  StepTestPc pc;
  make(pc, "C:\\WATCH", {{"A.TXT"}, {"B.TXT"}, {"C.TXT"}});
  StepTestPc::watch(0, "C:\\WATCH", "WATCH");
  runPhase(false);
  ASSERT_EQ(platform::setFileAttributes("C:\\WATCH\\B.TXT", 0x02), 0);
  ASSERT_EQ(platform::setFileAttributes("C:\\WATCH\\C.TXT", 0x04), 0);
  make(pc, "C:\\WATCH", {{"NEW.TXT"}, {"NEWHID.TXT", 0x02}});
  runPhase(true);
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\WATCH.003"), "NEW.TXT\r\n");
  EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\WATCH.001"));
  EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\WATCH.002"));
  EXPECT_TRUE(changesFound);
}

// The listing tells the comparison which names are new: one read from the
// folder rather than taken from the before list (a link, which costs a stat)
// is new only when the before list lacks it.
TEST(ChangeCollection, ANameOfTheBeforeListReadFromTheFolderIsNoAddedName) {
  StepTestPc pc;
  make(pc, "C:\\WATCH", {{"A.TXT"}, {"B.TXT"}, {"C.TXT"}});
  make(pc, "C:\\OTHER", {{"T.TXT"}});
  StepTestPc::watch(0, "C:\\WATCH", "WATCH");
  runPhase(false);
  const std::filesystem::path watch = pc.pc.hostPath("C:\\WATCH");
  std::filesystem::remove(watch / "B.TXT");
  std::filesystem::create_symlink(pc.pc.hostPath("C:\\OTHER\\T.TXT"), watch / "B.TXT");
  std::filesystem::create_symlink(pc.pc.hostPath("C:\\OTHER\\T.TXT"), watch / "BB.TXT");
  make(pc, "C:\\WATCH", {{"0.TXT"}});
  runPhase(true);
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\WATCH.003"), "0.TXT\r\nBB.TXT\r\n");
}

// A before list in another order than the listing's (as an editor may leave
// it) gives the same added names, in the listing's order.
TEST(ChangeCollection, ABeforeListInAnotherOrderGivesTheSameAddedNames) {
  for (const char* before : {"A.TXT\r\nb.txt\r\nC.TXT\r\n", "C.TXT\r\nA.TXT\r\nb.txt\r\n"}) {
    StepTestPc pc;
    make(pc, "C:\\WATCH", {{"A.TXT"}, {"b.txt"}, {"C.TXT"}});
    StepTestPc::watch(0, "C:\\WATCH", "WATCH");
    runPhase(false);
    ASSERT_EQ(pc.pc.read("C:\\SAVE\\WATCH.001"), "A.TXT\r\nb.txt\r\nC.TXT\r\n");
    pc.pc.write("C:\\SAVE\\WATCH.001", before);
    make(pc, "C:\\WATCH", {{"D.TXT"}, {"a0.TXT"}, {"B.TXT"}});
    runPhase(true);
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\WATCH.003"), "a0.TXT\r\nB.TXT\r\nD.TXT\r\n") << before;
  }
}

// A tree's before list is read beside the walk; one in another order (or
// with a line twice) gives the same added lines and the same after list, the
// walk then done anew with the list held whole.
TEST(ChangeCollection, ATreesBeforeListInAnyOrderGivesTheSameAddedLines) {
  const std::string inOrder = "A.TXT\r\nSUB\\\r\nSUB\\B.TXT\r\nSUB\\DEEP\\\r\nSUB\\DEEP\\C.TXT\r\n";
  for (const std::string& before :
       {inOrder, std::string("SUB\\DEEP\\C.TXT\r\nA.TXT\r\nSUB\\\r\nSUB\\B.TXT\r\nSUB\\DEEP\\\r\n"),
        inOrder + "SUB\\DEEP\\C.TXT\r\n"}) {
    StepTestPc pc;
    make(pc, "C:\\WATCH", {{"A.TXT"}});
    make(pc, "C:\\WATCH\\SUB", {{"B.TXT"}});
    make(pc, "C:\\WATCH\\SUB\\DEEP", {{"C.TXT"}});
    StepTestPc::watch(0, "C:\\WATCH", "WATCH");
    config.dirLists[0].tree = true;
    runPhase(false);
    ASSERT_EQ(pc.pc.read("C:\\SAVE\\WATCH.001"), inOrder);
    pc.pc.write("C:\\SAVE\\WATCH.001", before);
    make(pc, "C:\\WATCH\\SUB", {{"N.TXT"}, {"HID.TXT", 0x02}});
    make(pc, "C:\\WATCH\\NEW", {{"X.TXT"}});
    make(pc, "C:\\WATCH\\SUB\\DEEP", {{"0.TXT"}});
    runPhase(true);
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\WATCH.003"), "NEW\\\r\nNEW\\X.TXT\r\nSUB\\N.TXT\r\nSUB\\DEEP\\0.TXT\r\n")
        << before;
    EXPECT_TRUE(changesFound);
    EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\WATCH.002"));
  }
}

TEST(ChangeCollection, NothingAddedLeavesNothing) {
  struct Case {
    const char* what;
    bool emptyAfter;
  } cases[] = {{"untouched", false}, {"every file deleted", true}};
  for (const Case& c : cases) {
    StepTestPc pc;
    make(pc, "C:\\WATCH", {{"A.TXT"}, {"B.TXT"}});
    StepTestPc::watch(0, "C:\\WATCH", "WATCH");
    runPhase(false);
    if (c.emptyAfter) {
      std::filesystem::remove(pc.pc.hostPath("C:\\WATCH\\A.TXT"));
      std::filesystem::remove(pc.pc.hostPath("C:\\WATCH\\B.TXT"));
    }
    runPhase(true);
    for (const char* suffix : {"001", "002", "003"})
      EXPECT_FALSE(pc.pc.exists(std::string("C:\\SAVE\\WATCH.") + suffix)) << c.what << suffix;
    EXPECT_FALSE(changesFound) << c.what;
  }
}

TEST(ChangeCollection, AListInTheWayEndsTheStepAndKeepsTheSystemHandlers) {
  StepTestPc pc;
  firstRunOfTwo(pc);
  pc.pc.write("C:\\SAVE\\ONE.002", "leftover\r\n");
  bool before = platform::systemHandlersInForce();
  runPhase(true);
  EXPECT_TRUE(common::savingsClash);
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\ONE.002"), "leftover\r\n");
  EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\TWO.002")) << "later directories are skipped";
  EXPECT_TRUE(pc.pc.exists("C:\\SAVE\\TWO.001"));
  EXPECT_NE(platform::systemHandlersInForce(), before);
  platform::swapInterruptVectors();  // back, for the tests that follow
}

TEST(ChangeCollection, TheSystemPutsCriticalErrorsToTheUserWhileListing) {
  // Drive B: is not ready: listing it asks the DOS question, whichever
  // handling was in force before; that one is in force again afterwards.
  for (bool systemBefore : {false, true}) {
    SCOPED_TRACE(systemBefore);
    StepTestPc pc;
    StepTestPc::watch(0, "B:\\", "DRIVEB");
    if (systemBefore) platform::swapInterruptVectors();
    platform::feedKeysForTests("FFFF");
    runPhase(false);
    EXPECT_NE(StepTestPc::rowWith("Abort, Retry, Fail?"), 0) << StepTestPc::screen();
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\DRIVEB.001"), "");
    EXPECT_EQ(platform::systemHandlersInForce(), systemBefore);
    if (platform::systemHandlersInForce()) platform::swapInterruptVectors();
  }
}

TEST(ChangeCollection, AMissingBeforeListStopsTheRunButNotTheStep) {
  for (bool trees : {false, true}) {
    StepTestPc pc;
    config.dirLists[0].tree = config.dirLists[1].tree = trees;
    firstRunOfTwo(pc);
    std::filesystem::remove(pc.pc.hostPath("C:\\SAVE\\ONE.001"));
    pc.pc.write("C:\\TWO\\NEW.TXT", "new");
    runPhase(true);
    EXPECT_TRUE(common::stopRequested) << trees;
    EXPECT_NE(StepTestPc::rowWith("(file ONE.001 not found)"), 0) << StepTestPc::screen();
    EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\ONE.003")) << trees;
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\TWO.003"), "NEW.TXT\r\n") << "the next directory is compared";
    EXPECT_FALSE(platform::systemHandlersInForce()) << trees;
  }
}

/// Writes the before and after copies of a configuration file and compares
/// them as the second run does (n = 2).
void compareConfig(StepTestPc& pc, std::string_view before, std::string_view after) {
  pc.pc.write("C:\\SAVE\\WIN.001", before);
  pc.pc.write("C:\\SAVE\\WIN.002", after);
  currentNumber = 2;
  formatSuffix();
  compareLists("WIN", CompareMode::configurationFile);
}

TEST(ChangeCollection, ConfigurationModeMarksNewAndChangedLines) {
  StepTestPc pc;
  compareConfig(pc, "[boot]\r\nshell=progman.exe\r\nkey=1\r\nMoved=yes\r\n",
                "[boot]\r\nMoved=yes\r\nSHELL=progman.exe\r\nkey = 1\r\nkey=1 \r\nnew=1\r\n");
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\WIN.003"),
            "[boot]\r\nMoved=yes\r\n!SHELL=progman.exe\r\n!key = 1\r\n!key=1 \r\n!new=1\r\n");
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\WIN.001"), "[boot]\r\nshell=progman.exe\r\nkey=1\r\nMoved=yes\r\n")
      << "the copy from before stays";
  EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\WIN.002"));
  EXPECT_TRUE(changesFound);
  EXPECT_EQ(currentNumber, 2);
  EXPECT_EQ(numberSuffix, "002");
}

TEST(ChangeCollection, ConfigurationModeWithTheSameLinesLeavesNothing) {
  StepTestPc pc;
  compareConfig(pc, "a\r\nb\r\n", "b\r\na\r\na\r\n");
  for (const char* suffix : {"001", "002", "003"})
    EXPECT_FALSE(pc.pc.exists(std::string("C:\\SAVE\\WIN.") + suffix)) << suffix;
  EXPECT_FALSE(changesFound);
}

TEST(ChangeCollection, LongLinesCountWithTheirFirst255Characters) {
  StepTestPc pc;
  std::string common(255, 'x');
  compareConfig(pc, common + "before\r\n", common + "after\r\n" + std::string(300, 'y') + "\r\n");
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\WIN.003"), common + "\r\n!" + std::string(254, 'y') + "\r\n");
}

TEST(ChangeCollection, AConfigurationFileWithoutACopyFromBeforeIsCreatedWhole) {
  struct Case {
    const char* after;
    const char* marked;
  } cases[] = {{"[MyApp]\r\nPath=C:\\MYAPP\r\n", "![MyApp]\r\n!Path=C:\\MYAPP\r\n"}, {"", ""}};
  for (const Case& c : cases) {
    StepTestPc pc;
    pc.pc.write("C:\\SAVE\\MYAPP.002", c.after);
    currentNumber = 2;
    formatSuffix();
    EXPECT_TRUE(compareLists("MYAPP", CompareMode::configurationFile));
    EXPECT_FALSE(common::stopRequested);
    EXPECT_TRUE(changesFound) << "a new file is a change, even an empty one";
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\MYAPP.003"), c.marked);
    EXPECT_TRUE(pc.pc.exists("C:\\SAVE\\MYAPP.003"));
    EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\MYAPP.002"));
    EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\MYAPP.001"));
    EXPECT_EQ(StepTestPc::rowWith("not found"), 0) << StepTestPc::screen();
  }
}

TEST(ChangeCollection, AResultInTheWayIsAClashAndStaysAsItWas) {
  // An earlier installation's added-files list or marked copy under the
  // number the comparison would write.
  struct Case {
    const char* base;
    CompareMode mode;
  } cases[] = {{"WATCH", CompareMode::watchedDirectory}, {"WIN", CompareMode::configurationFile}};
  for (const Case& c : cases) {
    StepTestPc pc;
    const std::string base = std::string("C:\\SAVE\\") + c.base;
    pc.pc.write(base + ".001", "a\r\n");
    pc.pc.write(base + ".002", "a\r\nnew\r\n");
    pc.pc.write(base + ".003", "EARLIER.DLL\r\n");
    currentNumber = 2;
    formatSuffix();
    compareLists(c.base, c.mode);
    EXPECT_TRUE(common::savingsClash) << c.base;
    EXPECT_EQ(pc.pc.read(base + ".003"), "EARLIER.DLL\r\n") << c.base;
    EXPECT_EQ(pc.pc.read(base + ".001"), "a\r\n") << c.base;
    EXPECT_EQ(pc.pc.read(base + ".002"), "a\r\nnew\r\n") << c.base;
    EXPECT_NE(StepTestPc::rowWith(base + ".003"), 0) << StepTestPc::screen();
    EXPECT_EQ(platform::ioStatus(), 0);
  }
}

TEST(ChangeCollection, AMissingInputIsReportedAndStops) {
  // A configuration file's missing before copy is a created file (below).
  // The line is in Italian for the language "italian" alone, exactly so written.
  struct Case {
    const char* base;
    CompareMode mode;
    bool beforeThere;
    const char* language;
    const char* line;
  } cases[] = {{"WATCH", CompareMode::watchedDirectory, false, "test", "(file WATCH.001 not found)"},
               {"WATCH", CompareMode::watchedDirectory, true, "english", "(file WATCH.002 not found)"},
               {"WIN", CompareMode::configurationFile, true, "Italian", "(file WIN.002 not found)"},
               {"WATCH", CompareMode::watchedDirectory, false, "italian", "(file WATCH.001 non presente)"},
               {"WIN", CompareMode::configurationFile, true, "italian", "(file WIN.002 non presente)"}};
  for (const Case& c : cases) {
    StepTestPc pc;
    config.language = c.language;
    const std::string base = std::string("C:\\SAVE\\") + c.base;
    if (c.beforeThere) pc.pc.write(base + ".001", "a\r\n");
    currentNumber = 2;
    formatSuffix();
    compareLists(c.base, c.mode);
    EXPECT_TRUE(common::stopRequested);
    EXPECT_NE(StepTestPc::rowWith(c.line), 0) << StepTestPc::screen();
    EXPECT_FALSE(pc.pc.exists(base + ".003"));
    EXPECT_EQ(platform::ioStatus(), 0) << "nothing left pending";
  }
}

TEST(ChangeCollection, TheIndicatorMovesEvery31AfterLines) {
  struct Case {
    int lines;
    uint16_t index;
  } cases[] = {{30, 1}, {31, 2}, {61, 2}, {62, 3}, {93, 4}};
  for (const Case& c : cases) {
    StepTestPc pc;
    std::string after;
    for (int i = 0; i < c.lines; ++i) after += "F" + std::to_string(i) + ".TXT\r\n";
    pc.pc.write("C:\\SAVE\\WATCH.001", "");
    pc.pc.write("C:\\SAVE\\WATCH.002", after);
    spinnerIndex = 9;
    currentNumber = 2;
    compareLists("WATCH", CompareMode::watchedDirectory);
    EXPECT_EQ(spinnerIndex, c.index) << c.lines;
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\WATCH.003"), after) << c.lines;
  }
}

TEST(ChangeCollection, TheListsARunWillWrite) {
  StepTestPc pc;
  StepTestPc::watch(0, "C:\\ONE", "ONE");
  StepTestPc::watch(1, "C:\\TWO", "TWO");
  config.nameAsked = false;
  currentNumber = 4;
  formatSuffix();
  EXPECT_EQ(listsThisRunWrites(), (std::vector<Text255>{"C:\\SAVE\\ONE.004", "C:\\SAVE\\TWO.004"}));
  config.nameAsked = true;
  currentNumber = 5;
  formatSuffix();
  EXPECT_EQ(listsThisRunWrites(), (std::vector<Text255>{"C:\\SAVE\\ONE.005", "C:\\SAVE\\ONE.006",
                                                        "C:\\SAVE\\TWO.005", "C:\\SAVE\\TWO.006"}));
}

}  // namespace
}  // namespace tracker
