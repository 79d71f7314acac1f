// Looking up the entries of a list file in their watched directory. The
// directory is read once, and each plain name is then found in what was read,
// so that a list of thousands of entries costs one reading of the folder
// rather than one per entry. Entries with a directory part are looked up one
// by one.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "conkit/text255.h"

namespace remover {

using conkit::Text255;

/// What a directory search with the mask 3Fh finds for one path.
struct FoundEntry {
  bool exists = false;
  uint8_t attribute = 0;
  uint32_t size = 0;
  /// The folder holds the name in more than one letter case: a path finds
  /// one of them for every spelling that matches none exactly, and on A: as
  /// in any DOS folder they would be one name.
  bool sharedName = false;
};

/// The entries of one watched directory, by upper-case name.
struct DirectoryEntries {
  Text255 directory;
  bool indexed = false;  ///< false: every lookup searches the path itself
  std::unordered_map<std::string, FoundEntry> byName;
};

/// Reads the directory (mask 3Fh, as a search finds its entries). A
/// directory that a search pattern cannot name whole is not read ahead.
/// False when it was read and found missing (or no directory).
bool readDirectoryEntries(const Text255& directory, DirectoryEntries& entries);

/// The entry `directory` + "\" + entry, as findFirstFile with the mask 3Fh
/// would find it (the first of two names that differ only in letter case,
/// sharedName set), provided that it has the entry's own name: a search lets
/// "DOT" find "DOT." and "FILE." find "FILE", but the move opens the path as
/// it is named.
FoundEntry lookUpEntry(const DirectoryEntries& entries, const Text255& entry);

/// Forgets an entry that has left its directory.
void forgetEntry(DirectoryEntries& entries, const Text255& entry);

}  // namespace remover
