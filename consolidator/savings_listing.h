// The savings files of a store's directory by suffix, read once for a whole
// transfer: a store of 300 installations holds some 1,800 files, and a search
// of each suffix group by itself would read all of them 900 times.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "conkit/text255.h"

namespace consolidator {

using conkit::Text255;

/// The names of a directory's files by the suffix after their last dot, for
/// the suffixes of three digits.
struct SavingsListing {
  std::unordered_map<std::string, std::vector<std::string>> bySuffix;
};

/// The entries that a store's file search finds: every kind but folders (a
/// folder named like a savings file is none, and no copy could take it).
constexpr uint8_t savingsFileMask = 0x3F & ~0x10;

/// Reads the directory once (the mask savingsFileMask) and sorts its names
/// into their suffix groups, each group in the order of a directory search.
/// A directory that cannot be read leaves every group empty.
void readSavingsListing(const Text255& directory, SavingsListing& listing);

/// The names that a search of directory + "\*." + suffix (savingsFileMask)
/// finds, in its order, as the listing was read.
const std::vector<std::string>& namesWithSuffix(const SavingsListing& listing, const Text255& suffix);

/// How many savings files the listing holds.
std::size_t savingsFileCount(const SavingsListing& listing);

}  // namespace consolidator
