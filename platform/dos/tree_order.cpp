// The order of a tree's paths.
#include "platform/dos/tree_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/dos/folder_read.h"

namespace platform {

namespace {

// The next part of a path from `at` on: up to and with its backslash, or the rest.
std::string_view nextPart(std::string_view path, std::size_t& at) {
  const std::size_t end = path.find('\\', at);
  const std::size_t stop = end == std::string_view::npos ? path.size() : end + 1;
  std::string_view part = path.substr(at, stop - at);
  at = stop;
  return part;
}

}  // namespace

int compareInTreeOrder(std::string_view a, std::string_view b) {
  // The parts before the first byte that differs are the same: the
  // comparison starts at the part that holds it.
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t same = 0;
  // Paths beside each other in a listing share most of their folders:
  // their beginnings are compared eight bytes at a time.
  for (uint64_t wordA, wordB; same + 8 <= common; same += 8) {
    std::memcpy(&wordA, a.data() + same, 8);
    std::memcpy(&wordB, b.data() + same, 8);
    if (wordA != wordB) break;
  }
  while (same < common && a[same] == b[same]) ++same;
  const std::size_t lastBackslash = a.substr(0, same).rfind('\\');
  std::size_t atA = lastBackslash == std::string_view::npos ? 0 : lastBackslash + 1, atB = atA;
  for (;;) {
    if (atA == a.size() || atB == b.size()) return (atA == a.size() ? 0 : 1) - (atB == b.size() ? 0 : 1);
    std::string_view partA = nextPart(a, atA);
    std::string_view partB = nextPart(b, atB);
    const bool folderA = isFolderLine(partA), folderB = isFolderLine(partB);
    if (folderA != folderB) return folderA ? 1 : -1;
    if (folderA) {
      partA.remove_suffix(1);
      partB.remove_suffix(1);
    }
    if (int order = compareInSearchOrder(partA, partB)) return order;
  }
}

bool inTreeOrder(const NameSet& lines) {
  for (uint32_t i = 1; i < nameCount(lines); ++i)
    if (compareInTreeOrder(nameAt(lines, i - 1), nameAt(lines, i)) >= 0) return false;
  return true;
}

}  // namespace platform
