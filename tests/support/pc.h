// A small PC for the end-to-end tests, made in a temporary folder: a Wine
// style prefix whose dosdevices link c: and a: to host folders, a Windows
// directory C:\WINDOWS with WIN.INI, SYSTEM.INI and a SYSTEM folder, and the
// installed suite copied byte for byte into C:\VELTRANE. Pc::run and Pc::start
// are the running of its programs, kept with the sessions.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/session.h"

namespace e2e {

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
  /// [Ripristina] si: a removal puts the configuration files back.
  bool putBack = false;
};

/// The text of UNINSTAL.INI for the settings (CR LF lines).
std::string configText(const Settings& settings);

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

/// WIN.INI as the PC has it.
std::string originalWinIni();

}  // namespace e2e
