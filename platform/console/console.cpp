// The text console: the current window on the screen, the text attribute, the
// cursor (kept where the BIOS keeps it, 0040:0050), output through the window
// as the PC console does it, typed lines and pauses.
#include "platform/console/console.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/console/backend.h"
#include "platform/io_status.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen_memory.h"

namespace platform {
namespace {

// The window, 0-based screen coordinates, and the text attribute.
struct ConsoleState {
  uint8_t left = 0;
  uint8_t top = 0;
  uint8_t right = screenColumns - 1;
  uint8_t bottom = 24;
  uint8_t attribute = 0x07;
};
constinit ConsoleState console;

ConsoleBackend* backendInUse = nullptr;

int cursorX() { return peekBiosByte(biosCursorColumn); }
int cursorY() { return peekBiosByte(biosCursorRow); }
void placeCursor(int x, int y) {
  pokeBiosByte(biosCursorColumn, static_cast<uint8_t>(x));
  pokeBiosByte(biosCursorRow, static_cast<uint8_t>(y));
}

std::size_t cellOffset(int x, int y) { return static_cast<std::size_t>(y * screenColumns + x) * 2; }
uint8_t* cell(int x, int y) { return videoMemory() + cellOffset(x, y); }

void blankRow(int y) {
  for (int x = console.left; x <= console.right; ++x) {
    cell(x, y)[0] = ' ';
    cell(x, y)[1] = console.attribute;
  }
  noteCellsWritten(cellOffset(console.left, y), cellOffset(console.right + 1, y));
}

void scrollWindowUp() {
  // A row's part of the window at a time: a program that reports every file
  // it copies scrolls thousands of times.
  const std::size_t span = static_cast<std::size_t>(console.right - console.left + 1) * 2;
  for (int y = console.top; y < console.bottom; ++y) std::memmove(cell(console.left, y), cell(console.left, y + 1), span);
  noteCellsWritten(cellOffset(console.left, console.top), cellOffset(console.right + 1, console.bottom));
  blankRow(console.bottom);
}

void lineFeed(int& y) {
  if (y < console.bottom)
    ++y;
  else
    scrollWindowUp();
}

void putByte(uint8_t c) {
  // The cursor bytes are BIOS data a program may overwrite; output still lands
  // inside the window.
  int x = std::clamp<int>(cursorX(), console.left, console.right);
  int y = std::clamp<int>(cursorY(), console.top, console.bottom);
  switch (c) {
    case 7:
      activeBackend().beep();
      break;
    case 8:
      if (x > console.left) --x;
      break;
    case 10:
      lineFeed(y);
      break;
    case 13:
      x = console.left;
      break;
    default:
      cell(x, y)[0] = c;
      cell(x, y)[1] = console.attribute;
      noteCellsWritten(cellOffset(x, y), cellOffset(x + 1, y));
      // Past the right edge, and so also at once after the window's
      // bottom-right cell, the PC console wraps and scrolls.
      if (++x > console.right) {
        x = console.left;
        lineFeed(y);
      }
      break;
  }
  placeCursor(x, y);
}

// Every console output first stops the program for a pending I/O status or
// Ctrl-Break, and picks up keys typed meanwhile.
void beforeOutput(const std::source_location& where) {
  ioCheckPending(where);
  collectKeysDuringOutput();
  actOnBreak();
}

void fitWindowToScreen() {
  console.left = 0;
  console.top = 0;
  console.right = screenColumns - 1;
  console.bottom = static_cast<uint8_t>(screenRows() - 1);
}

}  // namespace

ConsoleBackend& activeBackend() {
  if (backendInUse == nullptr) backendInUse = &headlessBackend();
  return *backendInUse;
}

void setActiveBackend(ConsoleBackend& backend) {
  backendInUse = &backend;
  fitWindowToScreen();
  placeCursor(0, 0);
}

int screenRows() {
  // The byte is program-writable memory: a stray value must not size a window
  // or a clear beyond the 50 rows of video memory.
  return supportedScreenRows(peekBiosByte(biosRowsMinusOne) + 1);
}

void setWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > screenColumns || bottom > screenRows() || left > right ||
      top > bottom)
    return;
  console.left = static_cast<uint8_t>(left - 1);
  console.top = static_cast<uint8_t>(top - 1);
  console.right = static_cast<uint8_t>(right - 1);
  console.bottom = static_cast<uint8_t>(bottom - 1);
  placeCursor(console.left, console.top);
  activeBackend().screenChanged();
}

