// Reading one host folder for a directory search: the entries whose DOS names
// match, the ones the attribute mask leaves out taken away, in name order.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dir_search.h"

namespace platform {

/// Threads that reading or writing the entries of a folder takes besides this
/// one: one per processor this process may run on, less this one, at most 8,
/// at least `minimum`.
unsigned hostWorkerCount(unsigned minimum);

/// The order of a listing: by upper-case name byte by byte, then by name.
/// Negative, 0 or positive as a comes before, with or after b.
int compareInSearchOrder(std::string_view a, std::string_view b);

/// Names an earlier listing of the folder gave: `set` holds them, each as
/// `prefix` + the name (the prefix is a folder's place in a tree, "" for a
/// folder of its own). When `ordered`, the names of the set's places `first`
/// to `last` (not included) are the folder's files in the order of a listing.
struct KnownNames {
  const NameSet* set = nullptr;
  std::string_view prefix;
  bool ordered = false;
  uint32_t first = 0;
  uint32_t last = 0;
};

/// How a folder is read.
struct ReadOptions {
  /// Each entry carries its attribute byte and size as getFileAttributes and a
  /// search read them. Without, only the names, the directory bit and the
  /// hidden and system bits the mask needed are to be used, and an entry
  /// costs no stat unless it is a link or of unknown type, and at most one
  /// read of its stored attributes.
  bool details = false;
  /// With details: every entry kept whose archive bit reads set has it
  /// cleared (its other bits stored as they are) by the thread that read it,
  /// and carries the byte as it is then.
  bool clearArchive = false;
  /// With details: each entry's size too (4 bytes a name while the folder is read).
  bool sizes = true;
  /// Clearing: whether the files met last had mostly no attributes stored,
  /// so that the next are written without a read first; shared by the
  /// readings of many small folders (a tree's), which each start from it and
  /// leave it as their last files found it. Null: the reading's own.
  std::atomic<bool>* unstoredGuess = nullptr;
  /// Tells the folders of their own from links to folders (FolderEntry::ownFolder).
  bool walking = false;
  /// Walking, without details: the stored hidden and system bits of a folder
  /// are not read (a dot name still reads hidden); the caller reads them
  /// where it needs them.
  bool folderBitsLeft = false;
  /// When given, receives (shownDosName) each entry whose host name has no
  /// DOS form, in the host's order: no dot name, and a folder only when the
  /// mask asks for folders. Filled by the thread that reads the names.
  std::vector<std::string>* unnamed = nullptr;
};

/// One entry as a reading hands it on; the views last for the call only.
struct FolderEntry {
  std::string_view name;      ///< as a search gives it (code page 437)
  std::string_view hostName;  ///< empty for a name the known names gave
  uint8_t attribute = 0;
  uint32_t size = 0;       ///< with details and sizes
  bool ownFolder = false;  ///< walking: a folder reached through no link
  /// A file among the known names, when they are ordered and merged (see
  /// readFolderEntries); false otherwise.
  bool known = false;
};

/// Hands `take` the entries of the host folder `host` (neither "." nor "..")
/// whose DOS names match `namePattern`, ordered by upper-case name byte by
/// byte, then by name. A link that points nowhere is left out, and so are the
/// hidden, system and directory entries whose bit is not in `mask`.
/// `folderFd`, when not -1, is the folder open already and not read yet: it
/// is read from where it stands, and stays open, read to its end.
/// Without details, the names in `known` cost no read of their stored
/// attributes: only their type and name count (a folder's name is looked up
/// with a backslash after it when walking); when they are ordered, the
/// folder's files among them are handed from the set, in its order merged
/// with the others, and cost neither a copy nor a sort. The entries are held
/// as a few blocks of text while the folder is read: a folder of a million
/// names costs some twenty bytes a name. False when the folder cannot be read.
bool readFolderEntries(const std::string& host, int folderFd, std::string_view namePattern, uint8_t mask,
                       const ReadOptions& options, const KnownNames* known,
                       const std::function<void(const FolderEntry&)>& take);

/// The entries readFolderEntries hands for the host folder, as records.
bool readFolder(const std::string& host, std::string_view namePattern, uint8_t mask, bool details,
                std::vector<SearchRecord::Entry>& entries, bool clearArchive = false,
                const NameSet* known = nullptr);

/// True when the names are in the order of a listing (as a list written from
/// one is).
bool inSearchOrder(const NameSet& names);

}  // namespace platform
