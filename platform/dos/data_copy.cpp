// Copying the data between open files (data_copy.h).
#include "platform/dos/data_copy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/dos/file_open.h"

namespace platform {

namespace {

/// A full disk, a quota or the file-size limit: the write falls short.
bool diskFull(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

/// Copies through the buffer, as reads and writes of the program would, up
/// to `count` bytes more; `copied` counts them on.
void copyThroughBuffer(int in, int out, uint32_t count, CopiedData& copied) {
  static char buffer[64 * 1024];
  while (copied.bytes < count) {
    const ssize_t got = read(in, buffer, std::min<std::size_t>(sizeof buffer, count - copied.bytes));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) copied.readError = dosErrorFromErrno(errno);
    if (got <= 0) return;
    for (ssize_t put = 0; put < got;) {
      const ssize_t now = write(out, buffer + put, static_cast<std::size_t>(got - put));
      if (now < 0 && errno == EINTR) continue;
      if (now <= 0) {
        copied.writeFailed = true;
        return;
      }
      put += now;
      copied.bytes += static_cast<uint32_t>(now);
    }
  }
}

}  // namespace

CopiedData dosCopyData(uint16_t from, uint16_t to, uint32_t count) {
  CopiedData copied;
  int in = -1, out = -1;
  copied.readError = hostFileOf(from, false, in);
  if (copied.readError) return copied;
  if (hostFileOf(to, true, out) != 0) {
    copied.writeFailed = true;
    return copied;
  }
  ignoreFileSizeSignal();
  while (copied.bytes < count) {
    const ssize_t now = copy_file_range(in, nullptr, out, nullptr, count - copied.bytes, 0);
    if (now > 0) {
      copied.bytes += static_cast<uint32_t>(now);
      continue;
    }
    if (now < 0 && errno == EINTR) continue;
    if (now < 0 && diskFull(errno)) {
      copied.writeFailed = true;
      return copied;
    }
    // Once the kernel has copied some of the file, its 0 is the file's end.
    if (now == 0 && copied.bytes > 0) return copied;
    // A first 0 may be a kernel that sees no data where a read does (some
    // file systems answer so at once), and any refusal (EXDEV, EINVAL,
    // ENOSYS, EOPNOTSUPP, an error of either file) is left to the reads and
    // writes, which tell the failing side: the buffer has the last word.
    break;
  }
  copyThroughBuffer(in, out, count, copied);
  return copied;
}

}  // namespace platform
