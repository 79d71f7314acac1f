// The entries of a watched directory that its added-files list leaves out:
// those the remover could not take back to A: exactly as a list line names
// them, and those no search gives at all. The second run names each of them.
#pragma once
#include <string>
#include <vector>

#include "conkit/text255.h"

namespace tracker {

using conkit::Text255;

/// Why an entry is not in the added-files list.
enum class LeftOutReason {
  noDosName,        ///< its host name has no DOS form: no search gives it
  notDosCharacter,  ///< a "?", "*" or ":", which a DOS path reads otherwise
  sharedDosName,    ///< another added entry's name differs from it in letter case only
  pathTooLong,      ///< the directory, a backslash and the line exceed 255 characters
};

/// One entry left out: its name (its path below a tree's root) as the screen shows it.
struct LeftOutEntry {
  std::string shown;
  LeftOutReason reason;
};

/// The added lines of the watched `directory` that the remover can find and
/// move as they are named, in their order; each other line goes to `leftOut`
/// with its reason. Lines that differ in letter case only all go, since on
/// A:, as in any DOS folder, they would be one name.
std::vector<std::string> linesTheRemoverTakes(const Text255& directory, const std::vector<std::string>& added,
                                              std::vector<LeftOutEntry>& leftOut);

/// Writes, under the directory's listing, how many entries its list leaves
/// out and each one's reason and path, one a line. Nothing for none.
void reportLeftOutEntries(const Text255& directory, const std::vector<LeftOutEntry>& entries);

}  // namespace tracker
