/*
 * Checks which savings files the configuration step leaves behind in a first and a second run. A
 * test puts .INI files into a StepTestPc, names them through configure, and then reads the results
 * under C:\SAVE: 001 for the old copy, 002 for the copy after, 003 for the marked one. The run is
 * chosen by shared state (config.nameAsked, currentNumber and numberSuffix), which must be set
 * before the step is called. runPhase does that for the tests that save; the last test sets it by
 * hand and asks copiesThisRunWrites for the paths alone.
 */
#include "tracker/config_saving.h"

#include <gtest/gtest.h>

#include "platform/dos/dir_search.h"
#include "platform/program.h"
#include "tracker/savings_store.h"
#include "tracker/step_test_pc.h"

namespace tracker {
namespace {

using common::config;

// Names are given without an extension, because the step adds ".ini" for the source and the number
// suffix for the copy. Resetting the count first drops the names of an earlier test.
void configure(std::initializer_list<const char*> names) {
  config.iniCount = 0;
  for (const char* name : names) config.iniNames[config.iniCount++] = name;
}

/// Runs the step of one phase, with the system's critical-error handling in
/// force before it or not, and hands that handling back to the program
/// afterwards, as the next test expects it.
void runPhase(bool second, bool systemHandlersBefore = false) {
  config.nameAsked = second;
  currentNumber = second ? 2 : 1;
  // Must follow the assignment of currentNumber: the suffix is made from it, 2 giving "002".
  formatSuffix();
  if (systemHandlersBefore) platform::swapInterruptVectors();
  saveConfigFiles();
  EXPECT_TRUE(platform::systemHandlersInForce()) << "handed to the system and not taken back";
  // The swap is a toggle, so it is made only while the system's handlers are in force; an
  // unconditional one after a failed expectation would leave them in force for the next test.
  if (platform::systemHandlersInForce()) platform::swapInterruptVectors();
}

const char* const oldWin = "[windows]\r\nload=\r\nrun=\r\n";

TEST(ConfigSaving, TheFirstRunCopiesEveryConfiguredFile) {
  StepTestPc pc;
  pc.pc.write("C:\\WINDOWS\\WIN.INI", oldWin);
  pc.pc.write("C:\\WINDOWS\\system.ini", "[boot]\r\n");
  pc.pc.write("C:\\WINDOWS\\LOCKED.INI", "[x]\r\n");
  platform::setFileAttributes("C:\\WINDOWS\\LOCKED.INI", platform::attrReadOnly);
  // A first run tries every name without looking at found or attribute, so MISSING and LOCKED do
  // reach the copy; both must fail without a file left behind or a stop.
  configure({"WIN", "SYSTEM", "MISSING", "LOCKED"});
  runPhase(false);
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\WIN.001"), oldWin);
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\SYSTEM.001"), "[boot]\r\n");
  EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\MISSING.001"));
  EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\LOCKED.001")) << "a read-only file cannot be opened";
  EXPECT_FALSE(common::stopRequested);
}

TEST(ConfigSaving, TheSystemKeepsCriticalErrorsAfterAListingCutShort) {
  // A savings clash ends the listing with the system's handling in force;
  // the configuration files that follow are still saved under it.
  for (bool second : {false, true}) {
    StepTestPc pc;
    pc.pc.write("C:\\WINDOWS\\WIN.INI", "[windows]\r\n");
    configure({"WIN"});
    // The expectation inside runPhase does the checking: a second swap in the step would bring the
    // program's handlers back and fail it.
    runPhase(second, true);
  }
}

TEST(ConfigSaving, TheSecondRunKeepsWhatChanged) {
  struct Case {
    const char* what;
    const char* after;    // the file's content in the second run; nullptr: deleted
    uint8_t attribute;    // its attribute byte then
    const char* kept001;  // nullptr: gone
    const char* kept003;
    bool changes;
  } cases[] = {
      {"changed", "[windows]\r\nload=app.exe\r\nrun=\r\n", 0x20, oldWin,
       "[windows]\r\n!load=app.exe\r\nrun=\r\n", true},
      {"unchanged", oldWin, 0x00, nullptr, nullptr, false},
      {"touched, same content", oldWin, 0x20, nullptr, nullptr, false},
      {"read-only", "[windows]\r\nload=app.exe\r\n", 0x21, oldWin, nullptr, false},
      {"hidden", "[windows]\r\nload=app.exe\r\n", 0x22, oldWin, nullptr, false},
      {"deleted", nullptr, 0, oldWin, nullptr, false},
  };
  for (const Case& c : cases) {
    StepTestPc pc;
    pc.pc.write("C:\\WINDOWS\\WIN.INI", oldWin);
    configure({"WIN"});
    // A real first run makes the WIN.001 that the second run then compares, keeps or deletes.
    runPhase(false);
    if (c.after) {
      pc.pc.write("C:\\WINDOWS\\WIN.INI", c.after);
      // Set after the write, so that the second run finds exactly this byte.
      platform::setFileAttributes("C:\\WINDOWS\\WIN.INI", c.attribute);
    } else {
      std::filesystem::remove(pc.pc.hostPath("C:\\WINDOWS\\WIN.INI"));
    }
    runPhase(true);
    EXPECT_EQ(pc.pc.exists("C:\\SAVE\\WIN.001"), c.kept001 != nullptr) << c.what;
    if (c.kept001) {
      EXPECT_EQ(pc.pc.read("C:\\SAVE\\WIN.001"), c.kept001) << c.what;
    }
    EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\WIN.002")) << c.what;
    EXPECT_EQ(pc.pc.exists("C:\\SAVE\\WIN.003"), c.kept003 != nullptr) << c.what;
    if (c.kept003) {
      EXPECT_EQ(pc.pc.read("C:\\SAVE\\WIN.003"), c.kept003) << c.what;
    }
    EXPECT_EQ(changesFound, c.changes) << c.what;
    EXPECT_FALSE(common::stopRequested) << c.what;
    // The step reaches 001 and 003 as currentNumber - 1 and + 1; the number and suffix themselves
    // must come out unchanged.
    EXPECT_EQ(currentNumber, 2) << c.what;
    EXPECT_EQ(numberSuffix, "002") << c.what;
  }
}

TEST(ConfigSaving, AClashSkipsThatNameAndEveryLaterOne) {
  for (bool second : {false, true}) {
    StepTestPc pc;
    for (const char* name : {"ONE", "TWO", "THREE"}) {
      std::string path = std::string("C:\\WINDOWS\\") + name + ".INI";
      pc.pc.write(path, "[x]\r\nnew\r\n");
      pc.pc.write(std::string("C:\\SAVE\\") + name + ".001", "[x]\r\n");
      // The archive bit alone makes the second run choose all three names, so only the clash can
      // keep THREE from being copied.
      platform::setFileAttributes(path, 0x20);
    }
    const char* suffix = second ? "002" : "001";
    pc.pc.write(std::string("C:\\SAVE\\TWO.") + suffix, "in the way");
    if (!second) {
      // In a first run these 001 files would be clashes themselves, and ONE would end the step
      // before TWO was reached.
      std::filesystem::remove(pc.pc.hostPath("C:\\SAVE\\ONE.001"));
      std::filesystem::remove(pc.pc.hostPath("C:\\SAVE\\THREE.001"));
    }
    configure({"ONE", "TWO", "THREE"});
    runPhase(second);
    EXPECT_TRUE(common::savingsClash) << second;
    EXPECT_EQ(pc.pc.read(std::string("C:\\SAVE\\TWO.") + suffix), "in the way") << second;
    if (second) {
      // ONE comes before the clash and is finished completely: "new" is not in its 001 copy, so
      // the marked copy has "!new".
      EXPECT_EQ(pc.pc.read("C:\\SAVE\\ONE.003"), "[x]\r\n!new\r\n");
      EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\THREE.002"));
      EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\THREE.003"));
    } else {
      EXPECT_TRUE(pc.pc.exists("C:\\SAVE\\ONE.001"));
      EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\THREE.001"));
    }
    // The warning must show the path in the way; rowWith gives 0 when no row holds the text.
    EXPECT_NE(StepTestPc::rowWith("C:\\SAVE\\TWO."), 0) << StepTestPc::screen();
  }
}

TEST(ConfigSaving, TheCopiesARunWillWrite) {
  // Found as the second run finds them: changed (the archive bit alone),
  // untouched, read-only besides changed, and missing.
  StepTestPc pc;
  for (const char* name : {"WIN", "SYSTEM", "LOCKED"}) pc.pc.write(std::string("C:\\WINDOWS\\") + name + ".INI", "[x]\r\n");
  platform::setFileAttributes("C:\\WINDOWS\\WIN.INI", platform::attrArchive);
  platform::setFileAttributes("C:\\WINDOWS\\SYSTEM.INI", 0);
  platform::setFileAttributes("C:\\WINDOWS\\LOCKED.INI", platform::attrArchive | platform::attrReadOnly);
  configure({"WIN", "SYSTEM", "LOCKED", "MISSING"});

  config.nameAsked = false;
  currentNumber = 4;
  formatSuffix();
  // A first run lists all four names, MISSING included, since it copies whatever the look-up says.
  EXPECT_EQ(copiesThisRunWrites(), (std::vector<Text255>{"C:\\SAVE\\WIN.004", "C:\\SAVE\\SYSTEM.004",
                                                         "C:\\SAVE\\LOCKED.004", "C:\\SAVE\\MISSING.004"}));
  config.nameAsked = true;
  currentNumber = 5;
  formatSuffix();
  // Only WIN has the archive bit alone; it gives two paths, the copy under 5 and the marked copy
  // under 5 + 1.
  EXPECT_EQ(copiesThisRunWrites(), (std::vector<Text255>{"C:\\SAVE\\WIN.005", "C:\\SAVE\\WIN.006"}));
  if (platform::systemHandlersInForce()) platform::swapInterruptVectors();
}

}  // namespace
}  // namespace tracker
