// The running of installed programs for the end-to-end tests. They run in
// headless mode: keys go into their standard input, and every screen they wait
// on comes back from their standard output.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

struct Pc;

/// One screen from a headless output: the block that begins with the line
/// "=== NAME key ===" (or "=== NAME exit ===") and holds one line per row.
struct Screen {
  std::string program;  ///< NAME, the program's file name
  std::string event;    ///< "key" or "exit"
  std::vector<std::string> rows;

  /// True when a row holds the text (UTF-8; trailing blanks of the text are
  /// ignored, as the rows lose theirs).
  bool shows(std::string_view text) const;
  /// The rows, one a line.
  std::string text() const;
};

/// The screens of a headless output, in order.
std::vector<Screen> screensOf(std::string_view output);

/// What a finished run left.
/// The programs' exit statuses: the work asked for was done (or only help
/// was asked for); the user stopped it or it was not wholly done; an error
/// ended it.
constexpr int statusDone = 0;
constexpr int statusNotDone = 1;
constexpr int statusError = 2;

struct RunResult {
  std::string output;           ///< standard output: the screens
  std::string errors;           ///< standard error
  int exitStatus = -1;          ///< the process's exit code; -1 when it did not exit
  std::vector<Screen> screens;  ///< the output split into screens

  /// True when any screen shows the text.
  bool shows(std::string_view text) const;
  /// The index of the first screen from `from` on that shows the text, or -1.
  int screenShowing(std::string_view text, int from = 0) const;
  /// The last screen (the exit screen of the last program to end).
  const Screen& last() const;
};

/// A program running with its input and output on pipes, for tests that
/// answer screens as they come.
struct Session {
  pid_t pid = -1;
  int input = -1;   ///< the write end of the program's standard input
  int output = -1;  ///< the read end of its standard output
  std::string errorsPath;
  std::string received;      ///< all output read so far
  std::size_t consumed = 0;  ///< output already matched by waitFor

  /// Reads output until a complete screen after the ones already matched
  /// shows the text; returns that screen. The program's end first fails the
  /// test and returns an empty screen.
  Screen waitFor(std::string_view text);
  /// Writes keys (headless notation) into the program's input.
  void type(std::string_view keys);
  /// Closes the input (further key reads act as Ctrl-Break), reads the rest
  /// of the output and waits for the process.
  RunResult finish();

  Session() = default;
  Session(Session&& other) noexcept;
  Session& operator=(Session&&) = delete;
  Session(const Session&) = delete;
  ~Session();
};

/// How to start a program that is not (or not only) C:\VELTRANE's own copy.
struct Launch {
  std::string executable;  ///< host path, possibly a symbolic link
  std::string workingDir;  ///< host folder the process starts in
  std::vector<std::string> arguments;
  /// Set after the PC's own variables (LINES, COLUMNS, COMSPEC start unset).
  std::vector<std::pair<std::string, std::string>> environment;
  /// WINEPREFIX left unset, so that the platform's default ($HOME/.wine) holds.
  bool withoutPrefix = false;
};

/// In a child about to become a program of the PC: WINEPREFIX set to the PC's
/// prefix (or unset), LINES, COLUMNS and COMSPEC unset, then the PC's own
/// variables.
void setPcEnvironment(const Pc& pc, bool withPrefix);

/// Starts the launch on the PC (WINEPREFIX set to its prefix, unless asked
/// otherwise); Pc::start is the launch of an installed program.
Session startLaunch(const Pc& pc, const Launch& launch);

}  // namespace e2e
