// The naming of a whole copy (copy_naming.h).
#include "common/copy_naming.h"

#include "common/copy_reports.h"
#include "common/copy_scratch.h"
#include "common/file_copy.h"
#include "common/move_batch.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/disk_flush.h"
#include "platform/dos/file_handles.h"
#include "platform/dos_errors.h"

namespace common {

uint16_t endMove(const OneCopy& copy) {
  if (platform::verifyFlag()) {
    if (uint16_t flushed = platform::flushDisk(copy.destination)) {
      copyStatus = flushed;
      return copyStatus;
    }
  }
  if (copy.move) eraseSource(copy.source, copy.readOnly, copy.attribute);
  copyStatus = copyDone;
  return copyStatus;
}

uint16_t nameCopy(const OneCopy& copy, const CopyForm& form) {
  const Text255& destination = copy.destination;
  const Text255 scratch = scratchOf(destination);
  uint16_t error = platform::dosRename(scratch, destination);
  if (error != 0) {
    eraseScratch(scratch);
    // A file that took the name meanwhile stays as it is.
    uint16_t probe = 0;
    if (platform::dosOpen(destination, platform::openForReading, probe) == 0) {
      platform::dosClose(probe);
      reportDestinationExists(destination, form.italian);
      copyStatus = copyDestinationExists;
    } else {
      copyStatus = error;
      if (form.reportFailures) reportOpenFailure(destination, copyStatus, form.italian);
    }
    return copyStatus;
  }
  return endMove(copy);
}

uint16_t nameUnnamedCopy(const OneCopy& copy, const CopyForm& form) {
  const Text255& destination = copy.destination;
  const uint16_t error = platform::dosNameUnnamed(slotHandle[2], destination);
  if (error != 0) {
    closeSlot(2, form);
    copyStatus = error == platform::errFileExists ? copyDestinationExists : error;
    // A file that took the name meanwhile stays as it is.
    if (error == platform::errFileExists)
      reportDestinationExists(destination, form.italian);
    else if (form.reportFailures)
      reportOpenFailure(destination, copyStatus, form.italian);
    return copyStatus;
  }
  closeSlot(2, form);
  if (copyStatus != copyDone) return dropCopy(noSlotOpen, destination, copyStatus, form);
  // A copy without a name is never read-only (it has its scratch name then).
  return endMove(copy);
}

}  // namespace common
