// The destination register, written through a DOS handle, one write per line,
// rather than through a buffered text file: on the disk it holds at every
// moment exactly the lines written.
#include "consolidator/destination_register.h"

#include <source_location>

#include "common/entry_exists.h"
#include "common/savings_names.h"
#include "consolidator/store_paths.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/file_handles.h"
#include "platform/dos_errors.h"
#include "platform/io_status.h"
#include "platform/program.h"

namespace consolidator {

namespace {

[[noreturn]] void fatalIoError(uint16_t code,
                               std::source_location where = std::source_location::current()) {
  platform::runError(code, platform::placeOf(where));
}

/// Makes the register: what bore its name goes first (a link goes itself),
/// then a file that only this program has written.
void makeRegister(DestinationRegister& target) {
  if (common::entryExists(target.path)) {
    platform::QuietIo quiet;
    platform::deleteFile(target.path);
    if (uint16_t error = platform::ioStatus()) fatalIoError(error);
  }
  if (uint16_t error = platform::dosCreateNew(target.path, platform::attrArchive, target.handle))
    fatalIoError(error);
  target.made = true;
}

/// Cuts the register back to its complete lines after a short write: the file
/// is read up to that length again, and a write of nothing ends it there.
void cutBack(DestinationRegister& target) {
  platform::dosClose(target.handle);
  if (platform::dosOpen(target.path, platform::openForReadWrite, target.handle) != 0) return;
  char buffer[4096];
  uint32_t left = target.length;
  while (left > 0) {
    uint16_t done = 0;
    const uint16_t ask = static_cast<uint16_t>(left < sizeof buffer ? left : sizeof buffer);
    if (platform::dosRead(target.handle, buffer, ask, done) != 0 || done == 0) break;
    left -= done;
  }
  uint16_t none = 0;
  if (left == 0) platform::dosWrite(target.handle, buffer, 0, none);
  platform::dosClose(target.handle);
}

}  // namespace

void prepareRegister(DestinationRegister& target, const Text255& directory) {
  target = DestinationRegister{};
  // Created in the capitals the tracker gives it; an old one of any case is replaced.
  target.path = pathIn(directory, common::registerFileName);
  if (!common::entryExists(target.path)) return;
  // An open for writing fails as the erase of the old one would; nothing is written.
  uint16_t handle = 0;
  if (uint16_t error = platform::dosOpen(target.path, platform::openForWriting, handle)) fatalIoError(error);
  platform::dosClose(handle);
}

void appendRegisterLine(DestinationRegister& target, int firstNumber, const std::string& rest) {
  if (!target.made) makeRegister(target);
  const std::string bytes = std::to_string(firstNumber) + " " + rest + "\r\n";
  const uint16_t size = static_cast<uint16_t>(bytes.size());
  uint16_t done = 0;
  const uint16_t error = platform::dosWrite(target.handle, bytes.data(), size, done);
  if (error != 0 || done != size) {
    if (done > 0) cutBack(target);
    fatalIoError(error != 0 ? error : platform::errDiskWrite);
  }
  target.length += size;
}

void closeRegister(DestinationRegister& target) {
  if (!target.made) return;
  if (uint16_t error = platform::dosClose(target.handle)) fatalIoError(error);
}

}  // namespace consolidator
