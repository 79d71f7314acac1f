/*
 * Drives the text console through its public calls and checks what they leave in video memory, in
 * the BIOS data bytes, and in the window and attribute getters. Window, attribute, cursor and fed
 * keys are state shared by the whole process, so the fixture resets them before each test. Cursor
 * calls count from 1 within the window; setWindow, screenRowText and cellAttribute count from 1 on
 * the screen; windowCorners and the BIOS cursor bytes count from 0.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include "platform/io_status.h"
#include "platform/console/screen_memory.h"

namespace platform {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Console output checks for a pending I/O status first, so one left by an earlier test would
    // stop this test's first write.
    resetIoStatus();
    resetConsoleForTests();
  }
};

TEST_F(ConsoleTest, StartsAsABlank80By25Screen) {
  EXPECT_EQ(screenRows(), 25);
  EXPECT_EQ(peekBiosWord(biosScreenColumns), 80);
  // 80 columns by 25 rows, two bytes a cell.
  EXPECT_EQ(peekBiosWord(biosPageSize), 4000);
  EXPECT_EQ(peekBiosByte(biosRowsMinusOne), 24);
  EXPECT_EQ(peekBiosWord(biosKeyboardStart), 0x1E);
  EXPECT_EQ(peekBiosWord(biosKeyboardEnd), 0x3E);
  WindowCorners corners = windowCorners();
  EXPECT_EQ(corners.left, 0);
  EXPECT_EQ(corners.top, 0);
  EXPECT_EQ(corners.right, 79);
  EXPECT_EQ(corners.bottom, 24);
  EXPECT_EQ(textAttribute(), 0x07);
  EXPECT_EQ(screenRowText(1), "");
  EXPECT_EQ(cellAttribute(80, 25), 0x07);
}

TEST_F(ConsoleTest, RowsFromTheBiosByteAreOnly25Or43Or50) {
  // The byte plus one is rounded down to a supported height, and never below 25: 44 means 45 rows
  // and gives 43, 29 means 30 and gives 25. The sum is an int, so 255 gives 256 and then 50 rather
  // than wrapping to 0.
  struct Case {
    uint8_t rowsMinusOne;
    int rows;
  } cases[] = {{24, 25}, {42, 43}, {49, 50}, {0, 25}, {29, 25}, {44, 43}, {200, 50}, {255, 50}};
  for (const Case& c : cases) {
    pokeBiosByte(biosRowsMinusOne, c.rowsMinusOne);
    EXPECT_EQ(screenRows(), c.rows) << int(c.rowsMinusOne);
  }
  // A whole-screen window on a bad byte stays inside video memory.
  pokeBiosByte(biosRowsMinusOne, 255);
  EXPECT_EQ(screenRowText(1), "");
  setWindow(1, 1, 80, 256);
  EXPECT_EQ(windowCorners().bottom, 24) << "a window below row 50 is ignored";
  setWindow(1, 1, 80, screenRows());
  clearWindow();
  EXPECT_EQ(windowCorners().bottom, 49);
  pokeBiosByte(biosRowsMinusOne, 24);
}

TEST_F(ConsoleTest, OutputStaysInTheWindowWhateverTheCursorBytesSay) {
  setWindow(11, 3, 20, 7);
  // Column 250 is clamped to the window's right edge, 19 counted from 0; row 5 is already inside.
  // The x therefore lands in screen column 20 of row 6, and the wrap after it moves the cursor to
  // window column 1, row 5.
  pokeBiosByte(biosCursorColumn, 250);
  pokeBiosByte(biosCursorRow, 5);
  writeText("x");
  EXPECT_EQ(screenRowText(6), std::string(19, ' ') + "x");
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(cursorRow(), 5);
}

TEST_F(ConsoleTest, TextGoesIntoVideoMemoryAtTheCursor) {
  moveCursor(3, 2);
  writeText("Ab");
  // A cell is its character byte followed by its attribute byte, so cell[2] is the character of
  // the next column.
  const uint8_t* cell = videoMemory() + (1 * 80 + 2) * 2;
  EXPECT_EQ(cell[0], 'A');
  EXPECT_EQ(cell[1], 0x07);
  EXPECT_EQ(cell[2], 'b');
  EXPECT_EQ(cursorColumn(), 5);
  EXPECT_EQ(cursorRow(), 2);
  EXPECT_EQ(peekBiosByte(biosCursorColumn), 4);
  EXPECT_EQ(peekBiosByte(biosCursorRow), 1);
  EXPECT_EQ(screenRowText(2), "  Ab");
}

TEST_F(ConsoleTest, TextWrapsAtTheWindowsRightEdge) {
  setWindow(11, 5, 15, 8);
  writeText("abcdefgh");
  EXPECT_EQ(screenRowText(5), "          abcde");
  EXPECT_EQ(screenRowText(6), "          fgh");
  EXPECT_EQ(cursorColumn(), 4);
  EXPECT_EQ(cursorRow(), 2);
}

TEST_F(ConsoleTest, LineFeedOnTheLastRowScrollsOnlyTheWindow) {
  for (int row = 1; row <= 25; ++row) {
    moveCursor(1, row);
    writeText("xxxxxxxxxxxxxxxxxxxx");
  }
  // Four columns by three rows, with x cells on every side to show any spill. The writes replace
  // single cells, so the x cells after each digit stay and move up with it.
  setWindow(3, 2, 6, 4);
  setBackground(1);
  writeLine("1");
  writeLine("2");
  writeLine("3");  // the window's last row: this line feed scrolls
  EXPECT_EQ(screenRowText(1), "xxxxxxxxxxxxxxxxxxxx");
  EXPECT_EQ(screenRowText(2), "xx2xxxxxxxxxxxxxxxxx");
  EXPECT_EQ(screenRowText(3), "xx3xxxxxxxxxxxxxxxxx");
  EXPECT_EQ(screenRowText(4), "xx    xxxxxxxxxxxxxx");
  EXPECT_EQ(screenRowText(5), "xxxxxxxxxxxxxxxxxxxx");
  EXPECT_EQ(cellAttribute(3, 4), 0x17) << "the new line is blank in the current attribute";
  EXPECT_EQ(cellAttribute(7, 4), 0x07);
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(cursorRow(), 3);
}

TEST_F(ConsoleTest, WritingTheBottomRightCellScrollsAtOnce) {
  // The h fills the last cell, and the wrap that follows it scrolls at once: abcd is lost and efgh
  // moves up.
  setWindow(1, 1, 4, 2);
  writeText("abcdefgh");
  EXPECT_EQ(screenRowText(1), "efgh");
  EXPECT_EQ(screenRowText(2), "");
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(cursorRow(), 2);
}

TEST_F(ConsoleTest, ControlCharactersActAsOnThePcConsole) {
  // LF keeps the column, so the X after abc lands in column 4 of the next row. BS only moves the
  // cursor; the c disappears because X overwrites it.
  struct Case {
    const char* text;
    const char* row1;
    const char* row2;
    int column, row;
  } cases[] = {
      {"abc\rX", "Xbc", "", 2, 1},
      {"abc\nX", "abc", "   X", 5, 2},
      {"abc\bX", "abX", "", 4, 1},
      {"\b\bX", "X", "", 2, 1},  // BS stops at the window's left edge
      {"a\ab", "ab", "", 3, 1},  // BEL shows nothing
      {"\x01\x1b\xc9", "\u263a\u2190\u2554", "", 4, 1},  // other bytes are glyphs: ☺←╔
  };
  for (const Case& c : cases) {
    resetConsoleForTests();
    writeText(c.text);
    EXPECT_EQ(screenRowText(1), c.row1) << c.text;
    EXPECT_EQ(screenRowText(2), c.row2) << c.text;
    EXPECT_EQ(cursorColumn(), c.column) << c.text;
    EXPECT_EQ(cursorRow(), c.row) << c.text;
  }
}

TEST_F(ConsoleTest, SetWindowIgnoresEmptyAndOffScreenRectangles) {
  setWindow(10, 5, 20, 10);
  // Each rectangle breaks one condition: left, top, right, bottom, then left past right and top
  // past bottom.
  for (auto [l, t, r, b] : {std::array{0, 1, 10, 10}, {1, 0, 10, 10}, {1, 1, 81, 10},
                            {1, 1, 10, 26}, {11, 1, 10, 10}, {1, 11, 10, 10}}) {
    setWindow(l, t, r, b);
    WindowCorners corners = windowCorners();
    EXPECT_EQ(corners.left, 9);
    EXPECT_EQ(corners.top, 4);
    EXPECT_EQ(corners.right, 19);
    EXPECT_EQ(corners.bottom, 9);
  }
  setWindow(1, 1, 80, 25);
  EXPECT_EQ(windowCorners().bottom, 24);
}

TEST_F(ConsoleTest, MoveCursorIgnoresPositionsOutsideTheWindow) {
  setWindow(10, 5, 20, 10);
  moveCursor(4, 3);
  // The window is 11 columns by 6 rows, so column 12 and row 7 are the first positions outside it.
  for (auto [column, row] : {std::pair{0, 1}, {1, 0}, {12, 1}, {1, 7}, {-1, -1}}) {
    moveCursor(column, row);
    EXPECT_EQ(cursorColumn(), 4);
    EXPECT_EQ(cursorRow(), 3);
  }
  moveCursor(11, 6);
  EXPECT_EQ(cursorColumn(), 11);
  EXPECT_EQ(cursorRow(), 6);
}

TEST_F(ConsoleTest, ClearWindowBlanksOnlyTheWindowInTheCurrentAttribute) {
  for (int row = 1; row <= 4; ++row) {
    moveCursor(1, row);
    writeText("zzzzzz");
  }
  setWindow(2, 2, 4, 3);
  setForeground(14);
  setBackground(4);
  // Moves off (1, 1), where setWindow put the cursor, so that the final checks prove clearWindow
  // brought it back.
  moveCursor(2, 2);
  clearWindow();
  EXPECT_EQ(screenRowText(1), "zzzzzz");
  EXPECT_EQ(screenRowText(2), "z   zz");
  EXPECT_EQ(screenRowText(3), "z   zz");
  EXPECT_EQ(screenRowText(4), "zzzzzz");
  EXPECT_EQ(cellAttribute(2, 2), 0x4E);
  EXPECT_EQ(cellAttribute(4, 3), 0x4E);
  EXPECT_EQ(cellAttribute(5, 3), 0x07);
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(cursorRow(), 1);
}

TEST_F(ConsoleTest, ColoursAndBlinkMakeTheAttribute) {
  struct Case {
    int foreground, background;
    uint8_t attribute;
  } cases[] = {
      {15, 1, 0x1F}, {4, 7, 0x74}, {14 + 128, 0, 0x8E},  // above 15: blink + low four bits
      {16 + 2, 3, 0xB2}, {9, 8 + 2, 0x29},               // background: low three bits only
  };
  for (const Case& c : cases) {
    setTextAttribute(0x07);
    // setForeground replaces the blink bit, while setBackground keeps it: 18 gives 0x82, and
    // background 3 then makes 0xB2.
    setForeground(c.foreground);
    setBackground(c.background);
    EXPECT_EQ(textAttribute(), c.attribute) << c.foreground << " on " << c.background;
  }
  setTextAttribute(0x8E);
  setForeground(2);
  EXPECT_EQ(textAttribute(), 0x02) << "a plain colour clears the blink bit";
  setForeground(12);
  setBackground(1);
  writeText("r");
  EXPECT_EQ(cellAttribute(1, 1), 0x1C);
}

TEST_F(ConsoleTest, NumbersAndLines) {
  writeNumber(-42);
  writeLine(" ok");
  writeNumber(0);
  EXPECT_EQ(screenRowText(1), "-42 ok");
  EXPECT_EQ(screenRowText(2), "0");
}

TEST_F(ConsoleTest, CursorShapeIsKeptInTheBiosData) {
  setCursorShape(0x20, 0);
  EXPECT_EQ(peekBiosByte(biosCursorStartLine), 0x20);
  setCursorShape(6, 7);
  EXPECT_EQ(peekBiosByte(biosCursorStartLine), 6);
  EXPECT_EQ(peekBiosByte(biosCursorEndLine), 7);
}

TEST_F(ConsoleTest, ReadTypedLineEchoesAndEditsWithBackspace) {
  // Backspace removes the x. Left arrives as 0 and a scan code, both consumed without moving the
  // insertion point, so d is appended.
  feedKeysForTests("abx<Bksp>c<Left>d<Enter>");
  writeText("> ");
  EXPECT_EQ(readTypedLine(), "abcd");
  EXPECT_EQ(screenRowText(1), "> abcd");
  EXPECT_EQ(cursorRow(), 2);
  // Characters past the limit are dropped, but typing still goes on until Enter.
  feedKeysForTests("123456<Enter>");
  EXPECT_EQ(readTypedLine(4), "1234");
}

TEST_F(ConsoleTest, EscEndsATypedLineOnlyWhereAsked) {
  feedKeysForTests("ab<Esc>c<Enter>");
  EXPECT_EQ(readTypedLine(), "abc") << "passed over";
  feedKeysForTests("ab<Esc>");
  EXPECT_EQ(readTypedLineUnlessEsc(), std::nullopt);
  EXPECT_EQ(cursorRow(), 3) << "the line ended";
  feedKeysForTests("cd<Enter>");
  EXPECT_EQ(readTypedLineUnlessEsc(), "cd");
}

TEST_F(ConsoleTest, ConsoleOutputStopsForAPendingIoStatus) {
  // The statement runs in a child process, so its exit does not end the test run. writeText checks
  // the pending status before putting out a byte, and the 5 becomes the exit code.
  EXPECT_EXIT(
      {
        setIoChecking(false);
        ioFailed(5, std::source_location::current());
        setIoChecking(true);
        writeText("never");
      },
      ::testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace platform
