/*
 * Checks the round trip of the pending name and first number through TEMP.DAT, and the file's
 * deletion. The writer and reader share pendingName and pendingFirstNumber, so the tests overwrite
 * these before reading to prove that the values come from the file. Contents written by hand cover
 * the lines keptFirstNumber refuses.
 */
#include "tracker/pending_installation.h"

#include <gtest/gtest.h>

#include "tracker/state.h"
#include "tracker/step_test_pc.h"

namespace tracker {
namespace {

TEST(PendingInstallation, TheNameAndTheFirstNumberOnTwoLines) {
  StepTestPc pc;
  pendingName = "My App 2.0";
  writePendingInstallation(7);
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\TEMP.DAT"), "My App 2.0\r\n7\r\n");

  pendingName = "";
  readPendingInstallation();
  EXPECT_EQ(pendingName, "My App 2.0");
  EXPECT_EQ(pendingFirstNumber, 7);
}

// A refused second line gives 0 and leaves the name intact: 5 fails because 5 % 3 is 2, 1000
// because it has four characters. In the "Empty" case the blank second line decides, and the 7
// below it is never read.
TEST(PendingInstallation, WhatTheSecondLineKeeps) {
  struct Case {
    const char* content;
    const char* name;
    int16_t kept;
  } cases[] = {
      {"Old form\r\n", "Old form", 0},  // a name alone: the register gives the number
      {"Cut\r\n4", "Cut", 4},           // no line end after the number
      {"Linux\n4\n", "Linux", 4},
      {"Edge\r\n997\r\n", "Edge", 997},  // 997, 998 and 999
      {"Zeros\r\n004\r\n", "Zeros", 4},
      {"\r\n1\r\n", "", 1},  // an empty name
      {"Not 3k+1\r\n5\r\n", "Not 3k+1", 0},
      {"Too high\r\n1000\r\n", "Too high", 0},
      {"Zero\r\n0\r\n", "Zero", 0},
      {"Blank\r\n 4\r\n", "Blank", 0},
      {"Word\r\n4x\r\n", "Word", 0},
      {"Empty\r\n\r\n7\r\n", "Empty", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    StepTestPc pc;
    pc.pc.write("C:\\SAVE\\temp.dat", c.content);
    // Neither a kept number nor 0, so a reader that left the old value alone would fail.
    pendingFirstNumber = 99;
    readPendingInstallation();
    EXPECT_EQ(pendingName, c.name);
    EXPECT_EQ(pendingFirstNumber, c.kept);
  }
}

TEST(PendingInstallation, DeletedOnceDoneAndAFailureIsReported) {
  StepTestPc pc;
  pc.pc.write("C:\\SAVE\\TEMP.DAT", "Done\r\n1\r\n");
  deletePendingInstallation();
  EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\TEMP.DAT"));
  EXPECT_EQ(StepTestPc::screen(), std::string(25, '\n'));

  deletePendingInstallation();  // gone already: DOS error 2, and the run goes on
  EXPECT_NE(StepTestPc::screen(), std::string(25, '\n'));
  // The deletion has already collected the error status, so none is left pending to upset a later
  // check.
  EXPECT_EQ(platform::ioStatus(), 0);
}

}  // namespace
}  // namespace tracker
