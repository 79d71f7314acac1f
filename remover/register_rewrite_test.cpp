/*
 * Runs rewriteRegister on a NOMEINST.DAT written to a fresh StepTestPc for every case and compares
 * the bytes left behind. The line to drop travels in two globals, chosenLine and chosenOccurrence,
 * so both must be set before the call. The outcome shows in the file, in the status from
 * platform::ioStatus and in chosenOccurrence, which the rewrite sets to 0 only on success.
 */
#include "remover/register_rewrite.h"

#include <gtest/gtest.h>

#include "platform/dos/dir_search.h"
#include "platform/io_status.h"
#include "remover/step_test_pc.h"

namespace remover {
namespace {

// With two lines "1 A" and occurrence 2, the first match raises the count to 1 and is kept, the
// second reaches 2 and is dropped. Kept lines are written back with a line end, so a final "4 B"
// without one comes back as "4 B\r\n".
TEST(RegisterRewrite, OnlyTheChosenLineLeaves) {
  struct Case {
    const char* what;
    std::string before;
    const char* chosen;
    int16_t occurrence;
    std::string after;  ///< "" for no register at all
  } cases[] = {
      {"the middle of three", "1 A\r\n4 B\r\n7 C\r\n", "4 B", 1, "1 A\r\n7 C\r\n"},
      {"one of two of one name", "1 Same\r\n4 Same\r\n", "4 Same", 1, "1 Same\r\n"},
      {"the second of two equal lines", "1 A\r\n1 A\r\n4 B\r\n", "1 A", 2, "1 A\r\n4 B\r\n"},
      {"the only line", "1 A\r\n", "1 A", 1, ""},
      {"empty lines and lines without a blank stay", "\r\nx\r\n1 A\r\n", "1 A", 1, "\r\nx\r\n"},
      {"a last line without its end", "1 A\r\n4 B", "1 A", 1, "4 B\r\n"},
      {"what follows a Ctrl-Z stays behind the lines", "1 A\r\n4 B\r\n\x1a" "7 C\r\n", "1 A", 1,
       "4 B\r\n\x1a" "7 C\r\n"},
      {"a line cut by a Ctrl-Z gets its end", "1 A\r\n4 B\x1a" "7 C", "1 A", 1, "4 B\r\n\x1a" "7 C"},
      {"nothing but what follows a Ctrl-Z left", "1 A\r\n\x1a" "7 C\r\n", "1 A", 1, ""},
      {"nothing but empty lines left", "\r\n1 A\r\n\r\n", "1 A", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepTestPc pc;
    pc.pc.write("C:\\SAVE\\NOMEINST.DAT", c.before);
    pc.pc.write("C:\\SAVE\\TEMP.DAT", "Pending\r\n");
    chosenLine = c.chosen;
    chosenOccurrence = c.occurrence;
    rewriteRegister();
    EXPECT_EQ(platform::ioStatus(), 0);
    EXPECT_EQ(pc.pc.exists("C:\\SAVE\\NOMEINST.DAT"), !c.after.empty());
    if (!c.after.empty()) {
      EXPECT_EQ(pc.pc.read("C:\\SAVE\\NOMEINST.DAT"), c.after);
    }
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\TEMP.DAT"), "Pending\r\n") << "the tracker's pending name";
    EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\RIPULO18.$$$"));
    EXPECT_EQ(chosenOccurrence, 0);

    // The 0 in chosenOccurrence makes this call return before it opens a file.
    const std::string now = pc.pc.read("C:\\SAVE\\NOMEINST.DAT");
    rewriteRegister();
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\NOMEINST.DAT"), now) << "a second call changes nothing";
  }
}

// The cases fail at three different steps: creating the scratch file, replacing the register, and
// erasing it. A register of "1 A" alone keeps no line, so it takes the erase path and makes no
// scratch file.
TEST(RegisterRewrite, AFailureLeavesTheOldRegisterAndStaysPending) {
  struct Case {
    const char* what;
    const char* before;
    bool scratchIsAFolder;
  } cases[] = {
      {"the scratch file cannot be made", "1 A\r\n4 B\r\n", true},
      {"the register cannot be replaced", "1 A\r\n4 B\r\n", false},
      {"the register cannot be erased", "1 A\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepTestPc pc;
    pc.pc.write("C:\\SAVE\\NOMEINST.DAT", c.before);
    if (c.scratchIsAFolder) {
      pc.pc.makeFolder("C:\\SAVE\\RIPULO18.$$$");
    } else {
      // A read-only register can still be read, so the failure comes only at the replace or the
      // erase.
      ASSERT_EQ(platform::setFileAttributes("C:\\SAVE\\NOMEINST.DAT", platform::attrReadOnly), 0);
    }
    chosenLine = "1 A";
    chosenOccurrence = 1;
    rewriteRegister();
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\NOMEINST.DAT"), c.before);
    EXPECT_NE(platform::ioStatus(), 0);
    EXPECT_EQ(chosenOccurrence, 1);
    // In the folder case the name belongs to the folder made above.
    if (!c.scratchIsAFolder) {
      EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\RIPULO18.$$$"));
    }
  }
}

// Without a match nothing is dropped, and the rewrite returns before it creates the scratch file.
TEST(RegisterRewrite, ALineNotInTheRegisterChangesNothing) {
  struct Case {
    const char* what;
    std::string before;
  } cases[] = {
      {"gone since the choice", "1 A\r\n"},
      {"only after a Ctrl-Z, where no reader sees it", "1 A\r\n\x1a" "4 B\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepTestPc pc;
    pc.pc.write("C:\\SAVE\\NOMEINST.DAT", c.before);
    chosenLine = "4 B";
    chosenOccurrence = 1;
    rewriteRegister();
    EXPECT_EQ(platform::ioStatus(), 0);
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\NOMEINST.DAT"), c.before);
    EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\RIPULO18.$$$"));
  }
}

}  // namespace
}  // namespace remover
