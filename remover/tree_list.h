// The list file of a watched tree: its entries are paths below the watched
// directory, "APP\DATA\TABLE.BIN" for a file and "APP\DATA\" for a folder
// that the installation made, in tree order (a folder's line, then its
// files, then its folders, each followed by all it holds).
#pragma once

#include "conkit/text255.h"

namespace remover {

using conkit::Text255;

/// Appends a line for each entry of the tree's list file, as the list of a
/// plain directory does (a file's size, "(dir)" for a folder, " (del)" for
/// one gone, refused for one outside the tree: a path that leaves it, or a
/// folder reached now through a symbolic link, whose entries are never looked
/// at). In remove mode each file is moved to the same folders on A: ("a:\" +
/// its path), and once the moves are settled the entries left in place are
/// named (showEntriesLeftInPlace) and each folder of the list goes that is
/// then empty, the deepest first (added_folders.h). False when the
/// user stopped the removal.
bool scanTreeListFile(const Text255& listPath, const Text255& directory, bool removeMode);

/// The entry line of a tree's entry: the path column (the whole path, blanks
/// and all, shortened in the middle when longer than 30, a folder's keeping
/// its backslash at the end), then the information field.
Text255 treeEntryLine(const Text255& fullPath, const Text255& info);

}  // namespace remover
