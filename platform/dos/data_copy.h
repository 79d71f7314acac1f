// Copying the data of one open file into another, inside the kernel where it
// can (copy_file_range: no pass through the program's memory, and on some
// file systems no copy at all), through a buffer where it cannot, with the
// DOS codes of the read and the write that the copy's reports tell apart.
#pragma once
#include <cstdint>

namespace platform {

/// What one dosCopyData did.
struct CopiedData {
  /// The bytes now written to `to` (both file pointers moved on by them);
  /// fewer than asked only at the end of `from`, or with a failure below.
  uint32_t bytes = 0;
  /// The DOS code of a read of `from` that failed (5 for a handle open for
  /// writing only, 6 for one not open); 0 otherwise.
  uint16_t readError = 0;
  /// A write that failed or fell short: a full disk, the file-size limit, a
  /// handle not open or open for reading only.
  bool writeFailed = false;
};

/// Copies up to `count` bytes from the file pointer of `from` to the file
/// pointer of `to`, both DOS handles of open files. A caller that shows
/// progress copies a few MiB a call; a call that copies fewer bytes than
/// asked without a failure has met the end of `from`. Where the kernel
/// refuses to copy between the two files (they lie on different file
/// systems, one that cannot, or a file whose data the kernel does not see,
/// as /proc's), the bytes go through a buffer, with the same result.
CopiedData dosCopyData(uint16_t from, uint16_t to, uint32_t count);

}  // namespace platform
