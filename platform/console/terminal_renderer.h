// The terminal's renderer: a thread of its own that shows the screen, as the
// program's thread hands it over, within a redraw interval of each change,
// and follows the terminal's size.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/console/screen_memory.h"
#include "platform/console/terminal_colours.h"

namespace platform {

using Clock = std::chrono::steady_clock;

/// The screen as the renderer shows it (takeScreen).
struct ShownScreen {
  uint8_t cells[screenColumns * maxScreenRows * 2] = {};
  int rows = 25;
  uint8_t cursorColumn = 0;
  uint8_t cursorRow = 0;
  uint8_t cursorStart = 6;
  uint8_t cursorEnd = 7;
};

/// What the program's thread and the renderer's share.
struct TerminalScreen {
  /// Every curses call, from the program's thread and the renderer's, holds
  /// it; so does every use of `shown`.
  std::mutex cursesLock;
  ShownScreen shown;
  std::condition_variable rendererWake;
  Palette palette = Palette::none;
  /// The screen changed since the last draw.
  bool dirty = false;
  Clock::time_point lastDraw{};
  Clock::time_point lastSizeCheck{};
};

/// Starts the renderer's thread on `screen`, which lives as long as the
/// process; the thread blocks every signal, so that they reach the program's
/// own thread, which waits on them.
void startRenderer(TerminalScreen& screen);

/// Brings the renderer's copy of the screen up to date with video memory and
/// the BIOS cursor bytes. On the program's thread, with the lock held.
void takeScreen(TerminalScreen& screen);

/// Shows the screen as last taken, when the terminal is active. A terminal
/// smaller than the screen shows what fits, with a request to enlarge it on
/// its last row. With the lock held.
void draw(TerminalScreen& screen);

}  // namespace platform
