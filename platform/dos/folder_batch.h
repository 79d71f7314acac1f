// A batch of a folder's entries, consecutive in the host's order, and the
// reading of what a listing needs of each of them (the stat, the attribute
// byte, the filter's bits, the archive bit cleared), done by whichever thread
// takes the batch.
#pragma once
#include <dirent.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/folder_read.h"

namespace platform {

/// The folder is read in batches of this many consecutive entries; a folder
/// of more than one batch gets threads of its own to read the details.
constexpr std::size_t batchSize = 256;

/// The bits that a search mask decides on: an entry with one of them that
/// the mask lacks is left out.
constexpr uint8_t maskedBits = attrHidden | attrSystem | attrDirectory;

/// What a batch's entries are found to be.
constexpr uint8_t entryMissing = 0;    ///< a link that points nowhere, or gone
constexpr uint8_t entryFound = 1;
constexpr uint8_t entryOwnFolder = 2;  ///< walking: a folder reached through no link

/// What a read of the folder needs of each entry, shared by its threads.
struct FolderReading {
  int folderFd;
  std::string prefix;  ///< the host folder, "" for the root
  uint8_t mask;
  ReadOptions options;
  bool writesKeepFiles;    ///< as attributeWritesKeepFiles says it for the folder
  const KnownNames* known; ///< names whose stored bits are not read
  /// Clearing: the last batch read held mostly files with no attributes
  /// stored, so the next ones are written without a read first (see
  /// readEntries); any thread sets it after each batch. The options' guess
  /// when they carry one, else the reading's own.
  std::atomic<bool>& mostlyUnstored;
};

/// Names one after the other in one block of text: a batch of 256 names of
/// at most 255 bytes each ends below 65,536.
struct PackedNames {
  std::string text;
  std::vector<uint16_t> ends;
};

inline std::string_view nameIn(const PackedNames& names, std::size_t i) {
  std::size_t start = i == 0 ? 0 : names.ends[i - 1];
  return std::string_view(names.text).substr(start, names.ends[i] - start);
}

inline void addTo(PackedNames& names, std::string_view name) {
  names.text.append(name);
  names.ends.push_back(static_cast<uint16_t>(names.text.size()));
}

/// A run of consecutive entries of a listing, in the host's order. The names
/// stay as the folder gave them; the details are written by the one thread
/// that takes the batch.
struct Batch {
  PackedNames hostNames;
  /// The DOS names, once one of them differs from its host name (a name
  /// with characters beyond ASCII); until then the host names serve.
  PackedNames dosNames;
  bool ownDosNames = false;  ///< dosNames holds every entry's DOS name
  std::vector<uint8_t> types;  ///< d_type of each entry
  std::vector<uint8_t> attributes;
  std::vector<uint32_t> sizes;  ///< with details
  std::vector<uint8_t> found;   ///< entryMissing, entryFound or entryOwnFolder

  std::size_t size() const { return types.size(); }
  std::string_view hostName(std::size_t i) const { return nameIn(hostNames, i); }
  std::string_view dosName(std::size_t i) const {
    return ownDosNames ? nameIn(dosNames, i) : nameIn(hostNames, i);
  }

  void add(std::string_view hostName, std::string_view dosName, uint8_t type) {
    // The first name that differs, the batch's first one too, starts the DOS
    // names with those of the entries before it.
    if (!ownDosNames && dosName != hostName) {
      for (std::size_t i = 0; i < size(); ++i) addTo(dosNames, nameIn(hostNames, i));
      ownDosNames = true;
    }
    addTo(hostNames, hostName);
    if (ownDosNames) addTo(dosNames, dosName);
    types.push_back(type);
  }
};

/// Whether the folder's own entry type says enough: a link is known only by
/// what it points to, and some file systems give no type at all.
inline bool needsStat(uint8_t type) { return type == DT_LNK || type == DT_UNKNOWN; }

/// Reads what the listing needs of every entry of the batch: the stat and the
/// attribute byte with details, the filter's bits without. `inFolder`: the
/// calling thread's current directory is the folder, and the entries are
/// named by their names alone.
void readEntries(const FolderReading& reading, Batch& batch, bool inFolder);

}  // namespace platform
