// The slots of a copy and their steps (copy_slots.h).
#include "common/copy_slots.h"

#include <cstring>

#include "common/copy_reports.h"
#include "common/copy_scratch.h"
#include "common/file_copy.h"
#include "platform/dos/data_copy.h"
#include "platform/dos_errors.h"

namespace common {

// Element 0 stays unused, so that a slot number is its own index.
uint16_t slotHandle[3] = {};

namespace {

uint8_t transferBuffer[removerBufferSize];
// A comparison holds a block of each file at once, hence two buffers. Both have the remover's
// block size, the larger of the two; a form's blockSize must not exceed it.
uint8_t compareBuffer[removerBufferSize];

}  // namespace

uint32_t copyChunk(const CopyForm& form) {
  const platform::CopiedData copied = platform::dosCopyData(slotHandle[1], slotHandle[2], copyChunkSize);
  // A read error wins over a failed write and keeps its own code; a failed write has one fixed
  // code.
  copyStatus = copied.readError != 0 ? copied.readError : copied.writeFailed ? platform::errDiskWrite : copyDone;
  if (copyStatus == copyDone || !form.reportFailures) return copied.bytes;
  if (copied.readError != 0) {
    if (form.italian)
      writeSlotLine("Errore n. ", copyStatus, " durante la lettura del file n. ", 1, ".");
    else
      writeSlotLine("Error n. ", copyStatus, " reading file n. ", 1, "");
  } else if (form.italian) {
    writeSlotLine("Errore n. ", copyStatus, " durante la scrittura sul file ", 2, ".");
  } else {
    writeSlotLine("Error n. ", copyStatus, " writing file n. ", 2, "");
  }
  return copied.bytes;
}

void closeSlot(int slot, const CopyForm& form) {
  uint16_t error = slot == 2 && form.gathered ? platform::dosCloseUnflushed(slotHandle[slot])
                                              : platform::dosClose(slotHandle[slot]);
  copyStatus = error == 0 ? copyDone : error;
  if (error == 0) return;
  if (form.italian)
    writeSlotLine("errore n. ", copyStatus, " durante la chiusura del file n.", slot, "");
  else
    writeSlotLine("Error n. ", copyStatus, " closing file ", slot, "");
}

uint16_t closeKeeping(int last, uint16_t status, const CopyForm& form) {
  for (int slot = 1; slot <= last; ++slot) closeSlot(slot, form);
  // Each closeSlot overwrites copyStatus, so the caller's status goes in after the last close.
  copyStatus = status;
  return status;
}

uint16_t dropCopy(int firstOpen, const Text255& written, uint16_t status, const CopyForm& form) {
  for (int slot = firstOpen; slot <= 2; ++slot) closeSlot(slot, form);
  // Erased only after the closes above, since a file still open may refuse it.
  if (!written.empty()) eraseScratch(written);
  copyStatus = status;
  return status;
}

bool sameContent(const CopyForm& form) {
  uint32_t sourceSize = 0, destinationSize = 0, ignored = 0;
  if (platform::dosSeek(slotHandle[1], platform::seekFromEnd, 0, sourceSize) != 0 ||
      platform::dosSeek(slotHandle[2], platform::seekFromEnd, 0, destinationSize) != 0 || sourceSize != destinationSize)
    return false;
  // The size seeks left both positions at the end; without these rewinds the first reads would
  // give 0 bytes and two files of equal size would pass as the same.
  platform::dosSeek(slotHandle[1], platform::seekFromStart, 0, ignored);
  platform::dosSeek(slotHandle[2], platform::seekFromStart, 0, ignored);
  for (;;) {
    uint16_t fromSource = 0, fromDestination = 0;
    if (platform::dosRead(slotHandle[1], transferBuffer, form.blockSize, fromSource) != 0 ||
        platform::dosRead(slotHandle[2], compareBuffer, form.blockSize, fromDestination) != 0 ||
        fromSource != fromDestination || std::memcmp(transferBuffer, compareBuffer, fromSource) != 0)
      return false;
    // Both counts are equal here, so 0 means that both files ended together. With blocks of 16384,
    // two equal files of 40000 bytes give reads of 16384, 16384, 7232 and 0.
    if (fromSource == 0) return true;
  }
}

}  // namespace common
