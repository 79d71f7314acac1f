// The terminal's renderer. The program writes video memory on its own thread
// and tells of each change; the renderer's thread shows the changes, at most
// one redraw within each redraw interval, also while the program works for
// seconds without a console call, and looks at the terminal's size meanwhile.
#include "platform/console/terminal_renderer.h"

#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

#include "platform/console/console.h"
#include "platform/console/terminal_setup.h"

namespace platform {
namespace {

// A fast progress bar must not flood the terminal: between two redraws at
// least this much time passes, except when a key is awaited or at the end.
// A change is shown at the latest this long after the redraw before it.
constexpr auto redrawInterval = std::chrono::milliseconds(30);
// While the program works, the terminal's size is looked at this often.
constexpr auto sizeCheckInterval = std::chrono::milliseconds(50);

// A draw of the renderer's own, which a signal handler restoring the
// terminal lets finish (restoreOnSignal).
void drawOnRendererThread(TerminalScreen& screen) {
  rendererDrawing.store(true);
  draw(screen);
  rendererDrawing.store(false);
}

// A resize is also seen by the next key read, as KEY_RESIZE; while the
// program works without reading keys the renderer looks for it.
void followTerminalSize(TerminalScreen& screen) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return;
  if (size.ws_row == LINES && size.ws_col == COLS) return;
  resize_term(size.ws_row, size.ws_col);
  clearok(curscr, TRUE);
  drawOnRendererThread(screen);
}

// It draws the copy of the screen that the program's thread keeps up to
// date (takeScreen), never video memory itself.
[[noreturn]] void render(TerminalScreen& screen) {
  std::unique_lock<std::mutex> held(screen.cursesLock);
  for (;;) {
    auto now = Clock::now();
    if (terminalActive != 0) {
      if (screen.dirty && now - screen.lastDraw >= redrawInterval) {
        drawOnRendererThread(screen);
        continue;
      }
      if (now - screen.lastSizeCheck >= sizeCheckInterval) {
        screen.lastSizeCheck = now;
        followTerminalSize(screen);
      }
    }
    auto wakeAt = now + sizeCheckInterval;
    if (screen.dirty && terminalActive != 0) wakeAt = std::min(wakeAt, screen.lastDraw + redrawInterval);
    screen.rendererWake.wait_until(held, wakeAt);
  }
}

}  // namespace

void startRenderer(TerminalScreen& screen) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread([&screen] { render(screen); }).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The program writes video memory and the BIOS cursor bytes on its own
// thread without a lock; the renderer shows this copy of them instead,
// which the program's thread brings up to date under the lock whenever it
// tells of a change: only the bytes written since, so that a write costs
// about as much again as itself.
void takeScreen(TerminalScreen& screen) {
  ShownScreen& shown = screen.shown;
  const CellSpan written = takeWrittenCells();
  if (written.end > written.first)
    std::memcpy(shown.cells + written.first, videoMemory() + written.first,
                written.end - written.first);
  shown.rows = screenRows();
  // Straight from the BIOS data: none of these is a keyboard byte, whose
  // read would take in typed keys under this very lock.
  const uint8_t* bios = biosDataArea();
  shown.cursorColumn = bios[biosCursorColumn];
  shown.cursorRow = bios[biosCursorRow];
  shown.cursorStart = bios[biosCursorStartLine];
  shown.cursorEnd = bios[biosCursorEndLine];
}

// The program goes on, keys and Ctrl-C included, while the terminal is too
// small; the next draw after it has grown shows the whole screen.
void draw(TerminalScreen& screen) {
  if (terminalActive == 0) return;
  screen.dirty = false;
  const ShownScreen& shown = screen.shown;
  const int rows = shown.rows;
  const bool fits = COLS >= screenColumns && LINES >= rows;
  const int shownRows = fits ? rows : std::min(rows, LINES - 1);
  const int shownColumns = std::min(screenColumns, COLS);
  if (!fits) erase();
  const uint8_t* cells = shown.cells;
  for (int y = 0; y < shownRows; ++y)
    for (int x = 0; x < shownColumns; ++x) {
      const uint8_t* at = cells + (y * screenColumns + x) * 2;
      drawCell(y, x, at[0], at[1], screen.palette);
    }
  const int cursorY = shown.cursorRow;
  const int cursorX = shown.cursorColumn;
  if (!fits) {
    // No allocation: on the renderer's thread a failed one would end the
    // program from the wrong thread.
    char request[96];
    std::snprintf(request, sizeof request, "Please enlarge the terminal to %d x %d (now %d x %d)",
                  screenColumns, rows, COLS, LINES);
    attrset(A_REVERSE);
    mvaddnstr(LINES - 1, 0, request, COLS);
    attrset(A_NORMAL);
  }
  const uint8_t start = shown.cursorStart;
  const uint8_t end = shown.cursorEnd;
  if ((start & 0x20) != 0 || cursorY >= shownRows || cursorX >= shownColumns)
    curs_set(0);
  else
    curs_set(end > start + 2 ? 2 : 1);
  if (cursorY < shownRows && cursorX < shownColumns) move(cursorY, cursorX);
  refresh();
  screen.lastDraw = Clock::now();
}

}  // namespace platform
