// The savings files of the source directory by suffix, read once for the
// whole transfer: a store of 300 installations holds some 1,800 files, and
// a search of each suffix group by itself would read all of them 900 times.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "conkit/text255.h"

namespace consolidator {

using conkit::Text255;

/// The names of a directory's entries by the suffix after their last dot,
/// for the suffixes of three digits.
struct SourceListing {
  std::unordered_map<std::string, std::vector<std::string>> bySuffix;
};

/// Reads the directory once (every entry, the mask 3Fh) and sorts its names
/// into their suffix groups, each group in the order of a directory search.
/// A directory that cannot be read leaves every group empty.
void readSourceListing(const Text255& directory, SourceListing& listing);

/// The names that a search of directory + "\*." + suffix (mask 3Fh) finds,
/// in its order, as the listing was read.
const std::vector<std::string>& namesWithSuffix(const SourceListing& listing, const Text255& suffix);

}  // namespace consolidator
