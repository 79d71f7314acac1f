// The decoding of one key press into a small code for paging through a list,
// and the two clamped counters that move through its pages.
#pragma once
#include <cstdint>

namespace conkit {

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

/// The bytes platform::readKeyByte gives for the keys the programs test: the
/// character of an ordinary key; for an extended key a 0, then its scan code.
constexpr uint8_t charEnter = 13;
constexpr uint8_t charEsc = 27;
constexpr uint8_t scanF1 = 59;
constexpr uint8_t scanHome = 71;
constexpr uint8_t scanUp = 72;
constexpr uint8_t scanPageUp = 73;
constexpr uint8_t scanLeft = 75;
constexpr uint8_t scanRight = 77;
constexpr uint8_t scanEnd = 79;
constexpr uint8_t scanDown = 80;
constexpr uint8_t scanPageDown = 81;

/// The code of the last key read by readKeyCode.
extern uint8_t lastKeyCode;
/// The character of the last ordinary key (extended keys leave it alone).
extern char lastKeyChar;
/// The scan code of the last key read by readKeyCode when it was an
/// extended key (Home and End have no code of their own), else 0.
extern uint8_t lastScanCode;

/// Waits for one key and sets lastKeyCode (and lastKeyChar for ordinary keys).
void readKeyCode();

/// value - 1, not below floor (signed).
void stepDownTo(int16_t& value, int16_t floor);
/// value + 1, not above ceiling (signed).
void stepUpTo(int16_t& value, int16_t ceiling);

}  // namespace conkit
