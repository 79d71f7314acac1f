// Key reading through the BIOS keyboard ring, the extended-key prefix, the
// key-waiting test and Ctrl-Break.
#include "platform/console/keyboard.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "platform/console/screen_memory.h"

namespace platform {
namespace {

volatile std::sig_atomic_t breakFlag = 0;

// The scan code of an extended key whose 0 has been returned; -1 when none.
constinit int scanCodeDue = -1;

// Headless input that has ended answers every later read with Enter; a program
// that keeps asking for ever would never end, so after this many it is ended.
constexpr unsigned maxReadsAfterEnd = 1000;
constinit bool inputEnded = false;
constinit unsigned readsAfterEnd = 0;

constexpr uint8_t enterScanCode = 0x1C;

// The ring's own bytes, read and written as they stand. What a program reads
// through peekBiosByte first takes in the keys the terminal holds, as the PC's
// keyboard interrupt would have; the ring's own work must not set that off.
uint8_t ringByte(uint16_t offset) { return biosDataArea()[offset & 0xFF]; }
uint16_t ringWord(uint16_t offset) {
  return static_cast<uint16_t>(ringByte(offset) | (ringByte(static_cast<uint16_t>(offset + 1)) << 8));
}
void setRingByte(uint16_t offset, uint8_t value) { biosDataArea()[offset & 0xFF] = value; }
void setRingWord(uint16_t offset, uint16_t value) {
  setRingByte(offset, static_cast<uint8_t>(value & 0xFF));
  setRingByte(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

// Keys typed during output are looked for at most this often: a fast
// progress display writes far more often than anyone types.
constexpr auto outputPollInterval = std::chrono::milliseconds(10);
std::chrono::steady_clock::time_point lastOutputPoll{};

uint16_t nextSlot(uint16_t slot) {
  slot = static_cast<uint16_t>(slot + 2);
  if (slot >= ringWord(biosKeyboardEnd)) slot = ringWord(biosKeyboardStart);
  return slot;
}

// Head and tail must point at a slot inside the ring; anything else (a program
// that scribbled over them) is read as an empty ring.
bool validSlot(uint16_t slot) {
  uint16_t start = ringWord(biosKeyboardStart);
  uint16_t end = ringWord(biosKeyboardEnd);
  return slot >= start && slot + 1 < end && end <= 0x100 && (slot - start) % 2 == 0;
}

// Brings one key from the backend into the ring, acting on Ctrl-Break and on
// the end of the input on the way.
void fetchKey(bool showScreen) {
  for (;;) {
    KeyPress press = activeBackend().waitKey(showScreen);
    showScreen = false;
    switch (press.kind) {
      case KeyPress::key:
        storeKey(press.character, press.scanCode);
        return;
      case KeyPress::breakKey:
        noteBreak();
        actOnBreak();  // returns only inside the exit handler: wait on
        break;
      case KeyPress::inputEnd:
        if (!inputEnded && !inExitHandler()) {
          inputEnded = true;
          noteBreak();
          actOnBreak();
        }
        inputEnded = true;
        if (++readsAfterEnd > maxReadsAfterEnd) {
          std::fputs("input ended and the program keeps reading keys: ended\n", stderr);
          endProcess(exitCode());
        }
        storeKey(13, enterScanCode);
        return;
    }
  }
}

}  // namespace

uint8_t scanCodeOf(uint8_t c) {
  static constexpr char rowQ[] = "qwertyuiop[]";
  static constexpr char rowA[] = "asdfghjkl;'`";
  static constexpr char rowZ[] = "zxcvbnm,./";
  static constexpr char digits[] = "1234567890-=";
  static constexpr char shiftedDigits[] = "!@#$%^&*()_+";
  static constexpr char shiftedQ[] = "QWERTYUIOP{}";
  static constexpr char shiftedA[] = "ASDFGHJKL:\"~";
  static constexpr char shiftedZ[] = "ZXCVBNM<>?";
  auto find = [c](const char* row, uint8_t first) -> int {
    for (int i = 0; row[i] != '\0'; ++i)
      if (static_cast<uint8_t>(row[i]) == c) return first + i;
    return -1;
  };
  for (auto [row, first] : {std::pair{rowQ, 0x10}, {shiftedQ, 0x10}, {rowA, 0x1E},
                            {shiftedA, 0x1E}, {rowZ, 0x2C}, {shiftedZ, 0x2C},
                            {digits, 0x02}, {shiftedDigits, 0x02}}) {
    int code = find(row, static_cast<uint8_t>(first));
    if (code >= 0) return static_cast<uint8_t>(code);
  }
  switch (c) {
    case 27: return 0x01;
    case 8: return 0x0E;
    case 9: return 0x0F;
    case 13: return 0x1C;
    case '\\': case '|': return 0x2B;
    case ' ': return 0x39;
    default: break;
  }
  if (c >= 1 && c <= 26) return scanCodeOf(static_cast<uint8_t>('a' + c - 1));  // Ctrl+letter
  return 0;
}

bool storeKey(uint8_t character, uint8_t scanCode) {
  uint16_t tail = ringWord(biosKeyboardTail);
  if (!validSlot(tail) || !validSlot(ringWord(biosKeyboardHead))) {
    tail = ringWord(biosKeyboardStart);
    setRingWord(biosKeyboardHead, tail);
  }
  uint16_t next = nextSlot(tail);
  if (next == ringWord(biosKeyboardHead)) return false;
  setRingByte(tail, character);
  setRingByte(static_cast<uint16_t>(tail + 1), scanCode);
  setRingWord(biosKeyboardTail, next);
  return true;
}

bool takeKey(uint8_t& character, uint8_t& scanCode) {
  if (keyBufferEmpty()) return false;
  uint16_t head = ringWord(biosKeyboardHead);
  character = ringByte(head);
  scanCode = ringByte(static_cast<uint16_t>(head + 1));
  setRingWord(biosKeyboardHead, nextSlot(head));
  return true;
}

bool keyBufferEmpty() {
  uint16_t head = ringWord(biosKeyboardHead);
  uint16_t tail = ringWord(biosKeyboardTail);
  return head == tail || !validSlot(head) || !validSlot(tail);
}

void dropTypedAheadKeys() {
  setRingWord(biosKeyboardHead, ringWord(biosKeyboardTail));
  if (keyBufferEmpty()) {
    setRingWord(biosKeyboardHead, ringWord(biosKeyboardStart));
    setRingWord(biosKeyboardTail, ringWord(biosKeyboardStart));
  }
  scanCodeDue = -1;
  activeBackend().dropPendingKeys();
}

void noteBreak() { breakFlag = 1; }
void clearBreak() { breakFlag = 0; }
bool breakPending() { return breakFlag != 0; }

void actOnBreak() {
  if (breakFlag == 0) return;
  breakFlag = 0;
  if (inExitHandler()) return;
  dropTypedAheadKeys();
  writeText("^C");
  writeLine();
  haltOnBreak();
}

void collectTypedAheadKeys() {
  KeyPress press;
  while (activeBackend().pollKey(press)) {
    if (press.kind == KeyPress::key)
      storeKey(press.character, press.scanCode);
    else if (press.kind == KeyPress::breakKey)
      noteBreak();
  }
}

std::string takeKeysForChild() {
  collectTypedAheadKeys();
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string keys;
  uint8_t character = 0;
  uint8_t scanCode = 0;
  while (takeKey(character, scanCode)) {
    for (uint8_t byte : {character, scanCode}) {
      keys += digits[byte >> 4];
      keys += digits[byte & 0x0F];
    }
  }
  return keys;
}

void storeHandedKeys(std::string_view keys) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t at = 0; at + 4 <= keys.size(); at += 4) {
    int bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = digit(keys[at + static_cast<std::size_t>(i)]);
    if (bytes[0] < 0 || bytes[1] < 0 || bytes[2] < 0 || bytes[3] < 0) return;
    storeKey(static_cast<uint8_t>(bytes[0] << 4 | bytes[1]), static_cast<uint8_t>(bytes[2] << 4 | bytes[3]));
  }
}

void collectKeysDuringOutput() {
  auto now = std::chrono::steady_clock::now();
  if (now - lastOutputPoll < outputPollInterval) return;
  lastOutputPoll = now;
  collectTypedAheadKeys();
}

uint8_t readKey(bool showScreen, const std::source_location& where) {
  if (scanCodeDue >= 0) {
    auto scanCode = static_cast<uint8_t>(scanCodeDue);
    scanCodeDue = -1;
    return scanCode;
  }
  ioCheckPending(where);
  collectTypedAheadKeys();
  actOnBreak();
  if (keyBufferEmpty()) fetchKey(showScreen);
  uint8_t character = 0;
  uint8_t scanCode = 0;
  takeKey(character, scanCode);
  if (character == 0) scanCodeDue = scanCode;
  return character;
}

uint8_t readKeyByte(std::source_location where) { return readKey(true, where); }

bool keyWaiting() {
  if (scanCodeDue >= 0) return true;
  collectTypedAheadKeys();
  actOnBreak();
  if (!keyBufferEmpty()) return true;
  if (!activeBackend().keyWaitingBlocks()) return false;
  // Headless: a program polling for a key would otherwise spin without ever
  // showing its screen; the key it polls for is the next one of the input.
  fetchKey(true);
  return true;
}

void resetKeyboardForTests() {
  dropTypedAheadKeys();
  clearBreak();
  inputEnded = false;
  readsAfterEnd = 0;
}

}  // namespace platform
