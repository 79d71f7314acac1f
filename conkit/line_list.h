// The program's one list of short text lines (at most 80 characters each),
// filled once, shown a page at a time and released; and the decoding of key
// presses for paging through it.
#pragma once
#include <cstdint>

#include "conkit/text255.h"

namespace conkit {

/// Nodes added after the first.
extern uint16_t lineCount;

/// Starts a new list with one empty node being filled.
void startLines();
/// Stores the text (cut to 80) in the node being filled; unless last, a new
/// empty node follows and becomes the one being filled. Out of memory ends the
/// program with run-time error 203.
void appendLine(const Text255& text, bool last);
/// appendLine with an empty text, not last.
void appendBlankLine();
/// Writes lines from the first-th (1-based) on, at most limit - 1 of them
/// (every line to the end when limit is below 2), each ending its screen line.
void showLines(uint16_t first, uint16_t limit);
/// Releases every node.
void freeLines();

/// Key codes of readKeyCode.
enum : uint8_t {
  keyUp = 0,
  keyDown = 1,
  keyRight = 2,
  keyLeft = 3,
  keyOther = 4,
  keyEsc = 5,
  keyPageUp = 6,
  keyPageDown = 7,
  keyF1 = 8,
};

/// The code of the last key read by readKeyCode.
extern uint8_t lastKeyCode;
/// The character of the last ordinary key (extended keys leave it alone).
extern char lastKeyChar;

/// Waits for one key and sets lastKeyCode (and lastKeyChar for ordinary keys).
void readKeyCode();

/// value - 1, not below floor (signed).
void stepDownTo(int16_t& value, int16_t floor);
/// value + 1, not above ceiling (signed).
void stepUpTo(int16_t& value, int16_t ceiling);

}  // namespace conkit
