// The folders that an installation added to a watched tree, erased by the
// removal once their files are on A:: the deepest first, each only when it
// is empty. A folder that still holds something (a file made since, a
// hidden file, a folder of its own) stays where it is, and the user is told.
#pragma once
#include <vector>

#include "conkit/text255.h"

namespace remover {

using conkit::Text255;

/// Erases the folders (DOS paths without a backslash at the end, each a
/// folder of its tree reached through no link, in tree order: a folder
/// before every folder in it) from the last to the first, so that a folder
/// is looked at only once those in it have gone. A folder is erased only
/// when it is empty; each that stays is named on the screen with the reason,
/// and then a key is awaited.
void eraseAddedFolders(const std::vector<Text255>& folders);

}  // namespace remover
