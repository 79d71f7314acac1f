// Names in one block of text, found through an open-addressed table.
#include "platform/dos/name_set.h"

#include <algorithm>
#include <functional>

namespace platform {

namespace {

// The table has a power of two of slots, at least twice the names: a probe
// goes on to the next slot until the name or a free slot is met. A slot holds
// 1 + the index of its name in its low indexBits bits and, above them, as
// many bits of the name's hash as are left: most probes past another name
// end there, without a wait for that name's characters.
struct Probe {
  std::size_t slot;
  uint32_t tag;  ///< the bits above indexBits that the name's slot holds
};

Probe probeOf(const NameSet& set, std::string_view name) {
  uint64_t hash = std::hash<std::string_view>()(name);
  uint32_t tagMask = set.indexBits >= 32 ? 0 : static_cast<uint32_t>((uint64_t{1} << (32 - set.indexBits)) - 1);
  return {static_cast<std::size_t>(hash & (set.slots.size() - 1)),
          static_cast<uint32_t>((hash >> 40) & tagMask) << (set.indexBits & 31)};
}

uint32_t indexPart(const NameSet& set, uint32_t entry) {
  return set.indexBits >= 32 ? entry : entry & ((uint32_t{1} << set.indexBits) - 1);
}

// The first slot from the probe's on that is free or may hold the name.
std::size_t candidateSlot(const NameSet& set, Probe probe) {
  const std::size_t mask = set.slots.size() - 1;
  for (std::size_t slot = probe.slot;; slot = (slot + 1) & mask) {
    uint32_t entry = set.slots[slot];
    if (entry == 0 || (entry & ~indexPart(set, entry)) == probe.tag) return slot;
  }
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
  const uint32_t count = nameCount(set);
  set.indexBits = 1;
  while (set.indexBits < 32 && (uint64_t{1} << set.indexBits) <= count) ++set.indexBits;
  // The slots of the next names are fetched from memory while these go in.
  Probe ahead[namesAtOnce];
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view name = nameAt(set, i);
    if (i % namesAtOnce == 0)
      for (uint32_t k = i; k < std::min<uint64_t>(count, uint64_t{i} + namesAtOnce); ++k) {
        ahead[k - i] = probeOf(set, nameAt(set, k));
        __builtin_prefetch(&set.slots[ahead[k - i].slot]);
      }
    Probe probe = ahead[i % namesAtOnce];
    for (;;) {
      std::size_t slot = candidateSlot(set, probe);
      uint32_t entry = set.slots[slot];
      if (entry == 0) {
        set.slots[slot] = probe.tag | (i + 1);
        break;
      }
      if (nameAt(set, indexPart(set, entry) - 1) == name) break;  // a name twice
      probe.slot = (slot + 1) & (size - 1);
    }
  }
}

bool containsName(const NameSet& set, std::string_view name) { return nameIndex(set, name) != noName; }

uint32_t nameIndex(const NameSet& set, std::string_view name) {
  if (set.slots.empty()) return noName;
  Probe probe = probeOf(set, name);
  for (;;) {
    std::size_t slot = candidateSlot(set, probe);
    uint32_t entry = set.slots[slot];
    if (entry == 0) return noName;
    uint32_t index = indexPart(set, entry) - 1;
    if (nameAt(set, index) == name) return index;
    probe.slot = (slot + 1) & (set.slots.size() - 1);
  }
}

// A look-up in a large set waits three times for memory: the slot, then
// where the name ends, then its characters. Here each wait is one for all
// the names, as every name's next read is asked for before any is used.
void nameIndexes(const NameSet& set, const std::string_view* names, std::size_t count, uint32_t* indexes) {
  Probe probes[namesAtOnce];
  uint32_t candidates[namesAtOnce];
  count = std::min(count, namesAtOnce);
  if (set.slots.empty()) {
    std::fill(indexes, indexes + count, noName);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    probes[i] = probeOf(set, names[i]);
    __builtin_prefetch(&set.slots[probes[i].slot]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    uint32_t entry = set.slots[candidateSlot(set, probes[i])];
    candidates[i] = entry == 0 ? 0 : indexPart(set, entry);
    if (candidates[i] > 1) __builtin_prefetch(&set.ends[candidates[i] - 2]);
    if (candidates[i] > 0) __builtin_prefetch(&set.ends[candidates[i] - 1]);
  }
  for (std::size_t i = 0; i < count; ++i)
    if (candidates[i] > 0) __builtin_prefetch(set.text.data() + (candidates[i] == 1 ? 0 : set.ends[candidates[i] - 2]));
  for (std::size_t i = 0; i < count; ++i) indexes[i] = nameIndex(set, names[i]);
}

void clearNames(NameSet& set) {
  set.text.clear();
  set.ends.clear();
  set.slots.clear();
  set.indexBits = 32;
}

}  // namespace platform
