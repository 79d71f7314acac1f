// Whether a path names an entry, as a directory search of DOS sees it.
#include "common/entry_exists.h"

namespace common {

bool entryExists(const Text255& path, uint8_t mask) {
  platform::SearchRecord entry;
  return platform::findFirstFile(path, mask, entry) == 0;
}

}  // namespace common
