// The terminal console: the screen shown through wide-character ncurses, each
// code page 437 byte as its Unicode glyph (so no byte a program writes ever
// reaches the terminal as a control sequence), keys translated into PC key
// codes. Redraws are coalesced; the terminal is restored on every way out.
#include <langinfo.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/cp437.h"
#include "platform/console/keyboard.h"
#include "platform/program.h"
#include "platform/console/screen_memory.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A fast progress bar must not flood the terminal: between two redraws at
// least this much time passes, except when a key is awaited or at the end.
// A change is shown at the latest this long after the redraw before it.
constexpr auto redrawInterval = std::chrono::milliseconds(30);
// While the program works, the terminal's size is looked at this often.
constexpr auto sizeCheckInterval = std::chrono::milliseconds(50);
constexpr int escapeDelayMs = 25;
constexpr int breakCheckMs = 100;

// PC colour number (0-7) to curses colour.
constexpr short cursesColours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class Palette { sixteen, eightWithBold, none };

volatile std::sig_atomic_t terminalActive = 0;

void restoreOnSignal(int signalNumber) {
  if (terminalActive != 0) {
    terminalActive = 0;
    endwin();
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

// With only 64 colour pairs, pair 0 (the terminal's default, made light grey on
// black) is the PC's usual colour, and black on black takes its slot.
short eightColourPair(int foreground, int background) {
  if (background == 0 && foreground == 7) return 0;
  if (background == 0 && foreground == 0) return 7;
  return static_cast<short>(background * 8 + foreground);
}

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

class TerminalBackend final : public ConsoleBackend {
 public:
  // False when the terminal cannot be used, with the reason in `refusal`: an
  // unknown TERM, or a terminal that cannot place the cursor (TERM=dumb),
  // on which a full screen would come out as one garbled line.
  bool start(std::string& refusal) {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_ALL, "C.UTF-8");
    // Curses would take LINES and COLUMNS left in the environment (LINES
    // chooses the rows of headless runs) over the terminal's own size, at
    // start and on every resize: the screen's rows and the enlarge request go
    // by the terminal itself.
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    const char* term = std::getenv("TERM");
    std::string termName = term == nullptr || *term == '\0' ? "(none)" : term;
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
      refusal = "the terminal type TERM=" + termName + " is unknown";
      return false;
    }
    const char* cursorAddress = tigetstr(const_cast<char*>("cup"));
    if (cursorAddress == nullptr || cursorAddress == reinterpret_cast<char*>(-1)) {
      endwin();
      delscreen(screen);
      refusal = "the terminal TERM=" + termName + " cannot place the cursor";
      return false;
    }
    terminalActive = 1;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(escapeDelayMs);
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
    setScreenRows(supportedScreenRows(LINES));
    for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL})
      std::signal(signalNumber, restoreOnSignal);
    startRenderer();
    return true;
  }

  void screenChanged() override {
    std::lock_guard<std::mutex> held(cursesLock);
    if (dirty) return;
    dirty = true;
    rendererWake.notify_one();
  }

  KeyPress waitKey(bool) override {
    std::unique_lock<std::mutex> held(cursesLock);
    draw();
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
        draw();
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
    std::lock_guard<std::mutex> held(cursesLock);
    if (typedAhead.empty() && terminalActive != 0) readAvailableKeys();
    if (typedAhead.empty()) return false;
    press = typedAhead.front();
    typedAhead.pop_front();
    return true;
  }

  void pause(unsigned milliseconds) override {
    {
      std::lock_guard<std::mutex> held(cursesLock);
      draw();
    }
    napms(static_cast<int>(milliseconds));
  }

  void beep() override {
    std::lock_guard<std::mutex> held(cursesLock);
    ::beep();
  }

  void suspend() override {
    std::lock_guard<std::mutex> held(cursesLock);
    draw();
    def_prog_mode();
    endwin();
    terminalActive = 0;
  }

  void resume() override {
    std::lock_guard<std::mutex> held(cursesLock);
    reset_prog_mode();
    terminalActive = 1;
    clearok(curscr, TRUE);
    draw();
  }

  void finish() override {
    {
      std::lock_guard<std::mutex> held(cursesLock);
      if (terminalActive == 0) return;
      draw();
      endwin();
      terminalActive = 0;
    }
    if (std::getenv(borrowedConsoleVariable) == nullptr) leaveLastScreen();
  }

  void dropPendingKeys() override {
    std::lock_guard<std::mutex> held(cursesLock);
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

  // The renderer: a thread of its own shows every change of the screen
  // within a redraw interval, also while the program works for seconds
  // without a console call, and follows the terminal's size meanwhile. It
  // keeps the signals for the program's own thread, which waits on them.
  void startRenderer() {
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread([this] { render(); }).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  // Video memory is the program's, written without a lock: a cell may be
  // read here while it is written. Every write marks the screen as changed
  // after it, so the next redraw shows it as it ended.
  [[noreturn]] void render() {
    std::unique_lock<std::mutex> held(cursesLock);
    for (;;) {
      auto now = Clock::now();
      if (terminalActive != 0) {
        if (dirty && now - lastDraw >= redrawInterval) {
          draw();
          continue;
        }
        if (now - lastSizeCheck >= sizeCheckInterval) {
          lastSizeCheck = now;
          followTerminalSize();
        }
      }
      auto wakeAt = now + sizeCheckInterval;
      if (dirty && terminalActive != 0) wakeAt = std::min(wakeAt, lastDraw + redrawInterval);
      rendererWake.wait_until(held, wakeAt);
    }
  }

  // A resize is also seen by the next key read, as KEY_RESIZE; while the
  // program works without reading keys the renderer looks for it.
  void followTerminalSize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
      return;
    if (size.ws_row == LINES && size.ws_col == COLS) return;
    resize_term(size.ws_row, size.ws_col);
    clearok(curscr, TRUE);
    draw();
  }

  void readAvailableKeys() {
    timeout(0);
    wint_t wide = 0;
    int result;
    while ((result = get_wch(&wide)) != ERR) {
      KeyPress press;
      if (result == KEY_CODE_YES && wide == KEY_RESIZE) {
        clearok(curscr, TRUE);
        dirty = true;
        rendererWake.notify_one();
        continue;
      }
      if (translateKey(result, wide, press)) typedAhead.push_back(press);
    }
    timeout(-1);
  }

  // Shows the screen. A terminal smaller than the screen shows what fits,
  // with a request to enlarge it on its last row; the program goes on, keys
  // and Ctrl-C included, and the next draw after the terminal has grown
  // shows the whole screen. Called with the lock held.
  void draw() {
    if (terminalActive == 0) return;
    dirty = false;
    const int rows = screenRows();
    const bool fits = COLS >= screenColumns && LINES >= rows;
    const int shownRows = fits ? rows : std::min(rows, LINES - 1);
    const int shownColumns = std::min(screenColumns, COLS);
    if (!fits) erase();
    const uint8_t* cells = videoMemory();
    for (int y = 0; y < shownRows; ++y)
      for (int x = 0; x < shownColumns; ++x) {
        const uint8_t* at = cells + (y * screenColumns + x) * 2;
        drawCell(y, x, at[0], at[1]);
      }
    int cursorY = peekBiosByte(biosCursorRow);
    int cursorX = peekBiosByte(biosCursorColumn);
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
    uint8_t start = peekBiosByte(biosCursorStartLine);
    uint8_t end = peekBiosByte(biosCursorEndLine);
    if ((start & 0x20) != 0 || cursorY >= shownRows || cursorX >= shownColumns)
      curs_set(0);
    else
      curs_set(end > start + 2 ? 2 : 1);
    if (cursorY < shownRows && cursorX < shownColumns) move(cursorY, cursorX);
    refresh();
    lastDraw = Clock::now();
  }

  void drawCell(int y, int x, uint8_t character, uint8_t attribute) {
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

  // Every curses call, from the program's thread and the renderer's, holds it.
  std::mutex cursesLock;
  std::condition_variable rendererWake;
  Palette palette = Palette::none;
  bool dirty = false;
  Clock::time_point lastDraw{};
  Clock::time_point lastSizeCheck{};
  std::deque<KeyPress> typedAhead;
};

}  // namespace

ConsoleBackend* startTerminalBackend(std::string& refusal) {
  static TerminalBackend backend;
  return backend.start(refusal) ? &backend : nullptr;
}

}  // namespace platform
