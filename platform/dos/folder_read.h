// Reading one host folder for a directory search: the entries whose DOS names
// match, the ones the attribute mask leaves out taken away, in name order.
#pragma once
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

/// The entries of the host folder `host` (neither "." nor "..") whose DOS
/// names match `namePattern`, ordered by upper-case name byte by byte, then
/// by name. A link that points nowhere is left out, and so are the hidden,
/// system and directory entries whose bit is not in `mask`. With `details`
/// each entry carries its attribute byte and size as getFileAttributes and a
/// search read them. Without, only the names are to be used, and an entry
/// costs no stat unless it is a link or of unknown type, and at most one read
/// of its stored attributes. With details and `clearArchive`, every entry
/// kept whose archive bit reads set has it cleared (its other bits stored as
/// they are) by the thread that read it, and carries the byte as it is then.
/// Without details, the names in `known` cost no read of their stored
/// attributes: only their type and name count. False when the folder cannot
/// be read.
bool readFolder(const std::string& host, std::string_view namePattern, uint8_t mask, bool details,
                std::vector<SearchRecord::Entry>& entries, bool clearArchive = false,
                const NameSet* known = nullptr);

/// The names readFolder gives without details, in the same order, handed to
/// `take` one by one. When `known` (sealed) is in the order of a listing, its
/// names are handed from it, and their entries cost no copy and no sort.
bool readFolderNames(const std::string& host, std::string_view namePattern, uint8_t mask, const NameSet* known,
                     const std::function<void(std::string_view)>& take);

}  // namespace platform
