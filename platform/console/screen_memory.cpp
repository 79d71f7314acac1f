// The PC's colour text screen memory and BIOS data area, kept in this process.
// Both start as a PC leaves them after booting into 80 x 25 colour text: a
// blank screen in light grey on black and an empty keyboard buffer.
#include "platform/console/screen_memory.h"

#include <array>

#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/console/keyboard.h"

namespace platform {
namespace {

constexpr std::size_t videoBytes = screenColumns * maxScreenRows * 2;

constexpr std::array<uint8_t, videoBytes> blankScreen() {
  std::array<uint8_t, videoBytes> cells{};
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  return cells;
}

constexpr std::array<uint8_t, 256> bootBiosData() {
  std::array<uint8_t, 256> bios{};
  auto word = [&bios](uint16_t offset, uint16_t value) {
    bios[offset] = static_cast<uint8_t>(value & 0xFF);
    bios[offset + 1] = static_cast<uint8_t>(value >> 8);
  };
  word(biosKeyboardHead, biosKeyboardBuffer);
  word(biosKeyboardTail, biosKeyboardBuffer);
  word(biosScreenColumns, screenColumns);
  word(biosPageSize, screenColumns * 25 * 2);
  word(biosKeyboardStart, biosKeyboardBuffer);
  word(biosKeyboardEnd, biosKeyboardBuffer + 32);
  bios[biosCursorEndLine] = 7;
  bios[biosCursorStartLine] = 6;
  bios[biosRowsMinusOne] = 24;
  return bios;
}

// Constant-initialised, so that they are valid before any other code runs.
constinit std::array<uint8_t, videoBytes> videoCells = blankScreen();
constinit std::array<uint8_t, 256> biosData = bootBiosData();

// What has been written since the terminal last took it: written by the
// program's thread alone, and handed over on it.
constinit CellSpan writtenCells{0, videoBytes};

// The keyboard's part of the BIOS data area: head and tail, the ring, and the
// ring's bounds.
bool keyboardByte(uint16_t offset) {
  offset &= 0xFF;
  return (offset >= biosKeyboardHead && offset < biosKeyboardBuffer + 32) ||
         (offset >= biosKeyboardStart && offset < biosKeyboardEnd + 2);
}

// On the PC the keyboard interrupt puts every key into the ring as it is
// typed; here the keys wait in the terminal until they are taken in, which
// happens before the program looks at the ring.
void takeInKeys(uint16_t offset) {
  if (keyboardByte(offset) || keyboardByte(static_cast<uint16_t>(offset + 1))) collectTypedAheadKeys();
}

}  // namespace

uint8_t* videoMemory() { return videoCells.data(); }

uint8_t* biosDataArea() { return biosData.data(); }

uint8_t peekBiosByte(uint16_t offset) {
  takeInKeys(offset);
  return biosData[offset & 0xFF];
}

uint16_t peekBiosWord(uint16_t offset) {
  takeInKeys(offset);
  return static_cast<uint16_t>(biosData[offset & 0xFF] | (biosData[(offset + 1) & 0xFF] << 8));
}

void pokeBiosByte(uint16_t offset, uint8_t value) {
  takeInKeys(offset);
  biosData[offset & 0xFF] = value;
}

void pokeBiosWord(uint16_t offset, uint16_t value) {
  takeInKeys(offset);
  biosData[offset & 0xFF] = static_cast<uint8_t>(value & 0xFF);
  biosData[(offset + 1) & 0xFF] = static_cast<uint8_t>(value >> 8);
}

void videoMemoryChanged() {
  noteCellsWritten(0, videoBytes);
  activeBackend().screenChanged();
}

void noteCellsWritten(std::size_t first, std::size_t end) {
  if (writtenCells.first == writtenCells.end) {
    writtenCells = {first, end};
    return;
  }
  if (first < writtenCells.first) writtenCells.first = first;
  if (end > writtenCells.end) writtenCells.end = end;
}

CellSpan takeWrittenCells() {
  CellSpan written = writtenCells;
  writtenCells = {};
  return written;
}

int supportedScreenRows(int rows) { return rows >= 50 ? 50 : rows >= 43 ? 43 : 25; }

void setScreenRows(int rows) {
  pokeBiosByte(biosRowsMinusOne, static_cast<uint8_t>(rows - 1));
  pokeBiosWord(biosPageSize, static_cast<uint16_t>(screenColumns * rows * 2));
}

void resetScreenMemory() {
  int rows = screenRows();
  videoCells = blankScreen();
  noteCellsWritten(0, videoBytes);
  biosData = bootBiosData();
  setScreenRows(rows);
}

}  // namespace platform
