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
  std::vector<uint32_t> slots;  ///< 1 + the index of a name, 0 for a free slot
};

/// Adds a name; the set answers for it once sealNames has been called.
void addName(NameSet& set, std::string_view name);

/// Makes the set answer for every name added.
void sealNames(NameSet& set);

/// True when the name was added (and the set sealed since).
bool containsName(const NameSet& set, std::string_view name);

/// Empties the set.
void clearNames(NameSet& set);

}  // namespace platform
