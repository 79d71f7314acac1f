// The terminal console: the screen shown through wide-character ncurses, each
// code page 437 byte as its Unicode glyph (so no byte a program writes ever
// reaches the terminal as a control sequence), keys translated into PC key
// codes. Redraws are coalesced; the terminal is restored on every way out.
#include <langinfo.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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

// Curses has the terminal (not handed to a child, not ended). Atomic: the
// renderer's thread and the signal handler look at it too.
std::atomic<int> terminalActive{0};
// Set by the renderer's thread while it draws.
std::atomic<bool> rendererDrawing{false};

// What restores the terminal from a signal handler, where curses must not be
// called (it is not async-signal-safe): the terminal's modes from before
// curses took it, and the control sequences that end its full-screen mode,
// both made ready at start.
struct SignalRestore {
  termios modes{};
  bool modesKnown = false;
  char sequence[256] = {};
  std::size_t length = 0;
};
SignalRestore signalRestore;

// Appends a terminal capability's string to the restore sequence, without
// the padding marks ("$<5>") that only curses' own output understands.
void appendCapability(const char* name) {
  const char* text = tigetstr(const_cast<char*>(name));
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
  SignalRestore& restore = signalRestore;
  for (const char* at = text; *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* close = std::strchr(at, '>');
      if (close != nullptr) {
        at = close;
        continue;
      }
    }
    if (restore.length + 1 >= sizeof restore.sequence) return;
    restore.sequence[restore.length++] = *at;
  }
}

// Only async-signal-safe calls: write(2), tcsetattr(3), nanosleep(2). A draw
// the renderer has begun is let finish first (for a while at most: a
// terminal that takes no output must not hold the process), so that nothing
// it writes comes after the restore; the renderer draws no more once the
// terminal is no longer active.
void restoreOnSignal(int signalNumber) {
  const int savedErrno = errno;
  if (terminalActive.exchange(0) != 0) {
    for (int waited = 0; rendererDrawing.load() && waited < 200; ++waited) {
      timespec millisecond{0, 1000 * 1000};
      ::nanosleep(&millisecond, nullptr);
    }
    const SignalRestore& restore = signalRestore;
    for (std::size_t done = 0; done < restore.length;) {
      ssize_t n = ::write(STDOUT_FILENO, restore.sequence + done, restore.length - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (restore.modesKnown) ::tcsetattr(STDOUT_FILENO, TCSANOW, &restore.modes);
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
  errno = savedErrno;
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
    signalRestore.modesKnown = ::tcgetattr(STDOUT_FILENO, &signalRestore.modes) == 0;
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
    for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"}) appendCapability(capability);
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
    takeScreen();
    for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL})
      std::signal(signalNumber, restoreOnSignal);
    startRenderer();
    return true;
  }

  void screenChanged() override {
    std::lock_guard<std::mutex> held(cursesLock);
    takeScreen();
    if (dirty) return;
    dirty = true;
    rendererWake.notify_one();
  }

  KeyPress waitKey(bool) override {
    std::unique_lock<std::mutex> held(cursesLock);
    takeScreen();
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
      takeScreen();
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
    takeScreen();
    draw();
    def_prog_mode();
    endwin();
    terminalActive = 0;
  }

  void resume() override {
    std::lock_guard<std::mutex> held(cursesLock);
    // Active first: a signal from here on restores the terminal again.
    terminalActive = 1;
    reset_prog_mode();
    clearok(curscr, TRUE);
    takeScreen();
    draw();
  }

  void finish() override {
    {
      std::lock_guard<std::mutex> held(cursesLock);
      if (terminalActive == 0) return;
      takeScreen();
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

  // It draws the copy of the screen that the program's thread keeps up to
  // date (takeScreen), never video memory itself.
  [[noreturn]] void render() {
    std::unique_lock<std::mutex> held(cursesLock);
    for (;;) {
      auto now = Clock::now();
      if (terminalActive != 0) {
        if (dirty && now - lastDraw >= redrawInterval) {
          drawOnRendererThread();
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
    drawOnRendererThread();
  }

  // A draw of the renderer's own, which a signal handler restoring the
  // terminal lets finish (restoreOnSignal).
  void drawOnRendererThread() {
    rendererDrawing.store(true);
    draw();
    rendererDrawing.store(false);
  }

  // The program writes video memory and the BIOS cursor bytes on its own
  // thread without a lock; the renderer shows this copy of them instead,
  // which the program's thread brings up to date under the lock whenever it
  // tells of a change: only the bytes written since, so that a write costs
  // about as much again as itself. Called on the program's thread, with the
  // lock held.
  void takeScreen() {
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

  // Shows the screen as last taken. A terminal smaller than the screen shows
  // what fits, with a request to enlarge it on its last row; the program goes
  // on, keys and Ctrl-C included, and the next draw after the terminal has
  // grown shows the whole screen. Called with the lock held.
  void draw() {
    if (terminalActive == 0) return;
    dirty = false;
    const int rows = shown.rows;
    const bool fits = COLS >= screenColumns && LINES >= rows;
    const int shownRows = fits ? rows : std::min(rows, LINES - 1);
    const int shownColumns = std::min(screenColumns, COLS);
    if (!fits) erase();
    const uint8_t* cells = shown.cells;
    for (int y = 0; y < shownRows; ++y)
      for (int x = 0; x < shownColumns; ++x) {
        const uint8_t* at = cells + (y * screenColumns + x) * 2;
        drawCell(y, x, at[0], at[1]);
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

  // The screen as the renderer shows it (takeScreen).
  struct ShownScreen {
    uint8_t cells[screenColumns * maxScreenRows * 2] = {};
    int rows = 25;
    uint8_t cursorColumn = 0;
    uint8_t cursorRow = 0;
    uint8_t cursorStart = 6;
    uint8_t cursorEnd = 7;
  };

  // Every curses call, from the program's thread and the renderer's, holds
  // it; so does every use of `shown`.
  std::mutex cursesLock;
  ShownScreen shown;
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
