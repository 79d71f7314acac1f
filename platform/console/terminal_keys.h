// The terminal's keys as the PC knows them: what curses reads (a character or
// a key code) translated into a PC key press with its scan code.
#pragma once
#include <cwchar>

#include "platform/console/backend.h"

namespace platform {

/// The PC key for what get_wch gave: its result (KEY_CODE_YES for a curses
/// key code) and the character or key code. Ctrl-C is Ctrl-Break; a character
/// beyond ASCII is its code page 437 counterpart, without a scan code. False
/// for a key that the PC has no counterpart for (it is passed over).
bool translateKey(int result, wint_t wide, KeyPress& press);

}  // namespace platform
