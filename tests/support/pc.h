// A small PC for the end-to-end tests, made in a temporary folder: a Wine
// style prefix whose dosdevices link c: and a: to host folders, a Windows
// directory C:\WINDOWS with WIN.INI, SYSTEM.INI and a SYSTEM folder, and the
// installed suite copied byte for byte into C:\VELTRANE. The programs run in
// headless mode: keys go into their standard input, and every screen they wait
// on comes back from their standard output.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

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

/// The settings written into UNINSTAL.INI.
struct Settings {
  std::string language = "english";
  std::string saveDir = "C:\\VELTRANE\\SAVE";
  std::string winDir = "C:\\WINDOWS";
  std::string nameAsked = "nonchiesto";
  std::vector<std::string> iniNames = {"WIN", "SYSTEM"};
  /// Pairs of a watched directory and its list name.
  std::vector<std::pair<std::string, std::string>> dirLists = {
      {"C:\\WINDOWS", "WINDIR"}, {"C:\\WINDOWS\\SYSTEM", "SYSDIR"}};
};

/// The text of UNINSTAL.INI for the settings (CR LF lines).
std::string configText(const Settings& settings);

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

/// The PC. Everything it made goes when it ends.
struct Pc {
  std::string root;  ///< the temporary folder: prefix/, drive_c/, drive_a/
  /// Variables set for the programs besides WINEPREFIX (which have none of
  /// LINES, COLUMNS and COMSPEC otherwise).
  std::vector<std::pair<std::string, std::string>> environment;

  /// Makes the PC with the suite installed and UNINSTAL.INI from `settings`.
  explicit Pc(const Settings& settings = Settings());
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  /// The host path of a DOS path on this PC ("C:\WINDOWS\WIN.INI"); existing
  /// components are matched without regard to letter case, as DOS finds them.
  std::string host(std::string_view dosPath) const;
  bool exists(std::string_view dosPath) const;
  /// The bytes of a file; empty when it is missing.
  std::string read(std::string_view dosPath) const;
  /// Writes a file (folders on the way made), bytes as given.
  void write(std::string_view dosPath, std::string_view bytes) const;
  void remove(std::string_view dosPath) const;
  void makeFolder(std::string_view dosPath) const;
  /// Moves the file's modification time on, as rewriting it later would.
  void touch(std::string_view dosPath) const;
  /// Takes the owner's write permission away: the DOS read-only attribute.
  void setReadOnly(std::string_view dosPath) const;
  /// The names in a folder, sorted.
  std::vector<std::string> names(std::string_view dosPath) const;

  void writeSettings(const Settings& settings) const;
  /// The value line after a header of UNINSTAL.INI (empty when missing).
  std::string section(std::string_view header) const;

  /// Runs an installed program ("VELTRANE") from C:\VELTRANE with the keys as
  /// its whole input, and returns what it left.
  RunResult run(std::string_view program, std::string_view keys,
                const std::vector<std::string>& arguments = {}) const;
  /// Starts an installed program with its input open for Session::type.
  Session start(std::string_view program, const std::vector<std::string>& arguments = {}) const;

  /// Lines of a CR LF text file, without their ends.
  std::vector<std::string> lines(std::string_view dosPath) const;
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

/// Starts the launch on the PC (WINEPREFIX set to its prefix, unless asked
/// otherwise); Pc::start is the launch of an installed program.
Session startLaunch(const Pc& pc, const Launch& launch);

/// The folder the suite was installed into.
std::string installedDir();
/// A host file's bytes ("" when missing).
std::string hostBytes(const std::string& path);

/// The text of catalogue line n of the installed language file, as UTF-8.
std::string catalogueLine(std::string_view language, int n);
/// Letter k (1-based) of a catalogue letter line.
char answerLetter(std::string_view language, int line, int k);

/// Code page 437 bytes as UTF-8.
std::string utf8Of(std::string_view cp437);

/// Lines joined with CR LF ends: the form of every text file of the suite.
std::string dosText(const std::vector<std::string>& lines);

}  // namespace e2e
