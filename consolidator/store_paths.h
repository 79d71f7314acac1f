// The paths of the consolidator's two stores, formed the same way everywhere
// from the directories as the user typed them.
#pragma once
#include <string_view>

#include "conkit/text255.h"

namespace consolidator {

using conkit::Text255;

/// The path of a name in a directory: the directory, a backslash and the name.
/// A directory that already ends with a backslash (D:\) gets no second one;
/// a slash at its end is replaced by the backslash, so that the name always
/// follows a backslash.
Text255 pathIn(const Text255& directory, std::string_view name);

/// True when the directory exists: a search of everything in it finds an entry,
/// or finds it empty (an empty root has no entry at all, not even a label).
bool directoryExists(const Text255& directory);

/// True when the two directories are one folder, however each is written.
bool sameDirectory(const Text255& a, const Text255& b);

}  // namespace consolidator
