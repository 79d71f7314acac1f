// The text console: a current text window on the 80-column screen, colours,
// cursor, key reading with the extended-key prefix 0, pauses. Coordinates are
// 1-based (column, row) and relative to the current window; output goes through
// the window in the current colours.
//
// After Ctrl-Break the next key read or console write drops the keys typed
// ahead, shows ^C, ends the line and ends the program with exit code 255.
#pragma once
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace platform {

/// Screen rows: BIOS byte 0040:0084 plus one, limited to 25, 43 or 50 (the
/// largest of those not above it, at least 25).
int screenRows();

/// Makes the rectangle (screen coordinates, 1-based, inclusive) the text
/// window; an empty rectangle or one that leaves the screen is ignored. The
/// cursor goes to (1, 1) of the new window.
void setWindow(int left, int top, int right, int bottom);

/// The current window's corners, 0-based screen coordinates.
struct WindowCorners {
  uint8_t left, top, right, bottom;
};
WindowCorners windowCorners();

/// Moves the cursor; a position outside the window (0 included) is ignored.
void moveCursor(int column, int row);
int cursorColumn();
int cursorRow();

/// Blanks the window in the current background colour; cursor to (1, 1).
void clearWindow();

/// Foreground colour 0-15; a value above 15 sets the blink bit with its low
/// four bits as the colour.
void setForeground(int colour);
/// Background colour; only the low three bits count.
void setBackground(int colour);
/// The whole attribute byte (foreground, background, blink).
uint8_t textAttribute();
void setTextAttribute(uint8_t attribute);

/// Writes code page 437 text at the cursor. Past the window's right edge the
/// text wraps; a line feed on the window's last row scrolls only the window.
/// CR, LF, BS and BEL act as on the PC console; every other byte is a glyph.
void writeText(std::string_view text,
               std::source_location where = std::source_location::current());
void writeChar(char c, std::source_location where = std::source_location::current());
/// Writes a number in decimal without leading blanks.
void writeNumber(long long value,
                 std::source_location where = std::source_location::current());
/// Writes the text, then goes to column 1 of the next window row.
void writeLine(std::string_view text = {},
               std::source_location where = std::source_location::current());

/// Waits for a key and returns its character code; for a key without one
/// (arrows, page keys, function keys) returns 0, and the next call returns the
/// scan code at once. Keys come from the BIOS keyboard buffer.
uint8_t readKeyByte(std::source_location where = std::source_location::current());

/// True when a key waits; consumes nothing. Headless, where every key is in
/// the input already, it shows the screen and waits for the next key.
bool keyWaiting();

/// Waits about that long (at once in headless mode).
void pauseMs(unsigned milliseconds);

/// Video BIOS service 01h: cursor start and end lines; bit 5 of start hides it.
void setCursorShape(uint8_t startLine, uint8_t endLine);

/// Reads one line typed on the keyboard, echoed, ended by Enter, at most
/// maxLength characters (Backspace edits). It counts as one key read.
std::string readTypedLine(std::size_t maxLength = 255,
                          std::source_location where = std::source_location::current());

/// As readTypedLine, except that Esc ends the typing too: nothing comes back
/// then, and the line is ended on the screen.
std::optional<std::string> readTypedLineUnlessEsc(std::size_t maxLength = 255,
                                                  std::source_location where = std::source_location::current());

// ---- Test helpers ----
//
// The console works without startProgram: an 80 x 25 headless screen, nothing
// written to standard output until a key is read from standard input.

/// A clean console: blank screen in attribute 7, the whole screen as the
/// window, cursor at (1, 1), empty keyboard buffer, no pending Ctrl-Break, no
/// fed keys, standard input not yet at its end.
void resetConsoleForTests();

/// Keys in the headless notation ("ab<Enter><F1><0:72>"), read before standard
/// input; reading them does not write the screen to standard output.
void feedKeysForTests(std::string_view notation);

/// A screen row (1-based) as UTF-8, as the headless screens show it: 80
/// characters, trailing blanks removed.
std::string screenRowText(int row);

/// The attribute byte of a screen cell (1-based screen coordinates).
uint8_t cellAttribute(int column, int row);

}  // namespace platform
