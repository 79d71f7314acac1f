// The register that a transfer writes into destDir. It grows a line at a time,
// each line added once its installation's files are all there whole and on
// the disk, and each time the whole register so far takes the place of the
// one before in one step: whatever cuts the transfer short (a full disk, a
// kill, a power cut) finds under the register's name either the register
// that was there before or one that lists only installations wholly copied.
#pragma once
#include <string>

#include "conkit/text255.h"

namespace consolidator {

using conkit::Text255;

/// The destination register while it is written.
struct DestinationRegister {
  Text255 path;       ///< destDir + "\NOMEINST.DAT"
  Text255 staging;    ///< beside it, where each new register is written first
  std::string bytes;  ///< the lines written so far
};

/// Sets the paths, and makes sure before anything is copied that a register
/// already there can be replaced: one that cannot (read-only, a write-protected
/// disk) is a fatal I/O error while the destination is still as it was.
void prepareRegister(DestinationRegister& target, const Text255& directory);

/// Adds one line: the first number, a blank, the rest. The disk first takes
/// everything written to it so far (the copies the line lists), then the
/// register with the line takes the place of what bore its name, which is
/// never written through: a name that is a link to another file (another
/// store's register, the source's own) leaves that file as it is. Any failure
/// is a fatal I/O error that leaves the register as it was before the line.
void appendRegisterLine(DestinationRegister& target, int firstNumber, const std::string& rest);

}  // namespace consolidator
