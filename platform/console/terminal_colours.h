// The PC's colours on the terminal: the 16 foreground and 8 background
// colours of a cell's attribute, and its blinking, as curses shows them.
#pragma once
#include <cstdint>

namespace platform {

/// How the terminal shows the PC's colours: 16 colours of its own; 8 with
/// bold for the bright ones; or none (bold and reverse).
enum class Palette { sixteen, eightWithBold, none };

/// Starts curses' colours and makes the colour pairs of the richest palette
/// the terminal has room for; none when it has no colours or too few pairs.
/// Once, after curses has taken the terminal.
Palette setUpColourPairs();

/// Puts a cell of the screen at (y, x) of curses' screen, 0-based: its code
/// page 437 character as its Unicode glyph, its attribute in the palette.
void drawCell(int y, int x, uint8_t character, uint8_t attribute, Palette palette);

}  // namespace platform
