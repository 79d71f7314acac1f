#include "conkit/framed_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console/console.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen_memory.h"

namespace conkit {
namespace {

// The screen as the programs see it at segment B800h, 1-based (column, row).
char cellChar(int column, int row) {
  return static_cast<char>(platform::videoMemory()[((row - 1) * 80 + column - 1) * 2]);
}
uint8_t cellAttr(int column, int row) {
  return platform::videoMemory()[((row - 1) * 80 + column - 1) * 2 + 1];
}
/// Columns from..to of a screen row, as code page 437 bytes.
std::string cells(int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) text += cellChar(column, row);
  return text;
}
uint8_t attribute(int foreground, int background) {
  return static_cast<uint8_t>(foreground | background << 4);
}

class FramedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::resetConsoleForTests(); }
};

constexpr char errorLine[] = "ERRORE IN PROCEDURA \"FINESTRA\": E' TROPPO PICCOLA!";

TEST_F(FramedWindowTest, SmallestFrameIsSixByOne) {
  FramedWindow(3, 2, 10, 4, 1, 15, 2, 14, 1, "");
  EXPECT_EQ(cells(2, 3, 10), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB");  // ╔══════╗
  EXPECT_EQ(cells(3, 3, 10), "\xBA      \xBA");                   // ║      ║
  EXPECT_EQ(cells(4, 3, 10), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC");  // ╚══════╝
  for (int column = 3; column <= 10; ++column) {
    EXPECT_EQ(cellAttr(column, 2), attribute(15, 2)) << column;
    EXPECT_EQ(cellAttr(column, 4), attribute(15, 2)) << column;
  }

  // The interior is now the window, cleared in the inner colours.
  const platform::WindowCorners inner = platform::windowCorners();
  EXPECT_EQ(inner.left, 3);
  EXPECT_EQ(inner.top, 2);
  EXPECT_EQ(inner.right, 8);
  EXPECT_EQ(inner.bottom, 2);
  EXPECT_EQ(platform::cursorColumn(), 1);
  EXPECT_EQ(platform::cursorRow(), 1);
  EXPECT_EQ(platform::textAttribute(), attribute(14, 1));
  for (int column = 4; column <= 9; ++column) EXPECT_EQ(cellAttr(column, 3), attribute(14, 1));
}

TEST_F(FramedWindowTest, TooSmallWritesTheErrorLineOnly) {
  const struct {
    int16_t left, top, right, bottom;
  } cases[] = {
      {3, 2, 9, 4},    // interior 5 wide
      {3, 2, 10, 3},   // interior 0 high
      {10, 10, 3, 2},  // corners swapped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.right);
    platform::resetConsoleForTests();
    platform::setTextAttribute(attribute(7, 0));
    platform::moveCursor(5, 7);
    FramedWindow(c.left, c.top, c.right, c.bottom, 1, 15, 2, 14, 1, "title");

    EXPECT_EQ(cells(7, 5, 4 + sizeof errorLine - 1), errorLine);
    EXPECT_EQ(platform::cursorColumn(), 1);
    EXPECT_EQ(platform::cursorRow(), 8);
    EXPECT_EQ(platform::textAttribute(), attribute(7, 0));
    const platform::WindowCorners window = platform::windowCorners();
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, 79);
    EXPECT_EQ(window.bottom, 24);
    EXPECT_EQ(cellChar(3, 2), ' ');
  }
}

// Interior 10 wide (columns 2 to 11): the title is centred with pad
// (10 - length) div 2 on the left.
TEST_F(FramedWindowTest, TitleIsCentredOrReplaced) {
  const struct {
    const char* title;
    const char* topRow;
  } cases[] = {
      {"", "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB"},
      {"AB", "\xC9\xCD\xCD\xCD\xCD" "AB" "\xCD\xCD\xCD\xCD\xBB"},
      {"ABC", "\xC9\xCD\xCD\xCD" "ABC" "\xCD\xCD\xCD\xCD\xBB"},
      {"0123456789", "\xC9" "0123456789" "\xBB"},
      {"0123456789A", "\xC9\xCD\xCD" "errore" "\xCD\xCD\xBB"},
      {" Help ", "\xC9\xCD\xCD" " Help " "\xCD\xCD\xBB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    platform::resetConsoleForTests();
    FramedWindow(1, 1, 12, 5, 1, 14, 1, 14, 1, c.title);
    EXPECT_EQ(cells(1, 1, 12), c.topRow);
    EXPECT_EQ(cellAttr(7, 1), attribute(14, 1));
  }
}

TEST_F(FramedWindowTest, StylesChooseTheirCharacters) {
  const struct {
    int16_t style;
    const char* top;
    const char* middle;
    const char* bottom;
  } cases[] = {
      {0, "        ", "        ", "        "},
      {1, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB", "\xBA      \xBA", "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC"},
      {2, "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xB8", "\xB3      \xB3", "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xBE"},
      {3, "\xD6\xC4\xC4\xC4\xC4\xC4\xC4\xB7", "\xBA      \xBA", "\xD3\xC4\xC4\xC4\xC4\xC4\xC4\xBD"},
      {4, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3      \xB3", "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    platform::resetConsoleForTests();
    FramedWindow(1, 1, 8, 4, c.style, 15, 4, 15, 4, "");
    EXPECT_EQ(cells(1, 1, 8), c.top);
    EXPECT_EQ(cells(2, 1, 8), c.middle);
    EXPECT_EQ(cells(3, 1, 8), c.middle);
    EXPECT_EQ(cells(4, 1, 8), c.bottom);
    EXPECT_EQ(cellAttr(1, 1), attribute(15, 4));
  }
}

// The full-screen frame of the programs ends on the second-to-last row, and
// the last row stays as it was.
TEST_F(FramedWindowTest, FullScreenFrameLeavesTheLastRow) {
  FramedWindow(2, 2, 79, 24, 1, 15, 2, 15, 2, "");
  EXPECT_EQ(cellChar(2, 2), '\xC9');   // ╔
  EXPECT_EQ(cellChar(79, 24), '\xBC');  // ╝
  EXPECT_EQ(cellChar(1, 25), ' ');
  EXPECT_EQ(cellAttr(1, 25), attribute(7, 0));
  EXPECT_EQ(cellChar(1, 1), ' ');
  const platform::WindowCorners inner = platform::windowCorners();
  EXPECT_EQ(inner.left, 2);
  EXPECT_EQ(inner.top, 2);
  EXPECT_EQ(inner.right, 77);
  EXPECT_EQ(inner.bottom, 22);
}

// A frame drawn inside a smaller window takes that window's coordinates, and
// its interior is the interior of what was drawn.
TEST_F(FramedWindowTest, CoordinatesAreThoseOfTheWindowInForce) {
  platform::setWindow(11, 6, 60, 20);
  FramedWindow(1, 1, 10, 5, 4, 7, 0, 7, 0, "");
  EXPECT_EQ(cellChar(11, 6), '\xDA');   // ┌
  EXPECT_EQ(cellChar(20, 10), '\xD9');  // ┘
  const platform::WindowCorners inner = platform::windowCorners();
  EXPECT_EQ(inner.left, 11);
  EXPECT_EQ(inner.top, 6);
  EXPECT_EQ(inner.right, 18);
  EXPECT_EQ(inner.bottom, 8);
}

// The cursor stands at column 5 of row 3; column 0 and columns far past the
// window (texts of 82 characters and more) leave it there.
TEST_F(FramedWindowTest, WriteCentredStartsAtHalfTheRest) {
  const struct {
    std::size_t length;
    int startColumn;
  } cases[] = {
      {10, 35}, {0, 40}, {1, 39}, {2, 39}, {11, 34}, {78, 1}, {79, 5}, {80, 5}, {81, 5}, {100, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    platform::resetConsoleForTests();
    platform::moveCursor(5, 3);
    const std::string text(c.length, 'c');
    writeCentred(Text255(text));
    const int onRow = std::min<int>(static_cast<int>(c.length), 81 - c.startColumn);
    EXPECT_EQ(cells(3, 1, 80), std::string(c.startColumn - 1, ' ') + std::string(onRow, 'c') +
                                   std::string(81 - c.startColumn - onRow, ' '));
    EXPECT_EQ(platform::cursorColumn(), 1);
  }
}

TEST_F(FramedWindowTest, WriteCentredEndsTheLine) {
  platform::moveCursor(1, 3);
  writeCentred("0123456789");
  EXPECT_EQ(cells(3, 35, 44), "0123456789");
  EXPECT_EQ(cellChar(34, 3), ' ');
  EXPECT_EQ(cellChar(45, 3), ' ');
  EXPECT_EQ(platform::cursorColumn(), 1);
  EXPECT_EQ(platform::cursorRow(), 4);
}

// The centre is that of an 80-column line even in a narrower window; a
// column beyond the window leaves the text where the cursor stands.
TEST_F(FramedWindowTest, WriteCentredDoesNotFollowTheWindow) {
  platform::setWindow(1, 1, 40, 25);
  platform::moveCursor(3, 2);
  writeCentred("0123456789");
  EXPECT_EQ(cells(2, 35, 40), "012345");
  platform::setWindow(1, 1, 30, 25);
  platform::moveCursor(3, 2);
  writeCentred("abc");
  EXPECT_EQ(cells(2, 3, 5), "abc");
}

constexpr char empty = '\xB1';   // ▒
constexpr char filled = '\xDB';  // █

TEST_F(FramedWindowTest, ProgressBarOfWidth30) {
  const struct {
    int32_t percent;
    int filledCells;
    const char* figure;  // nullptr: none
  } cases[] = {
      {0, 0, "0%"},    {2, 0, "2%"},    {3, 1, "3%"},     {50, 16, "50%"},
      {99, 33, "99%"}, {100, 33, "100%"}, {101, 0, nullptr}, {-1, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    platform::resetConsoleForTests();
    platform::setBackground(1);
    platform::moveCursor(1, 5);
    drawProgressBar(c.percent, 30);

    const std::string figure = c.figure ? c.figure : "";
    const int figureEnd = 30 + static_cast<int>(figure.size());
    for (int column = 1; column <= 34; ++column) {
      SCOPED_TRACE(column);
      if (column > 30 && column <= figureEnd) {
        EXPECT_EQ(cellChar(column, 5), figure[column - 31]);
        EXPECT_EQ(cellAttr(column, 5), attribute(7, 1));
      } else if (column <= c.filledCells) {
        EXPECT_EQ(cellChar(column, 5), filled);
        EXPECT_EQ(cellAttr(column, 5), attribute(14, 1));
      } else if (column <= 30) {
        EXPECT_EQ(cellChar(column, 5), empty);
        EXPECT_EQ(cellAttr(column, 5), attribute(2, 1));
      } else {
        EXPECT_EQ(cellChar(column, 5), ' ');
      }
    }
    EXPECT_EQ(platform::cursorColumn(), 1);
    EXPECT_EQ(platform::cursorRow(), 5);
    EXPECT_EQ(platform::textAttribute() >> 4, 1) << "background untouched";
  }
}

// The figure goes to column width + 1 of the window, wherever the bar starts.
TEST_F(FramedWindowTest, ProgressFigureStandsAtAFixedColumn) {
  platform::moveCursor(10, 2);
  drawProgressBar(50, 30);
  EXPECT_EQ(cells(2, 10, 25), std::string(16, filled));
  EXPECT_EQ(cells(2, 26, 30), std::string(5, empty));
  EXPECT_EQ(cells(2, 31, 33), "50%");
  EXPECT_EQ(cells(2, 34, 39), std::string(6, empty));
  EXPECT_EQ(platform::cursorColumn(), 10);
  EXPECT_EQ(platform::cursorRow(), 2);
}

// Widths the programs never pass are clamped to 1..100.
TEST_F(FramedWindowTest, ProgressBarClampsTheWidth) {
  const struct {
    int16_t width;
    int32_t percent;
    int barCells;
    int filledCells;
  } cases[] = {
      {0, 100, 1, 1},     {-5, 50, 1, 0},      {1, 100, 1, 1},
      {60, 40, 60, 40},   {300, 101, 100, 0},  {101, 101, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    platform::resetConsoleForTests();
    platform::moveCursor(1, 3);
    drawProgressBar(c.percent, c.width);
    int counted = 0;
    int countedFilled = 0;
    for (int row = 3; row <= 4; ++row) {
      for (int column = 1; column <= 80; ++column) {
        counted += cellChar(column, row) == empty || cellChar(column, row) == filled;
        countedFilled += cellChar(column, row) == filled;
      }
    }
    const std::string figure = std::to_string(c.percent) + "%";
    const int figureColumn = c.barCells + 1;
    EXPECT_EQ(counted, c.barCells);
    EXPECT_EQ(countedFilled, c.filledCells);
    if (c.percent <= 100) {
      EXPECT_EQ(cells(3, figureColumn, figureColumn + static_cast<int>(figure.size()) - 1), figure);
    }
  }
}

TEST_F(FramedWindowTest, CursorShape) {
  showCursor();
  EXPECT_EQ(platform::peekBiosByte(platform::biosCursorStartLine), 6);
  EXPECT_EQ(platform::peekBiosByte(platform::biosCursorEndLine), 7);
  hideCursor();
  EXPECT_EQ(platform::peekBiosByte(platform::biosCursorStartLine), 0x20);
  EXPECT_EQ(platform::peekBiosByte(platform::biosCursorEndLine), 7);
  showCursor();
  EXPECT_EQ(platform::peekBiosByte(platform::biosCursorStartLine), 6);

  // Hiding keeps whatever end line is in force.
  platform::setCursorShape(2, 12);
  hideCursor();
  EXPECT_EQ(platform::peekBiosByte(platform::biosCursorStartLine), 0x20);
  EXPECT_EQ(platform::peekBiosByte(platform::biosCursorEndLine), 12);
}

// Only the 16 character bytes from the buffer start change; a start near the
// end of the data area does not wrap round into its beginning.
TEST_F(FramedWindowTest, MaskKeyBufferOverwritesTheCharacterBytes) {
  const struct {
    uint16_t startWord;
    int start, slots;
  } cases[] = {
      {0x001E, 0x1E, 16},
      {0x0120, 0x20, 16},  // only the low byte counts
      {0x00F0, 0xF0, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startWord);
    platform::resetConsoleForTests();
    // Every byte gets a known value for the test; the console's own bytes
    // (rows, cursor, keyboard pointers) come back before it is used again.
    uint8_t saved[256];
    std::memcpy(saved, platform::biosDataArea(), sizeof saved);
    for (int offset = 0; offset < 256; ++offset) {
      platform::pokeBiosByte(static_cast<uint16_t>(offset), static_cast<uint8_t>(offset));
    }
    platform::pokeBiosWord(platform::biosKeyboardStart, c.startWord);
    maskKeyBuffer();
    for (int offset = 0; offset < 256; ++offset) {
      if (offset == platform::biosKeyboardStart || offset == platform::biosKeyboardStart + 1) continue;
      SCOPED_TRACE(offset);
      const bool characterByte =
          offset >= c.start && offset < c.start + 2 * c.slots && (offset - c.start) % 2 == 0;
      EXPECT_EQ(platform::peekBiosByte(static_cast<uint16_t>(offset)), characterByte ? 0xFF : offset);
    }
    std::memcpy(platform::biosDataArea(), saved, sizeof saved);
  }
}

// Keys typed ahead keep coming, each with character code 255.
TEST_F(FramedWindowTest, MaskedKeysArriveAsCharacter255) {
  ASSERT_TRUE(platform::storeKey('a', platform::scanCodeOf('a')));
  ASSERT_TRUE(platform::storeKey(0, 59));  // F1
  maskKeyBuffer();
  EXPECT_EQ(platform::readKeyByte(), 255);
  EXPECT_EQ(platform::readKeyByte(), 255);
  platform::feedKeysForTests("c");
  EXPECT_EQ(platform::readKeyByte(), 'c');
}

}  // namespace
}  // namespace conkit
