// The suite in a Wine prefix, for the end-to-end tests of its installation
// there: host commands run with their own environment (the install tool, the
// launchers, Wine itself), the Wine and NSIS tools of the host, and a real
// prefix made by `wineboot -i` with the suite installed into it the way a user
// installs it (tools/install_wine.sh).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {

/// What a host command left.
struct CommandResult {
  int status = -1;     ///< its exit code; -1 when it did not exit
  std::string output;  ///< standard output and standard error, interleaved
};

/// How to run a host command.
struct Command {
  std::vector<std::string> argv;  ///< argv[0] is a path or a name on PATH
  std::string workingDir;         ///< the folder it starts in ("" = the test's)
  /// Set in its environment, after `unset` has been taken out of it.
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> unset;
  std::string input;  ///< its whole standard input
};

/// Runs the command and waits for it. One that hangs is killed after the
/// tests' hang limit and fails the test.
CommandResult runCommand(const Command& command);

/// tools/install_wine.sh of the source tree the tests were built from.
std::string installScript();

/// The host's Wine and NSIS: wine64 (in /usr/lib/wine or on PATH), its
/// wineserver, and makensis with the amd64-unicode stubs.
struct WineTools {
  std::string wine64, wineserver, makensis;
  /// wixl of msitools, which builds MSI packages; "" when it is not installed.
  std::string wixl;
  /// Why the real-installer tests cannot run here; empty when they can.
  std::string missing;
};
const WineTools& wineTools();

/// A real Wine prefix in a temporary folder, made with `wineboot -i`, with
/// the suite installed by tools/install_wine.sh: its launchers in binDir, its
/// own drive A:. `pc` is the PC of the prefix: its drive_c and drive_a lead to
/// the prefix's drives, so that Pc::host, read, names and exists see them.
/// Everything goes when it ends, every wineserver it started included.
struct WinePc {
  Pc pc;
  std::string prefix;  ///< pc.root + "/prefix"
  std::string binDir;  ///< the launchers veltrane, ripulo18, tidy
  /// What went wrong while making it; empty when it is ready.
  std::string failure;
  /// What the install tool said.
  std::string installOutput;

  WinePc();
  ~WinePc();
  WinePc(const WinePc&) = delete;
  WinePc& operator=(const WinePc&) = delete;

  /// Runs wine64 with the arguments in a prefix (this one unless given) and
  /// waits until that prefix's wineserver has ended, so that every file the
  /// Windows program wrote, the registry included, is on the disk.
  CommandResult wine(const std::vector<std::string>& arguments, const std::string& inPrefix = "") const;
  /// A copy of the prefix (cp -a) at pc.root + "/" + name, whose drive C:
  /// the test sees as drive `letter` of the PC (pc.host("U:\\windows")); the
  /// programs do not. Its path, or "" after a failure the test has been told of.
  std::string copyPrefix(const std::string& name, char letter);
  /// Starts a launcher (veltrane, ripulo18, tidy) from the PC's root folder,
  /// WINEPREFIX unset: the launcher brings its own.
  Session startLauncher(const std::string& launcher, const std::vector<std::string>& arguments = {}) const;

 private:
  std::vector<std::string> prefixes;  ///< this one and its copies
  std::vector<std::pair<std::string, std::string>> wineEnvironment(const std::string& inPrefix) const;
};

}  // namespace e2e
