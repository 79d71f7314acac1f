// Names in one block of text, found through an open-addressed table.
#include "platform/name_set.h"

#include <algorithm>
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
  // The slots of the next names are fetched from memory while these go in.
  std::size_t ahead[namesAtOnce];
  const uint32_t count = nameCount(set);
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view name = nameAt(set, i);
    if (i % namesAtOnce == 0)
      for (uint32_t k = i; k < std::min<uint64_t>(count, uint64_t{i} + namesAtOnce); ++k) {
        ahead[k - i] = firstSlot(set, nameAt(set, k));
        __builtin_prefetch(&set.slots[ahead[k - i]]);
      }
    for (std::size_t slot = ahead[i % namesAtOnce];; slot = (slot + 1) & (size - 1)) {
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

// A look-up in a large set waits three times for memory: the slot, then
// where the name ends, then its characters. Here each wait is one for all
// the names, as every name's next read is asked for before any is used.
void nameIndexes(const NameSet& set, const std::string_view* names, std::size_t count, uint32_t* indexes) {
  std::size_t slots[namesAtOnce];
  count = std::min(count, namesAtOnce);
  if (set.slots.empty()) {
    std::fill(indexes, indexes + count, noName);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    slots[i] = firstSlot(set, names[i]);
    __builtin_prefetch(&set.slots[slots[i]]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    uint32_t entry = set.slots[slots[i]];
    if (entry > 1) __builtin_prefetch(&set.ends[entry - 2]);
    if (entry > 0) __builtin_prefetch(&set.ends[entry - 1]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    uint32_t entry = set.slots[slots[i]];
    if (entry > 0) __builtin_prefetch(set.text.data() + (entry == 1 ? 0 : set.ends[entry - 2]));
  }
  for (std::size_t i = 0; i < count; ++i) indexes[i] = nameIndex(set, names[i]);
}

void clearNames(NameSet& set) {
  set.text.clear();
  set.ends.clear();
  set.slots.clear();
}

}  // namespace platform
