// The framed, titled window every screen of the suite is built from, a centred
// line, the copy progress bar, the cursor shape and the keyboard-buffer mask.
#pragma once
#include <cstdint>

#include "conkit/text255.h"

namespace conkit {

/// Draws a frame of style 0-4 (blank, double, double-horizontal,
/// double-vertical, single) with the title centred in its top row, in frameFg on
/// frameBg, then makes the interior the text window in innerFg on innerBg and
/// clears it. Coordinates are those of the window in force. An interior narrower
/// than 6 or lower than 1 writes an error line instead and changes nothing; a
/// title wider than the interior is shown as "errore".
void FramedWindow(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style,
                  int16_t frameFg, int16_t frameBg, int16_t innerFg, int16_t innerBg,
                  const Text255& title);

/// Writes the text centred on an 80-column line at the cursor's row and ends the line.
void writeCentred(const Text255& text);

/// Draws a bar of width cells (clamped to 1-100) at the cursor for percent,
/// with the figure at column width + 1 of the window (after the bar when the
/// bar starts at column 1); out of 0..100 only the empty bar. The cursor goes
/// back to where the bar starts.
void drawProgressBar(int32_t percent, int16_t width);

/// Normal underline cursor (lines 6 to 7).
void showCursor();
/// Cursor off.
void hideCursor();

/// Overwrites the character byte of all 16 slots of the BIOS keyboard buffer
/// with FFh: keys typed ahead arrive with character code 255.
void maskKeyBuffer();

}  // namespace conkit
