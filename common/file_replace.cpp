// Whole-file replacement through a staging file and the PC's one-step
// replacement, and the reading of a file's every byte.
#include "common/file_replace.h"

#include <source_location>

#include "platform/dos_errors.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/file_handles.h"
#include "platform/dos/text_file.h"
#include "platform/io_status.h"
#include "platform/program.h"

namespace common {

namespace {

[[noreturn]] void failWith(uint16_t code, const std::source_location& where) {
  platform::runError(code, platform::placeOf(where));
}

}  // namespace

uint16_t readFileBytes(const Text255& path, std::string& bytes) {
  bytes.clear();
  uint16_t handle = 0;
  if (uint16_t code = platform::dosOpen(path, platform::openForReading, handle)) return code;
  // A block of 32768 bytes keeps each count within the 16 bits of `got`.
  char block[32768];
  uint16_t code = 0;
  for (;;) {
    uint16_t got = 0;
    code = platform::dosRead(handle, block, sizeof block, got);
    // A short read does not end the loop, only a count of 0 or an error: 70000 bytes may come as
    // 32768, 32768 and 4464, then 0.
    if (code != 0 || got == 0) break;
    bytes.append(block, got);
  }
  const uint16_t closed = platform::dosClose(handle);
  // The handle is closed even after a failed read, whose code then wins over that of the close.
  return code != 0 ? code : closed;
}

std::string readFileBytes(const Text255& path) {
  std::string bytes;
  if (uint16_t code = readFileBytes(path, bytes)) failWith(code, std::source_location::current());
  return bytes;
}

void replaceFileWith(const Text255& target, const Text255& staging, std::string_view bytes, LinkRule links) {
  uint16_t status = 0;
  {
    platform::QuietIo quiet;
    platform::TextFile file;
    platform::createText(file, staging);
    status = platform::ioStatus();
    if (status == 0) {
      platform::writeFileText(file, bytes);
      platform::closeText(file);
      // One check covers both the write and the close, so the replacement starts only once both
      // have succeeded.
      status = platform::ioStatus();
    }
    if (status == 0) {
      if (links == LinkRule::keepLink)
        platform::replaceFile(staging, target);
      else
        platform::replaceEntry(staging, target);
      status = platform::ioStatus();
    }
    if (status != 0) {
      // The old file is untouched: the staging file, cut or whole, goes.
      platform::deleteFile(staging);
      // The result of the delete is dropped, so `status` still holds the code of the step that
      // failed first.
      platform::ioStatus();
    }
  }
  // Raised outside the block, after `file` and `quiet` have been destroyed.
  if (status != 0) failWith(status, std::source_location::current());
}

}  // namespace common
