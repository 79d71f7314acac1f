// The whole state of a Wine prefix and of the home folder its user runs it
// in, as the end-to-end tests compare them around an installation, its
// removal and its own uninstaller: every entry by its path, and what Wine
// keeps of the shortcuts in the registry files.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace e2e {

/// Every entry of a prefix and of a home folder, by a path that names the
/// same entry in a copy of them: "prefix/drive_c/windows/win.ini",
/// "home/.local/share/applications/wine/...". Each is "D" for a folder,
/// "L " and the target for a symbolic link (not followed), "F " with the
/// size and the modification time in nanoseconds for a file. The suite's
/// own (the program directory, drive A:) and the drive links are left out.
using WineState = std::map<std::string, std::string>;
WineState wineStateOf(const std::string& prefix, const std::string& home);

/// The paths whose entry differs between two states: added, gone or changed.
std::set<std::string> changedBetween(const WineState& before, const WineState& after);

/// The host path of a state's path, in the prefix and the home given.
std::string hostPathOf(const std::string& statePath, const std::string& prefix, const std::string& home);

/// The lines of a text, CR LF or LF ended (Wine writes a new prefix's
/// win.ini with LF ends, and its own changes with CR LF).
std::vector<std::string> linesOf(const std::string& text);

/// The keys of a Wine registry file (system.reg, user.reg) whose path holds
/// the text, with all their values, and the values elsewhere whose line
/// holds it: each header, and each value line after its key's header.
std::vector<std::string> registryLinesHolding(const std::string& registryFile, const std::string& text);

}  // namespace e2e
