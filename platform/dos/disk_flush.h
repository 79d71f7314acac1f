// Putting on its disk what the file services wrote: the data and the
// entries of a whole disk at once, or the entries of one folder; and, for the
// file services themselves, one written file or the folder of one entry, so
// that what they made stays after a crash.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// Puts on its disk everything written to the file system that holds the
/// entry `path` names (or would name): the data of every file and every
/// entry made, renamed or removed in its folders, in one step, as a flush of
/// each file and folder would. 0, or the code of the path's resolution (3,
/// 152) or of the flush that failed.
uint16_t flushDisk(std::string_view path);

/// Puts on its disk the entries of the folder that holds the entry `path`
/// names (or would name): every name made, renamed or removed in it. 0, or
/// the code of the path's resolution (3, 152) or of the flush that failed.
uint16_t flushFolder(std::string_view path);

// ---- For the platform's file services ----

/// Puts a written file on its disk, and the folder entry that names it, for a
/// close under the verify flag; false when the disk refuses (errno says why).
bool flushToDisk(int fd, const std::string& host);

/// Puts the folder of the host entry on the disk, so that an entry made or
/// renamed in it stays after a crash; true unless the flush failed (errno
/// then says why). A folder that cannot be opened counts as done.
bool syncFolderOf(const std::string& host);

/// The host folder that holds a host entry (an absolute path).
std::string hostFolderOf(const std::string& host);

}  // namespace platform
