#include "remover/register_rewrite.h"

#include <gtest/gtest.h>

#include "platform/io_status.h"
#include "remover/step_test_pc.h"

namespace remover {
namespace {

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

    const std::string now = pc.pc.read("C:\\SAVE\\NOMEINST.DAT");
    rewriteRegister();
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\NOMEINST.DAT"), now) << "a second call changes nothing";
  }
}

TEST(RegisterRewrite, AFailureLeavesTheOldRegisterAndStaysPending) {
  StepTestPc pc;
  pc.pc.write("C:\\SAVE\\NOMEINST.DAT", "1 A\r\n4 B\r\n");
  pc.pc.makeFolder("C:\\SAVE\\RIPULO18.$$$");
  chosenLine = "1 A";
  chosenOccurrence = 1;
  rewriteRegister();
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\NOMEINST.DAT"), "1 A\r\n4 B\r\n");
  EXPECT_NE(platform::ioStatus(), 0);
  EXPECT_EQ(chosenOccurrence, 1);
}

TEST(RegisterRewrite, ALineNoLongerThereChangesNothing) {
  StepTestPc pc;
  pc.pc.write("C:\\SAVE\\NOMEINST.DAT", "1 A\r\n");
  chosenLine = "4 B";
  chosenOccurrence = 1;
  rewriteRegister();
  EXPECT_EQ(platform::ioStatus(), 0);
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\NOMEINST.DAT"), "1 A\r\n");
  EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\RIPULO18.$$$"));
}

}  // namespace
}  // namespace remover
