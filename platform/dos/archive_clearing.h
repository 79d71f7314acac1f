// Clearing the archive bits of one host folder's entries, as a first run does
// to every file of a watched folder: the entries are written in the order of
// their inode numbers, on several threads, and handed on in search order.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/folder_read.h"

namespace platform {

/// Hands `take` the entries of the host folder `host` (neither "." nor "..")
/// that readFolderEntries would hand with details and without sizes, in the
/// same order and with the same attribute bytes: with `clear`, every entry
/// kept whose archive bit reads set has it cleared first (its other bits
/// stored as they are), as readFolderEntries clears it. The folder's names
/// are read whole first and the entries written in the order of their inode
/// numbers, so that the writes go through the host's table of inodes block by
/// block instead of at random. The views of an entry last for the call only;
/// its size is 0. False when the folder cannot be read.
bool clearArchiveBitsInInodeOrder(const std::string& host, std::string_view namePattern, uint8_t mask, bool clear,
                                  const std::function<void(const FolderEntry&)>& take);

}  // namespace platform
