/*
 * Checks how numbered savings files are named and how the tracker warns when one is already there.
 * Each test first builds a StepTestPc, which resets the console and the run state, so numbers,
 * files and colours must be set after it. The warning is judged by its return value, the
 * savingsClash flag, and the text and colours on the screen.
 */
#include "tracker/savings_store.h"

#include <gtest/gtest.h>

#include "tracker/step_test_pc.h"

namespace tracker {
namespace {

TEST(SavingsStore, FormatSuffixSetsBothTexts) {
  StepTestPc pc;
  currentNumber = 11;
  formatSuffix();
  EXPECT_EQ(numberText, "11");
  EXPECT_EQ(numberSuffix, "011");
  EXPECT_EQ(savingsPath("WATCH", numberSuffix), "C:\\SAVE\\WATCH.011");
}

TEST(SavingsStore, NoWarningWhenNothingIsInTheWay) {
  StepTestPc pc;
  EXPECT_FALSE(warnIfSavingExists("C:\\SAVE\\WATCH.004"));
  EXPECT_FALSE(common::savingsClash);
  // Twenty-five bare line ends mean a blank screen: without a clash nothing may be shown.
  EXPECT_EQ(StepTestPc::screen(), std::string(25, '\n'));
}

TEST(SavingsStore, AnyEntryInTheWayIsAClash) {
  struct Case {
    const char* what;
    uint8_t attribute;  // set on a file; 0x10 makes a folder instead
  } cases[] = {{"plain file", 0}, {"hidden system file", 0x06}, {"read-only file", 0x01},
               {"folder", 0x10}};
  for (const Case& c : cases) {
    StepTestPc pc;
    if (c.attribute == 0x10) {
      pc.pc.makeFolder("C:\\SAVE\\WATCH.004");
    } else {
      pc.pc.write("C:\\SAVE\\WATCH.004", "OLD\r\n");
      platform::setFileAttributes("C:\\SAVE\\WATCH.004", c.attribute);
    }
    // Starts from a colour other than white, so the white found at the end must come from the
    // warning.
    platform::setForeground(7);
    // The lower-case path finds the upper-case file, and the warning shows the path as it was
    // passed.
    EXPECT_TRUE(warnIfSavingExists("C:\\SAVE\\watch.004")) << c.what;
    EXPECT_TRUE(common::savingsClash) << c.what;
    for (int row = 1; row <= 4; ++row) {
      EXPECT_EQ(platform::screenRowText(row), "M" + std::to_string(13 + row)) << c.what;
      EXPECT_EQ(platform::cellAttribute(1, row) & 0x0F, 4) << c.what;  // red
    }
    EXPECT_EQ(platform::screenRowText(5), "C:\\SAVE\\watch.004") << c.what;
    EXPECT_EQ(platform::cellAttribute(1, 5) & 0x0F, 14) << c.what;  // yellow
    EXPECT_EQ(platform::textAttribute() & 0x0F, 15) << c.what;      // white afterwards
    EXPECT_EQ(pc.pc.exists("C:\\SAVE\\WATCH.004"), true) << c.what;
  }
}

TEST(SavingsStore, OneWarningNamesEverySavingInTheWay) {
  StepTestPc pc;
  pc.pc.write("C:\\SAVE\\WIN.004", "old\r\n");
  pc.pc.makeFolder("C:\\SAVE\\SYSDIR.004");
  EXPECT_FALSE(warnIfSavingsExist({"C:\\SAVE\\WINDIR.004", "C:\\SAVE\\SYSTEM.004"}));
  EXPECT_FALSE(common::savingsClash);
  EXPECT_EQ(StepTestPc::screen(), std::string(25, '\n'));

  // Two of the four paths exist, and they keep the order of the call, not that of their creation;
  // the missing ones leave no gap, so row 7 is empty.
  EXPECT_TRUE(warnIfSavingsExist(
      {"C:\\SAVE\\WINDIR.004", "C:\\SAVE\\SYSDIR.004", "C:\\SAVE\\WIN.004", "C:\\SAVE\\SYSTEM.004"}));
  EXPECT_TRUE(common::savingsClash);
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(platform::screenRowText(row), "M" + std::to_string(13 + row));
  EXPECT_EQ(platform::screenRowText(5), "C:\\SAVE\\SYSDIR.004");
  EXPECT_EQ(platform::screenRowText(6), "C:\\SAVE\\WIN.004");
  EXPECT_EQ(platform::cellAttribute(1, 6) & 0x0F, 14);  // yellow
  EXPECT_EQ(platform::screenRowText(7), "");
}

}  // namespace
}  // namespace tracker
