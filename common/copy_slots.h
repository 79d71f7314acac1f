// The two slots of a copy on DOS handles (1 the source, 2 the destination),
// the buffers that its blocks go through, and the steps on them: each read,
// write and close leaves its status in copyStatus (file_copy.h), with the
// report of a failure where the copy's form asks for it. What differs
// between the programs' forms of the copy is gathered in CopyForm, what one
// copy under way is and found out in OneCopy.
#pragma once
#include <cstdint>

#include "conkit/text255.h"
#include "platform/dos/file_handles.h"

namespace common {

using conkit::Text255;

/// The bytes each read of a comparison asks for, but the remover's.
constexpr uint16_t copyBufferSize = 16384;
// The remover's blocks: the largest whole number of KiB that one DOS read
// moves.
constexpr uint16_t removerBufferSize = 61440;

/// What the running program's copy does differently.
struct CopyForm {
  bool italian = false;
  bool reportFailures = true;    ///< open, create, read and write reports
  bool reportSuccess = true;     ///< the closing "File ... copied" line
  bool progressBar = false;      ///< remover: a bar below the header
  bool endLineAfterData = true;  ///< the tracker leaves the cursor after the header
  bool createAfterNotReady = false;  ///< the tracker reports a destination not ready
  bool headerFirst = false;      ///< remover: the header names the file before any failure
  bool makesFolders = false;     ///< the destination's missing folders are made
  bool sourceSearched = true;    ///< a missing source gives the not-found line (not the group)
  uint8_t sourceMode = platform::openForReadWrite;  ///< how the source is opened
  bool gathered = false;         ///< a move of the open batch: named and erased at its settling
  uint16_t blockSize = copyBufferSize;  ///< bytes each read of a comparison asks for
  int x0 = 1;                    ///< the column where the operation started
  int barRow = 2;                ///< the row below the header, however many it took
};

/// One copy under way: what goes where, and what its steps found out.
struct OneCopy {
  Text255 source, destination;
  bool move = false;
  uint32_t size = 0;      ///< the source's size at its open (for the bar only)
  uint8_t attribute = 0;  ///< the source's attribute byte (a move's only)
  bool readOnly = false;  ///< a moved source that is read-only: its copy is too
  bool unnamed = false;   ///< written as a file without a name
  uint32_t copied = 0;    ///< the bytes written
};

/// The DOS handles of the slots, by slot number (1 the source, 2 the
/// destination).
extern uint16_t slotHandle[3];

/// The bytes each step of a copy moves from its source into its destination:
/// the remover's bar shows each, and a big file moves at the speed of the
/// disk.
constexpr uint32_t copyChunkSize = 4u << 20;

/// Copies the next chunk of the source (slot 1) into the destination (slot
/// 2) and returns its bytes: fewer than copyChunkSize only at the source's
/// end. copyStatus is 255, the code of a read that failed, or 101 for a
/// write that failed or fell short (whatever the system said), each
/// reported where the form reports failures, as a read of slot 1 or a write
/// of slot 2.
uint32_t copyChunk(const CopyForm& form);

/// Closes the slot; copyStatus is 255 or the code of the close. A failed
/// close is reported whatever the report flag says. A gathered destination
/// leaves its flush to the batch.
void closeSlot(int slot, const CopyForm& form);

/// Closes the slots from 1 to `last` and leaves `status` as the result.
uint16_t closeKeeping(int last, uint16_t status, const CopyForm& form);

/// The first open slot of a copy none of whose slots is open.
constexpr int noSlotOpen = 3;

/// Ends a copy that is no whole copy: closes its slots from `firstOpen` to
/// 2, erases what it wrote under `written` (nothing for an empty one), and
/// leaves `status` as the copy's, whatever the closes said. Returns `status`.
uint16_t dropCopy(int firstOpen, const Text255& written, uint16_t status, const CopyForm& form);

/// Compares the open source (slot 1) with the open destination (slot 2),
/// both from their starts; true when they hold the same bytes.
bool sameContent(const CopyForm& form);

}  // namespace common
