// The terminal's keys as the PC knows them: arrows, paging, Home, End, Insert,
// Delete and F1 to F10 as extended keys (0, then the scan code); Enter,
// Backspace and the printable characters with the scan codes of a US keyboard.
#include "platform/console/terminal_keys.h"

#include <cstdint>

#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

#include "platform/console/keyboard.h"
#include "platform/cp437.h"

namespace platform {

bool translateKey(int result, wint_t wide, KeyPress& press) {
  if (result == KEY_CODE_YES) {
    uint8_t scan = 0;
    switch (wide) {
      case KEY_UP: scan = 72; break;
      case KEY_DOWN: scan = 80; break;
      case KEY_LEFT: scan = 75; break;
      case KEY_RIGHT: scan = 77; break;
      case KEY_PPAGE: scan = 73; break;
      case KEY_NPAGE: scan = 81; break;
      // Some terminals' Home and End keys are curses' Find and Select.
      case KEY_HOME: case KEY_FIND: scan = 71; break;
      case KEY_END: case KEY_SELECT: scan = 79; break;
      case KEY_IC: scan = 82; break;
      case KEY_DC: scan = 83; break;
      case KEY_BACKSPACE: press = {KeyPress::key, 8, 0x0E}; return true;
      case KEY_ENTER: press = {KeyPress::key, 13, 0x1C}; return true;
      default:
        if (wide >= static_cast<wint_t>(KEY_F(1)) && wide <= static_cast<wint_t>(KEY_F(10))) {
          scan = static_cast<uint8_t>(59 + (wide - KEY_F(1)));
          break;
        }
        return false;
    }
    press = {KeyPress::key, 0, scan};
    return true;
  }
  if (wide == 3) {  // Ctrl-C: Ctrl-Break
    press = {KeyPress::breakKey, 0, 0};
    return true;
  }
  if (wide == '\r' || wide == '\n') {
    press = {KeyPress::key, 13, 0x1C};
    return true;
  }
  if (wide == 127 || wide == 8) {
    press = {KeyPress::key, 8, 0x0E};
    return true;
  }
  if (wide < 128) {
    auto c = static_cast<uint8_t>(wide);
    press = {KeyPress::key, c, scanCodeOf(c)};
    return true;
  }
  int c = unicodeToCp437(static_cast<char32_t>(wide));
  if (c < 0) return false;
  press = {KeyPress::key, static_cast<uint8_t>(c), 0};
  return true;
}

}  // namespace platform
