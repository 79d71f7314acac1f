// The register that a transfer writes into destDir. It grows a line at a time
// on the disk, each line written once its installation's files are all there
// whole, so that whatever cuts the transfer short (a full disk, a kill) finds
// in it only installations that were wholly copied.
#pragma once
#include <cstdint>
#include <string>

#include "conkit/text255.h"

namespace consolidator {

using conkit::Text255;

/// The destination register while it is written.
struct DestinationRegister {
  Text255 path;          ///< destDir + "\NOMEINST.DAT"
  uint16_t handle = 0;
  bool made = false;     ///< the first line has made the file
  uint32_t length = 0;   ///< bytes written so far
};

/// Sets the path, and makes sure before anything is copied that a register
/// already there can be replaced: one that cannot (read-only, a write-protected
/// disk) is a fatal I/O error while the destination is still as it was.
void prepareRegister(DestinationRegister& target, const Text255& directory);

/// Writes one line: the first number, a blank, the rest. The first line puts
/// a new file in the place of whatever bore the register's name, which is
/// removed, never written through: a name that is a link to another file
/// (another store's register, the source's own) leaves that file as it is. A
/// line the disk takes only in part is cut back off; any failure is a fatal
/// I/O error.
void appendRegisterLine(DestinationRegister& target, int firstNumber, const std::string& rest);

/// Closes the register, if a line made it; a failure is a fatal I/O error.
void closeRegister(DestinationRegister& target);

}  // namespace consolidator
