// The destination register, written whole beside its place and put there in
// one step after each installation.
#include "consolidator/destination_register.h"

#include <source_location>
#include <utility>

#include "common/entry_exists.h"
#include "common/file_replace.h"
#include "common/savings_names.h"
#include "consolidator/store_paths.h"
#include "platform/dos/disk_flush.h"
#include "platform/dos/file_handles.h"
#include "platform/program.h"

namespace consolidator {

namespace {

[[noreturn]] void fatalIoError(uint16_t code,
                               std::source_location where = std::source_location::current()) {
  platform::runError(code, platform::placeOf(where));
}

}  // namespace

void prepareRegister(DestinationRegister& target, const Text255& directory) {
  target = DestinationRegister{};
  // Created in the capitals the tracker gives it; an old one of any case is replaced.
  target.path = pathIn(directory, common::registerFileName);
  target.staging = pathIn(directory, common::registerStagingName);
  if (!common::entryExists(target.path)) return;
  // An open for writing fails as the replacement of the old one would; nothing is written.
  uint16_t handle = 0;
  if (uint16_t error = platform::dosOpen(target.path, platform::openForWriting, handle)) fatalIoError(error);
  platform::dosClose(handle);
}

void appendRegisterLine(DestinationRegister& target, int firstNumber, const std::string& rest) {
  target.bytes += std::to_string(firstNumber) + " " + rest + "\r\n";
  if (++target.uncommitted >= linesPerCommit) commitRegister(target);
}

void commitRegister(DestinationRegister& target) {
  if (target.uncommitted == 0) return;
  // The copies were written without a flush: the register must not reach the
  // disk before the data of the files it lists. One flush of the whole disk
  // serves every copy of the installations at once.
  if (uint16_t error = platform::flushDisk(target.path)) fatalIoError(error);
  common::replaceFileWith(target.path, target.staging, target.bytes, common::LinkRule::replaceLink);
  target.uncommitted = 0;
}

}  // namespace consolidator
