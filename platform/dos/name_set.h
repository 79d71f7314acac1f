// A set of names (or list lines) held in one block of text with a flat table
// over it: a list of a million names costs a few bytes a name beyond its
// characters, and a look-up one probe or two, instead of a node a name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Holds up to 4 GiB of text.
struct NameSet {
  std::string text;             ///< the names one after the other
  std::vector<uint32_t> ends;   ///< where each name ends in text
  std::vector<uint32_t> slots;  ///< 1 + the index of a name and bits of its hash, 0 for a free slot
  uint8_t indexBits = 32;       ///< the bits of a slot that hold the index
};

/// Adds a name; the set answers for it once sealNames has been called.
void addName(NameSet& set, std::string_view name);

/// Makes the set answer for every name added.
void sealNames(NameSet& set);

/// True when the name was added (and the set sealed since).
bool containsName(const NameSet& set, std::string_view name);

/// What nameIndex gives for a name that was not added.
constexpr uint32_t noName = 0xFFFFFFFFu;

/// The place of the name among those added (the first, when it was added
/// more than once), or noName; the set must be sealed.
uint32_t nameIndex(const NameSet& set, std::string_view name);

/// nameIndex of each of `count` names (at most namesAtOnce) into `indexes`:
/// the same answers, in a fraction of the time for a set much larger than
/// the processor's caches, as the memory of all of them is fetched at once.
void nameIndexes(const NameSet& set, const std::string_view* names, std::size_t count, uint32_t* indexes);
constexpr std::size_t namesAtOnce = 32;

/// How many names were added.
inline uint32_t nameCount(const NameSet& set) { return static_cast<uint32_t>(set.ends.size()); }

/// The name added at `index` (below nameCount).
std::string_view nameAt(const NameSet& set, uint32_t index);

/// Empties the set.
void clearNames(NameSet& set);

}  // namespace platform
