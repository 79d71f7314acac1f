// The terminal console: the screen shown through wide-character ncurses, each
// code page 437 byte as its Unicode glyph (so no byte a program writes ever
// reaches the terminal as a control sequence), keys translated into PC key
// codes. Redraws are coalesced; the terminal is restored on every way out.
//
// This is the backend itself: the terminal's setup and restore, its colours,
// its keys and its renderer are units of their own (terminal_setup,
// terminal_colours, terminal_keys, terminal_renderer).
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen_memory.h"
#include "platform/console/terminal_keys.h"
#include "platform/console/terminal_renderer.h"
#include "platform/console/terminal_setup.h"
#include "platform/program.h"

namespace platform {
namespace {

constexpr int breakCheckMs = 100;

class TerminalBackend final : public ConsoleBackend {
 public:
  // False when the terminal cannot be used, with the reason in `refusal`
  // (setUpTerminal).
  bool start(std::string& refusal) {
    if (!setUpTerminal(refusal, screen.palette)) return false;
    setScreenRows(supportedScreenRows(LINES));
    takeScreen(screen);
    restoreTerminalOnSignals();
    startRenderer(screen);
    return true;
  }

  void screenChanged() override {
    std::lock_guard<std::mutex> held(screen.cursesLock);
    takeScreen(screen);
    if (screen.dirty) return;
    screen.dirty = true;
    screen.rendererWake.notify_one();
  }

  KeyPress waitKey(bool) override {
    std::unique_lock<std::mutex> held(screen.cursesLock);
    takeScreen(screen);
    draw(screen);
    if (!typedAhead.empty()) {
      KeyPress press = typedAhead.front();
      typedAhead.pop_front();
      return press;
    }
    // curses goes on waiting through a SIGINT (Ctrl-Break sent as a signal,
    // not typed): the wait looks at the flag between short waits.
    timeout(breakCheckMs);
    for (;;) {
      wint_t wide = 0;
      int result = get_wch(&wide);
      KeyPress press;
      if (result == ERR) {
        if (breakPending()) break;
        continue;
      }
      if (result == KEY_CODE_YES && wide == KEY_RESIZE) {
        clearok(curscr, TRUE);
        draw(screen);
        timeout(breakCheckMs);
        continue;
      }
      if (translateKey(result, wide, press)) {
        timeout(-1);
        return press;
      }
    }
    timeout(-1);
    return {KeyPress::breakKey, 0, 0};
  }

  bool pollKey(KeyPress& press) override {
    std::lock_guard<std::mutex> held(screen.cursesLock);
    if (typedAhead.empty() && terminalActive != 0) readAvailableKeys();
    if (typedAhead.empty()) return false;
    press = typedAhead.front();
    typedAhead.pop_front();
    return true;
  }

  void pause(unsigned milliseconds) override {
    {
      std::lock_guard<std::mutex> held(screen.cursesLock);
      takeScreen(screen);
      draw(screen);
    }
    napms(static_cast<int>(milliseconds));
  }

  void beep() override {
    std::lock_guard<std::mutex> held(screen.cursesLock);
    ::beep();
  }

  void suspend() override {
    std::lock_guard<std::mutex> held(screen.cursesLock);
    takeScreen(screen);
    draw(screen);
    def_prog_mode();
    endwin();
    terminalActive = 0;
  }

  void resume() override {
    std::lock_guard<std::mutex> held(screen.cursesLock);
    // Active first: a signal from here on restores the terminal again.
    terminalActive = 1;
    reset_prog_mode();
    clearok(curscr, TRUE);
    takeScreen(screen);
    draw(screen);
  }

  void finish() override {
    {
      std::lock_guard<std::mutex> held(screen.cursesLock);
      if (terminalActive == 0) return;
      takeScreen(screen);
      draw(screen);
      endwin();
      terminalActive = 0;
    }
    if (std::getenv(borrowedConsoleVariable) == nullptr) leaveLastScreen();
  }

  void dropPendingKeys() override {
    std::lock_guard<std::mutex> held(screen.cursesLock);
    typedAhead.clear();
    if (terminalActive != 0) flushinp();
  }

  bool keyWaitingBlocks() const override { return false; }

 private:
  // On the PC the last screen stays until the next program draws over it;
  // a terminal that switches back from its full-screen mode at endwin would
  // drop it, and with it an error report the program ends on without a key
  // wait. So its text is written out once more, up to its last used row.
  static void leaveLastScreen() {
    int rows = screenRows();
    while (rows > 0 && screenRowText(rows).empty()) --rows;
    std::string text;
    for (int row = 1; row <= rows; ++row) text += screenRowText(row) + "\n";
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }

  void readAvailableKeys() {
    timeout(0);
    wint_t wide = 0;
    int result;
    while ((result = get_wch(&wide)) != ERR) {
      KeyPress press;
      if (result == KEY_CODE_YES && wide == KEY_RESIZE) {
        clearok(curscr, TRUE);
        screen.dirty = true;
        screen.rendererWake.notify_one();
        continue;
      }
      if (translateKey(result, wide, press)) typedAhead.push_back(press);
    }
    timeout(-1);
  }

  TerminalScreen screen;
  std::deque<KeyPress> typedAhead;
};

}  // namespace

ConsoleBackend* startTerminalBackend(std::string& refusal) {
  static TerminalBackend backend;
  return backend.start(refusal) ? &backend : nullptr;
}

}  // namespace platform
