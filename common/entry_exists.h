// Whether a path names an entry, as a directory search of DOS sees it.
#pragma once
#include <cstdint>

#include "conkit/text255.h"
#include "platform/dos/dir_search.h"

namespace common {

using conkit::Text255;

/// True when a search with the mask finds the path (ordinary entries always,
/// hidden, system and directory entries when the mask admits them).
bool entryExists(const Text255& path, uint8_t mask = platform::attrAnyEntry);

}  // namespace common
