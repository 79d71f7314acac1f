// The framed, titled window, the centred line, the copy progress bar, the
// cursor shape and the keyboard-buffer mask, all drawn through the console in
// the text window in force.
#include "conkit/framed_window.h"

#include <algorithm>
#include <string_view>

#include "platform/console/console.h"
#include "platform/console/screen_memory.h"

namespace conkit {

namespace {

/// The six characters of one frame style.
struct FrameChars {
  char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal;
};

FrameChars frameChars(int16_t style) {
  switch (style) {
    case 1:
      return {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD'};  // ╔ ╗ ╚ ╝ ║ ═
    case 2:
      return {'\xD5', '\xB8', '\xD4', '\xBE', '\xB3', '\xCD'};  // ╒ ╕ ╘ ╛ │ ═
    case 3:
      return {'\xD6', '\xB7', '\xD3', '\xBD', '\xBA', '\xC4'};  // ╓ ╖ ╙ ╜ ║ ─
    case 4:
      return {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4'};  // ┌ ┐ └ ┘ │ ─
    default:
      // Style 0, and any style the programs never pass: a blank frame.
      return {' ', ' ', ' ', ' ', ' ', ' '};
  }
}

/// Each character of a frame goes to its own cell: moving first means no
/// character depends on where the previous one left the cursor.
void placeChar(int column, int row, char c) {
  platform::moveCursor(column, row);
  platform::writeChar(c);
}

void placeRun(int fromColumn, int toColumn, int row, char c) {
  for (int column = fromColumn; column <= toColumn; ++column) placeChar(column, row, c);
}

constexpr char emptyCell = '\xB1';   // ▒
constexpr char filledCell = '\xDB';  // █

}  // namespace

void FramedWindow(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style,
                  int16_t frameFg, int16_t frameBg, int16_t innerFg, int16_t innerBg,
                  const Text255& title) {
  const int innerWidth = right - left - 1;
  const int innerHeight = bottom - top - 1;
  if (innerWidth < 6 || innerHeight < 1) {
    platform::writeLine("ERRORE IN PROCEDURA \"FINESTRA\": E' TROPPO PICCOLA!");
    return;
  }

  const Text255 shown = static_cast<int>(title.length()) > innerWidth ? Text255("errore") : title;
  const int titleLength = static_cast<int>(shown.length());
  const int pad = (innerWidth - titleLength) / 2;
  const FrameChars chars = frameChars(style);

  platform::setForeground(frameFg);
  platform::setBackground(frameBg);

  placeChar(left, top, chars.topLeft);
  placeChar(right, top, chars.topRight);
  placeChar(left, bottom, chars.bottomLeft);
  placeChar(right, bottom, chars.bottomRight);

  placeRun(left + 1, left + pad, top, chars.horizontal);
  for (int i = 0; i < titleLength; ++i) placeChar(left + 1 + pad + i, top, shown[i]);
  placeRun(left + 1 + pad + titleLength, right - 1, top, chars.horizontal);

  placeRun(left + 1, right - 1, bottom, chars.horizontal);

  for (int row = top + 1; row <= bottom - 1; ++row) {
    placeChar(left, row, chars.vertical);
    placeChar(right, row, chars.vertical);
  }

  // The frame was drawn in the coordinates of the window in force, while a
  // window is set in screen coordinates: shift the interior by the window's
  // origin so that it is the interior of the frame just drawn (with the whole
  // screen in force, as the programs call it, the shift is zero).
  const platform::WindowCorners outer = platform::windowCorners();
  platform::setWindow(outer.left + left + 1, outer.top + top + 1, outer.left + right - 1,
                      outer.top + bottom - 1);
  platform::setBackground(innerBg);
  platform::setForeground(innerFg);
  platform::clearWindow();
}

void writeCentred(const Text255& text) {
  // Computed in 16 bits without sign: a text longer than 81 characters gives a
  // column far outside the window, which the cursor move ignores, as it
  // ignores column 0 for texts of 79 and 80 characters.
  const uint16_t column = static_cast<uint16_t>((80 - static_cast<int>(text.length())) / 2);
  platform::moveCursor(column, platform::cursorRow());
  platform::writeLine(text.view());
}

void drawProgressBar(int32_t percent, int16_t width) {
  // The programs pass widths of 1 to 100 only. Any other width is clamped into
  // that range, so that the cells per step (100 div width) are never 0 and the
  // bar never grows past the 80-column line by more than its figure.
  const int cells = std::clamp<int>(width, 1, 100);

  const int x0 = platform::cursorColumn();
  const int y0 = platform::cursorRow();

  platform::setForeground(2);
  for (int i = 0; i < cells; ++i) platform::writeChar(emptyCell);
  platform::setForeground(14);
  platform::moveCursor(x0, y0);

  if (percent > 100 || percent < 0) return;

  const int32_t filled = percent / (100 / cells);
  for (int32_t i = 0; i < filled; ++i) platform::writeChar(filledCell);

  // The figure stands at an absolute column of the window, not after the bar.
  platform::moveCursor(cells + 1, y0);
  platform::setForeground(7);
  platform::writeNumber(percent);
  platform::writeChar('%');
  platform::moveCursor(x0, y0);
}

void showCursor() { platform::setCursorShape(6, 7); }

// The BIOS keeps the shape in force; only the start line changes.
void hideCursor() {
  platform::setCursorShape(0x20, platform::peekBiosByte(platform::biosCursorEndLine));
}

void maskKeyBuffer() {
  const uint8_t start = static_cast<uint8_t>(platform::peekBiosWord(platform::biosKeyboardStart));
  for (int slot = 0; slot < 16; ++slot) {
    const int offset = start + 2 * slot;
    // A start offset near the end of the data area would reach past its 256
    // bytes; those slots do not exist on this PC.
    if (offset > 0xFF) break;
    platform::pokeBiosByte(static_cast<uint16_t>(offset), 0xFF);
  }
}

}  // namespace conkit
