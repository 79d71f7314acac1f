// The PC's colours on the terminal: a cell's attribute as a curses colour
// pair (and bold, reverse and blink), in whichever palette the terminal has.
#include "platform/console/terminal_colours.h"

#include <cwchar>

#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

#include "platform/cp437.h"

namespace platform {
namespace {

// PC colour number (0-7) to curses colour.
constexpr short cursesColours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// With only 64 colour pairs, pair 0 (the terminal's default, made light grey on
// black) is the PC's usual colour, and black on black takes its slot.
short eightColourPair(int foreground, int background) {
  if (background == 0 && foreground == 7) return 0;
  if (background == 0 && foreground == 0) return 7;
  return static_cast<short>(background * 8 + foreground);
}

}  // namespace

Palette setUpColourPairs() {
  Palette palette = Palette::none;
  if (has_colors()) {
    start_color();
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
      palette = Palette::sixteen;
      for (int background = 0; background < 8; ++background)
        for (int foreground = 0; foreground < 16; ++foreground)
          init_pair(static_cast<short>(1 + background * 16 + foreground),
                    static_cast<short>(cursesColours[foreground & 7] + (foreground & 8)),
                    cursesColours[background]);
    } else if (COLOR_PAIRS >= 64) {
      palette = Palette::eightWithBold;
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      for (int background = 0; background < 8; ++background)
        for (int foreground = 0; foreground < 8; ++foreground) {
          short pair = eightColourPair(foreground, background);
          if (pair != 0)
            init_pair(pair, cursesColours[foreground], cursesColours[background]);
        }
    }
  }
  return palette;
}

void drawCell(int y, int x, uint8_t character, uint8_t attribute, Palette palette) {
  wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(character)), L'\0'};
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  attr_t attrs = (attribute & 0x80) != 0 ? A_BLINK : A_NORMAL;
  short pair = 0;
  switch (palette) {
    case Palette::sixteen:
      pair = static_cast<short>(1 + background * 16 + foreground);
      break;
    case Palette::eightWithBold:
      pair = eightColourPair(foreground & 7, background);
      if ((foreground & 8) != 0) attrs |= A_BOLD;
      break;
    case Palette::none:
      if ((foreground & 8) != 0) attrs |= A_BOLD;
      if (background != 0) attrs |= A_REVERSE;
      break;
  }
  cchar_t shown;
  setcchar(&shown, glyph, attrs, pair, nullptr);
  mvadd_wch(y, x, &shown);
}

}  // namespace platform