WindowCorners windowCorners() {
  return {console.left, console.top, console.right, console.bottom};
}

void moveCursor(int column, int row) {
  if (column < 1 || row < 1) return;
  int x = console.left + column - 1;
  int y = console.top + row - 1;
  if (x > console.right || y > console.bottom) return;
  placeCursor(x, y);
  activeBackend().screenChanged();
}

int cursorColumn() { return cursorX() - console.left + 1; }
int cursorRow() { return cursorY() - console.top + 1; }

void clearWindow() {
  for (int y = console.top; y <= console.bottom; ++y) blankRow(y);
  placeCursor(console.left, console.top);
  activeBackend().screenChanged();
}

void setForeground(int colour) {
  uint8_t foreground = colour > 15 ? static_cast<uint8_t>((colour & 0x0F) | 0x80)
                                   : static_cast<uint8_t>(colour & 0x0F);
  console.attribute = static_cast<uint8_t>((console.attribute & 0x70) | foreground);
}

void setBackground(int colour) {
  console.attribute = static_cast<uint8_t>((console.attribute & 0x8F) | ((colour & 0x07) << 4));
}

uint8_t textAttribute() { return console.attribute; }
void setTextAttribute(uint8_t attribute) { console.attribute = attribute; }

void writeText(std::string_view text, std::source_location where) {
  beforeOutput(where);
  for (char c : text) putByte(static_cast<uint8_t>(c));
  activeBackend().screenChanged();
}

void writeChar(char c, std::source_location where) { writeText(std::string_view(&c, 1), where); }

void writeNumber(long long value, std::source_location where) {
  writeText(std::to_string(value), where);
}

void writeLine(std::string_view text, std::source_location where) {
  std::string line(text);
  line += "\r\n";
  writeText(line, where);
}

void pauseMs(unsigned milliseconds) { activeBackend().pause(milliseconds); }

void setCursorShape(uint8_t startLine, uint8_t endLine) {
  pokeBiosByte(biosCursorStartLine, startLine);
  pokeBiosByte(biosCursorEndLine, endLine);
  activeBackend().screenChanged();
}

namespace {

/// The typing of a line; with `escEnds`, Esc ends it as nothing.
std::optional<std::string> typedLine(std::size_t maxLength, bool escEnds, std::source_location where) {
  std::string line;
  bool firstKey = true;
  for (;;) {
    uint8_t c = readKey(firstKey, where);
    firstKey = false;
    if (c == 0) {  // an extended key edits nothing here
      readKey(false, where);
      continue;
    }
    if (c == 13) break;
    if (c == 27 && escEnds) {
      writeLine({}, where);
      return std::nullopt;
    }
    if (c == 8) {
      if (!line.empty()) {
        line.pop_back();
        writeText("\b \b", where);
      }
      continue;
    }
    if (c < 32) continue;
    if (line.size() < maxLength) {
      line += static_cast<char>(c);
      writeChar(static_cast<char>(c), where);
    }
  }
  writeLine({}, where);
  return line;
}

}  // namespace

std::string readTypedLine(std::size_t maxLength, std::source_location where) {
  return *typedLine(maxLength, false, where);
}

std::optional<std::string> readTypedLineUnlessEsc(std::size_t maxLength, std::source_location where) {
  return typedLine(maxLength, true, where);
}

void resetConsoleForTests() {
  resetScreenMemory();
  resetKeyboardForTests();
  clearTestFeed();
  fitWindowToScreen();
  console.attribute = 0x07;
  placeCursor(0, 0);
}

void feedKeysForTests(std::string_view notation) { appendTestFeed(std::string(notation)); }

uint8_t cellAttribute(int column, int row) {
  if (column < 1 || column > screenColumns || row < 1 || row > maxScreenRows) return 0;
  return cell(column - 1, row - 1)[1];
}

}  // namespace platform
