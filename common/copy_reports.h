// The lines a copy writes, in English or Italian: the header naming the file,
// the failures of its steps and what it met at the destination. The copy and
// the settling of a move batch write the same lines.
#pragma once
#include <cstdint>
#include <string_view>

#include "conkit/text255.h"

namespace common {

using conkit::Text255;

/// Writes `before`, the number and `after`, and ends the line.
void writeStatusLine(std::string_view before, uint16_t n, std::string_view after);

/// Writes `before`, the number, `middle`, the slot's number and `after`, and
/// ends the line.
void writeSlotLine(std::string_view before, uint16_t n, std::string_view middle, int slot, std::string_view after);

/// "File ... not found."
void reportNotFound(const Text255& path, bool italian);

/// The line of a destination of other content there already, which stays.
void reportDestinationExists(const Text255& path, bool italian);

/// The line of a destination there already with the source's content.
void reportAlreadyThere(const Text255& path, bool italian);

/// The line of an open or create of `path` that failed with `status`.
void reportOpenFailure(const Text255& path, uint16_t status, bool italian);

/// The header line: "Copying file ...:" or "Moving file ...:".
void writeHeader(const Text255& source, bool move, bool italian);

}  // namespace common
