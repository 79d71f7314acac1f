// The terminal taken and given back: curses takes it at start, and a signal
// that ends the program gives it back as it was, without curses.
#include "platform/console/terminal_setup.h"

#include <langinfo.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

namespace platform {

std::atomic<int> terminalActive{0};
std::atomic<bool> rendererDrawing{false};

namespace {

constexpr int escapeDelayMs = 25;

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

}  // namespace

bool setUpTerminal(std::string& refusal, Palette& palette) {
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
  palette = setUpColourPairs();
  return true;
}

void restoreTerminalOnSignals() {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL})
    std::signal(signalNumber, restoreOnSignal);
}

}  // namespace platform
