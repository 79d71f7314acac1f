// The end of a copy that is not gathered, on the slots of copy_slots.h: its
// whole copy gets the destination's name (its scratch copy renamed, or its
// file without a name linked), in a step that never replaces a file
// (file_copy.h); then, with the verify flag on, the name goes on its disk,
// and a move erases its source.
#pragma once
#include <cstdint>

#include "common/copy_slots.h"

namespace common {

/// The end of a copy not gathered, whose destination holds it under its
/// name: with the verify flag on, the name goes on the disk, then a move
/// erases its source. Returns copyStatus.
uint16_t endMove(const OneCopy& copy);

/// Names the written scratch copy and, for a move, erases the source: the
/// end of a copy that is not gathered. Returns copyStatus.
uint16_t nameCopy(const OneCopy& copy, const CopyForm& form);

/// Names the written copy without a name (slot 2, still open; the source's
/// slot is closed already) and closes it; a move then erases its source. A
/// copy that cannot be named goes with its handle; one whose close fails
/// once named is no whole copy and is erased. Returns copyStatus.
uint16_t nameUnnamedCopy(const OneCopy& copy, const CopyForm& form);

}  // namespace common
