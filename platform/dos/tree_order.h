// The order of a tree's paths as a walk gives them (platform/dos/tree_search.h):
// part by part, a folder's own path before everything in it, its files
// before its folders, and parts of one kind in search order.
#pragma once
#include <string_view>

#include "platform/dos/name_set.h"

namespace platform {

/// True for a path that names a folder: it ends in a backslash ("APP\DATA\").
inline bool isFolderLine(std::string_view line) { return !line.empty() && line.back() == '\\'; }

/// The tree order of two paths as a walk gives them: part by part (a folder
/// with its backslash, or a last part that is no folder), a path before every
/// path below it, a part that is no folder before a folder, and parts of one
/// kind in search order. Negative, 0 or positive as a comes before, with or
/// after b.
int compareInTreeOrder(std::string_view a, std::string_view b);

/// True when the lines are in tree order, each after the one before it, as
/// a list written from a walk is.
bool inTreeOrder(const NameSet& lines);

}  // namespace platform
