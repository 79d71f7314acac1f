// The terminal taken and given back: curses set up on it at start, and the
// terminal restored from a signal that ends the program, where curses itself
// must not be called.
#pragma once
#include <atomic>
#include <string>

#include "platform/console/terminal_colours.h"

namespace platform {

/// Curses has the terminal (not handed to a child, not ended). Atomic: the
/// renderer's thread and the signal handler look at it too.
extern std::atomic<int> terminalActive;
/// Set by the renderer's thread while it draws: the signal handler lets the
/// draw finish before it restores the terminal.
extern std::atomic<bool> rendererDrawing;

/// Sets curses up on the terminal: a UTF-8 locale, the terminal's own size,
/// raw keys with the keypad, a short escape delay, and the colour pairs of
/// `palette`; the terminal is active from then on. False when the terminal
/// cannot be used, with the reason in `refusal`: an unknown TERM, or a
/// terminal that cannot place the cursor (TERM=dumb), on which a full screen
/// would come out as one garbled line.
bool setUpTerminal(std::string& refusal, Palette& palette);

/// From here on a signal that ends the program (SIGTERM, SIGHUP, a crash)
/// restores the terminal first, as it was before setUpTerminal.
void restoreTerminalOnSignals();

}  // namespace platform
