// The one seam of the console: what shows the screen and reads the keys.
//
// Everything else (video memory, window, cursor, BIOS keyboard buffer, key
// notation rules, Ctrl-Break) is shared; a backend only takes the screen from
// video memory and the BIOS cursor bytes to wherever it is shown, and brings
// key presses back. Two exist: headless (standard input and output, for tests
// and scripts) and terminal (ncursesw).
#pragma once
#include <cstdint>
#include <string>

namespace platform {

/// Set in the environment of a program started through runProgram: it shares
/// the console of its parent.
inline constexpr const char* borrowedConsoleVariable = "VELTRANE_CONSOLE_BORROWED";
/// Set for a child program to the keys its parent had typed ahead when it
/// started it (keyboard.h, takeKeysForChild): they were typed for the child.
inline constexpr const char* handedKeysVariable = "VELTRANE_KEYS_HANDED";

/// One key press as a backend delivers it.
struct KeyPress {
  enum Kind : uint8_t {
    key,        ///< character code and scan code below
    breakKey,   ///< Ctrl-Break
    inputEnd,   ///< no more keys will come (headless input at its end)
  };
  Kind kind = key;
  uint8_t character = 0;  ///< 0 for an extended key
  uint8_t scanCode = 0;
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  /// Video memory or the cursor changed; the backend shows it soon (the
  /// terminal within a redraw interval, whatever the program does meanwhile).
  virtual void screenChanged() = 0;
  /// Waits for a key. The screen is shown first (headless: written to
  /// standard output, unless showScreen is false or the key comes from the
  /// test feed).
  virtual KeyPress waitKey(bool showScreen) = 0;
  /// A key that is already there (typed, not yet taken), without waiting;
  /// false when none is.
  virtual bool pollKey(KeyPress& press) = 0;
  virtual void pause(unsigned milliseconds) = 0;
  virtual void beep() = 0;
  /// Hands the console to a child program, and takes it back afterwards.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  /// The process ends: the last screen is shown (headless: the exit screen),
  /// and the terminal is restored.
  virtual void finish() = 0;
  /// Drops keys the backend holds that the program has not read yet.
  virtual void dropPendingKeys() = 0;
  /// True when keyWaiting should wait for the next key rather than answer
  /// false (headless: the keys are all in the input already).
  virtual bool keyWaitingBlocks() const = 0;
};

/// The backend in use: the headless one until startProgram chooses.
ConsoleBackend& activeBackend();
void setActiveBackend(ConsoleBackend& backend);

/// The headless backend (one per process).
ConsoleBackend& headlessBackend();
/// The terminal backend, started: ncurses is set up and the screen's rows are
/// chosen from the terminal's size. Null when the terminal cannot be used (an
/// unknown TERM, or one that cannot place the cursor), with the reason in
/// `refusal`.
ConsoleBackend* startTerminalBackend(std::string& refusal);

/// Rows for a headless screen: LINES when it is 43 or 50, else 25.
int headlessRows();

/// The whole screen as the headless mode writes it: a line "=== NAME label ===",
/// then one line per row.
std::string screenDump(const std::string& label);

/// Key notation of the test feed, read before standard input (headless).
void appendTestFeed(const std::string& notation);
void clearTestFeed();

}  // namespace platform
