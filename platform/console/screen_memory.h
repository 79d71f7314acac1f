// The PC's text screen memory and BIOS data area, as the programs reach them
// directly: page 0 of the colour text screen at segment B800h (two bytes a
// cell: character, attribute), and the BIOS data area at segment 0040h.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int screenColumns = 80;
constexpr int maxScreenRows = 50;

// Offsets in the BIOS data area (segment 0040h).
constexpr uint16_t biosKeyboardHead = 0x1A;    ///< word: offset of the next key
constexpr uint16_t biosKeyboardTail = 0x1C;    ///< word: offset after the last key
constexpr uint16_t biosKeyboardBuffer = 0x1E;  ///< 16 slots of (character, scan code)
constexpr uint16_t biosScreenColumns = 0x4A;   ///< word: 80
constexpr uint16_t biosPageSize = 0x4C;        ///< word: 4000 for 80x25
constexpr uint16_t biosCursorColumn = 0x50;    ///< byte: page 0 cursor column, 0-based
constexpr uint16_t biosCursorRow = 0x51;       ///< byte: page 0 cursor row, 0-based
constexpr uint16_t biosCursorEndLine = 0x60;   ///< byte: cursor shape, last scan line
constexpr uint16_t biosCursorStartLine = 0x61; ///< byte: cursor shape, first scan line
                                               ///< (bit 5 set: no cursor)
constexpr uint16_t biosKeyboardStart = 0x80;   ///< word: offset of the buffer start
constexpr uint16_t biosKeyboardEnd = 0x82;     ///< word: offset after the buffer end
constexpr uint16_t biosRowsMinusOne = 0x84;    ///< byte: 24 for 25 rows

/// Segment B800h: 80 x 50 cells of (character, attribute), row after row.
uint8_t* videoMemory();

/// Segment 0040h: 256 bytes, as they stand (the keyboard's own access).
uint8_t* biosDataArea();

/// The program's reads and writes of the BIOS data area. Those of the
/// keyboard's bytes (head, tail, ring and its bounds) first take in the keys
/// typed meanwhile, as the PC's keyboard interrupt has put them there already.
uint8_t peekBiosByte(uint16_t offset);
uint16_t peekBiosWord(uint16_t offset);
void pokeBiosByte(uint16_t offset, uint8_t value);
void pokeBiosWord(uint16_t offset, uint16_t value);

/// Tells the renderer that video memory was written directly.
void videoMemoryChanged();

/// A part of video memory, as byte offsets from its start: [first, end).
struct CellSpan {
  std::size_t first = 0;
  std::size_t end = 0;
};

/// The console's own writes of video memory note the bytes they wrote, so
/// that the terminal takes only those for its renderer; a direct write is
/// noted as the whole screen by videoMemoryChanged.
void noteCellsWritten(std::size_t first, std::size_t end);

/// The bytes written since the last call (empty when none), forgotten as
/// they are handed over. On the program's own thread only.
CellSpan takeWrittenCells();

// ---- For the platform's own set-up ----

/// The screen rows that a count of rows gives: 50, 43 or 25, the largest of
/// those not above it (25 for anything smaller).
int supportedScreenRows(int rows);

/// Sets the screen's rows (25, 43 or 50) in the BIOS data (rows minus one, page size).
void setScreenRows(int rows);

/// Blanks the whole screen in light grey on black and empties the keyboard
/// buffer; the rows stay as they are.
void resetScreenMemory();

}  // namespace platform
