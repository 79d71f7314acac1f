// Key decoding for the list browser and its page counters.
#include "conkit/key_code.h"

#include "platform/console/console.h"

namespace conkit {

uint8_t lastKeyCode = keyOther;
char lastKeyChar = 0;
uint8_t lastScanCode = 0;

namespace {

/// The code of an extended key by its scan code; keys without a code of
/// their own are keyOther.
uint8_t extendedKeyCode(uint8_t scanCode) {
  switch (scanCode) {
    case scanUp: return keyUp;
    case scanDown: return keyDown;
    case scanRight: return keyRight;
    case scanLeft: return keyLeft;
    case scanPageUp: return keyPageUp;
    case scanPageDown: return keyPageDown;
    case scanF1: return keyF1;
    default: return keyOther;
  }
}

}  // namespace

void readKeyCode() {
  lastKeyCode = keyOther;
  lastScanCode = 0;
  const uint8_t key = platform::readKeyByte();
  if (key != 0) {
    lastKeyChar = static_cast<char>(key);
    if (key == charEsc) lastKeyCode = keyEsc;
    return;
  }
  lastScanCode = platform::readKeyByte();
  lastKeyCode = extendedKeyCode(lastScanCode);
}

// Worked out in int, so that a step from the end of the 16-bit range lands on
// the bound rather than wrapping round to the other end.
void stepDownTo(int16_t& value, int16_t floor) {
  const int stepped = value - 1;
  value = stepped < floor ? floor : static_cast<int16_t>(stepped);
}

void stepUpTo(int16_t& value, int16_t ceiling) {
  const int stepped = value + 1;
  value = stepped > ceiling ? ceiling : static_cast<int16_t>(stepped);
}

}  // namespace conkit
