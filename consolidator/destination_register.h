// The register that a transfer writes into destDir. It grows a line at a time,
// each line added once its installation's files are all there whole; every
// linesPerCommit lines and at the transfer's end the disk takes the copies and
// then the whole register so far takes the place of the one before in one
// step: whatever cuts the transfer short (a full disk, a kill, a power cut)
// finds under the register's name either the register that was there before
// or one that lists only installations wholly copied and on the disk. A kill
// loses at most the lines since the last commit, whose copies the next
// transfer into the same destination finds there and vouches for.
#pragma once
#include <string>

#include "conkit/text255.h"

namespace consolidator {

using conkit::Text255;

/// The destination register while it is written.
struct DestinationRegister {
  Text255 path;       ///< destDir + "\NOMEINST.DAT"
  Text255 staging;    ///< beside it, where each new register is written first
  std::string bytes;  ///< the lines so far
  int uncommitted = 0;  ///< lines of `bytes` not yet under the register's name
};

/// How many lines a commit waits for: each commit flushes the whole disk,
/// which costs a transfer of many small installations more than its copies.
inline constexpr int linesPerCommit = 100;

/// Sets the paths, and makes sure before anything is copied that a register
/// already there can be replaced: one that cannot (read-only, a write-protected
/// disk) is a fatal I/O error while the destination is still as it was.
void prepareRegister(DestinationRegister& target, const Text255& directory);

/// Adds one line: the first number, a blank, the rest; commits when
/// linesPerCommit lines wait.
void appendRegisterLine(DestinationRegister& target, int firstNumber, const std::string& rest);

/// Puts the lines that wait under the register's name: the disk first takes
/// everything written to it so far (the copies the lines list), then the
/// register so far takes the place of what bore its name, which is never
/// written through: a name that is a link to another file (another store's
/// register, the source's own) leaves that file as it is. Nothing when no line
/// waits. Any failure is a fatal I/O error that leaves the register as it was.
void commitRegister(DestinationRegister& target);

}  // namespace consolidator
