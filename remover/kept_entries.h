// The entries of an installation's lists that are on the disk and that a
// removal leaves where they are, each for its reason: the installation then
// stays in the register with its lists. How the list shows such an entry,
// how the removal names its reason, and whether a line that DOS cannot read
// as it stands names an entry at all.
#pragma once

#include "conkit/text255.h"

namespace remover {

using conkit::Text255;

/// Why an entry that is there stays.
enum class KeptReason {
  notPlainFile,     ///< a pipe, a socket or a device: no copy may open it
  notDosCharacter,  ///< a "?", "*" or ":" in its name, which a DOS path reads otherwise
  sharedDosName,    ///< its folder holds the name in another letter case too
  pathTooLong,      ///< its directory, a backslash and the line exceed 255 characters
};

/// The information field of a kept entry in the list, in the run's
/// language, no longer than the other fields so that its line never wraps.
Text255 keptField(KeptReason reason);

/// The reason in words, in the run's language, as the line that names a
/// kept entry gives it before the entry's path.
Text255 keptReasonText(KeptReason reason);

/// True when `directory` + "\" + `entry` names an entry on the disk by the
/// entry's own name, letter case aside, whatever the length of that path: a
/// "?" or "*" in the name's last part matches only itself, and a folder's
/// line (its backslash at the end) names the folder.
bool namesAnEntry(const Text255& directory, const Text255& entry);

}  // namespace remover
