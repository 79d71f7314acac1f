/*
 * Drives the list of lines from start to release and judges it by what reaches the screen. A test
 * starts a list, appends lines with the last one flagged as closing, shows a range, then reads
 * rows back from video memory. The list and the console outlive a single test, so the fixture
 * resets the console before each one and frees the list after it.
 */
#include "conkit/line_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/console.h"
#include "platform/console/screen_memory.h"

namespace conkit {
namespace {

/// A screen row as code page 437 bytes, trailing blanks removed.
std::string rowText(int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) {
    // A cell takes two bytes and the character is the first, so row 2, column 1 is read at byte
    // (80 + 0) * 2 = 160.
    text += static_cast<char>(platform::videoMemory()[((row - 1) * 80 + column - 1) * 2]);
  }
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is an empty text.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

/// Lines "line 1" to "line n", the last one closing the list.
void buildLines(int n) {
  startLines();
  for (int i = 1; i <= n; ++i) appendLine(Text255("line " + std::to_string(i)), i == n);
}

class LineListTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::resetConsoleForTests(); }
  void TearDown() override { freeLines(); }
};

TEST_F(LineListTest, ShowsAtMostLimitMinusOneLines) {
  const struct {
    uint16_t first, limit;
    int firstShown, lastShown;  // lastShown < firstShown: nothing
  } cases[] = {
      {3, 11, 3, 12},  {1, 2, 1, 1},    {1, 1, 1, 20},  {5, 0, 5, 20},  {1, 15, 1, 14},
      {18, 15, 18, 20}, {1, 21, 1, 20}, {1, 22, 1, 20}, {20, 2, 20, 20}, {0, 3, 1, 2},
      {21, 5, 1, 0},    {300, 5, 1, 0},
  };
  buildLines(20);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ", " << c.limit);
    platform::clearWindow();
    showLines(c.first, c.limit);
    const int shown = c.lastShown - c.firstShown + 1;
    for (int row = 1; row <= shown; ++row) {
      EXPECT_EQ(rowText(row), "line " + std::to_string(c.firstShown + row - 1));
    }
    EXPECT_EQ(rowText(shown + 1), "");
    EXPECT_EQ(platform::cursorRow(), shown + 1);
    EXPECT_EQ(platform::cursorColumn(), 1);
  }
}

TEST_F(LineListTest, OneLineListFromTheFinalAppendOnly) {
  startLines();
  appendLine("only", true);
  EXPECT_EQ(lineCount, 0);
  showLines(1, 2);
  EXPECT_EQ(rowText(1), "only");
  EXPECT_EQ(rowText(2), "");
}

TEST_F(LineListTest, CountsTheNodesAfterTheFirst) {
  startLines();
  EXPECT_EQ(lineCount, 0);
  appendLine("title", false);
  appendBlankLine();
  appendLine("entry", false);
  EXPECT_EQ(lineCount, 3);
  appendLine("", true);
  EXPECT_EQ(lineCount, 3);
  showLines(1, 0);
  EXPECT_EQ(rowText(1), "title");
  EXPECT_EQ(rowText(2), "");
  EXPECT_EQ(rowText(3), "entry");
  EXPECT_EQ(platform::cursorRow(), 5);  // the closing empty line is shown too
}

TEST_F(LineListTest, LinesAreCutAt80) {
  startLines();
  appendLine(Text255(std::string(100, 'x')), false);
  appendLine("next", true);
  showLines(1, 0);
  EXPECT_EQ(rowText(1), std::string(80, 'x'));
  // The 80 characters fill row 1 exactly, and the 20 cut ones must not spill over. Which row
  // "next" lands on is left open.
  EXPECT_NE(rowText(2).substr(0, 1), "x");
  EXPECT_EQ(rowText(2).find('x'), std::string::npos);
}

TEST_F(LineListTest, ShowsTheSameListAgain) {
  buildLines(5);
  showLines(2, 3);
  platform::clearWindow();
  showLines(2, 3);
  EXPECT_EQ(rowText(1), "line 2");
  EXPECT_EQ(rowText(2), "line 3");
  EXPECT_EQ(rowText(3), "");
}

TEST_F(LineListTest, NothingAfterFreeAndANewListAfterStart) {
  buildLines(5);
  freeLines();
  showLines(1, 0);
  EXPECT_EQ(rowText(1), "");
  freeLines();  // releasing no list is harmless

  buildLines(3);
  buildLines(2);  // starting again drops the list before
  showLines(1, 0);
  EXPECT_EQ(rowText(1), "line 1");
  EXPECT_EQ(rowText(2), "line 2");
  EXPECT_EQ(rowText(3), "");
  // Two nodes give 1, since the closing append is not counted; the three lines of the dropped list
  // leave no trace.
  EXPECT_EQ(lineCount, 1);
}

TEST_F(LineListTest, HoldsManyLines) {
  buildLines(5000);
  EXPECT_EQ(lineCount, 4999);
  showLines(4998, 0);
  EXPECT_EQ(rowText(1), "line 4998");
  EXPECT_EQ(rowText(3), "line 5000");
}

}  // namespace
}  // namespace conkit
