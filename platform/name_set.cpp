// Names in one block of text, found through an open-addressed table.
#include "platform/name_set.h"

#include <functional>

namespace platform {

namespace {

// The table has a power of two of slots, at least twice the names: a probe
// goes on to the next slot until the name or a free slot is met.
std::size_t firstSlot(const NameSet& set, std::string_view name) {
  return std::hash<std::string_view>()(name) & (set.slots.size() - 1);
}

}  // namespace

std::string_view nameAt(const NameSet& set, uint32_t index) {
  uint32_t start = index == 0 ? 0 : set.ends[index - 1];
  return std::string_view(set.text).substr(start, set.ends[index] - start);
}

void addName(NameSet& set, std::string_view name) {
  set.text.append(name);
  set.ends.push_back(static_cast<uint32_t>(set.text.size()));
}

void sealNames(NameSet& set) {
  std::size_t size = 16;
  while (size < set.ends.size() * 2) size *= 2;
  set.slots.assign(size, 0);
  for (uint32_t i = 0; i < set.ends.size(); ++i) {
    std::string_view name = nameAt(set, i);
    for (std::size_t slot = firstSlot(set, name);; slot = (slot + 1) & (size - 1)) {
      if (set.slots[slot] == 0) {
        set.slots[slot] = i + 1;
        break;
      }
      if (nameAt(set, set.slots[slot] - 1) == name) break;  // a name twice
    }
  }
}

bool containsName(const NameSet& set, std::string_view name) { return nameIndex(set, name) != noName; }

uint32_t nameIndex(const NameSet& set, std::string_view name) {
  if (set.slots.empty()) return noName;
  const std::size_t mask = set.slots.size() - 1;
  for (std::size_t slot = firstSlot(set, name);; slot = (slot + 1) & mask) {
    uint32_t entry = set.slots[slot];
    if (entry == 0) return noName;
    if (nameAt(set, entry - 1) == name) return entry - 1;
  }
}

void clearNames(NameSet& set) {
  set.text.clear();
  set.ends.clear();
  set.slots.clear();
}

}  // namespace platform
