// Drive letters and DOS paths over host folders, mapped the way Wine maps
// them: $WINEPREFIX/dosdevices/<letter>: is a link to the drive's root
// (WINEPREFIX defaults to $HOME/.wine); Z: is / unless dosdevices has a z:.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// Forgets the drive map so that the next call reads dosdevices again (tests
/// that build a PC after start-up call it).
void reloadDrives();

/// The host folder that is the root of drive `letter` (either case), real path,
/// no trailing slash except for "/"; empty when the drive is not ready (no entry
/// or a link that points nowhere).
std::string driveRoot(char letter);

/// The host folder of the prefix whose dosdevices give the drives: WINEPREFIX,
/// or $HOME/.wine when it is unset or empty; as given, links not resolved.
const std::string& winePrefixFolder();

/// The outcome of resolving a DOS path.
struct ResolvedPath {
  uint16_t error = 0;     ///< 0, 3 (folder missing on the way or ".." above the
                          ///< root) or 152 (drive not ready)
  std::string host;       ///< host path; its last component keeps the case given
                          ///< when nothing matches it
  char drive = 'C';       ///< upper-case drive letter
  bool exists = false;    ///< the last component names an existing entry
  bool isRoot = false;    ///< the path is the drive's root itself
  bool writeProtected = false;  ///< the drive's root cannot be written to
  /// The resolution's own look at the entry told what a stat of `host` would
  /// (an exact match that is no link): `entry` holds it, and callers need not
  /// ask the disk again.
  bool entryKnown = false;
  struct stat entry {};
};

/// Resolves a DOS path ("C:\DIR\FILE", "/" accepted as "\", a missing drive is
/// the current drive, a relative path starts at the current directory). Each
/// component matches host entries without regard to letter case, an exact match
/// first; "." and ".." work as in DOS and never leave the drive's root.
ResolvedPath resolvePath(std::string_view dosPath);

/// The DOS path of a host path: the drive whose root is the longest prefix of
/// its real path, Z: as the fallback ("C:\VELTRANE\VELTRANE").
std::string dosPathOf(const std::string& hostPath);

/// The current directory as a DOS path ("C:\VELTRANE").
std::string currentDirectory();

/// The current drive letter (upper case).
char currentDrive();


}  // namespace platform
