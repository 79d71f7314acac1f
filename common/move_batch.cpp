// The open batch of moves and its settling (move_batch.h). A move left over
// by a settling that failed is made again by the copy itself (file_copy.h),
// as it was made the first time.
#include "common/move_batch.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "common/copy_reports.h"
#include "common/copy_scratch.h"
#include "common/file_copy.h"
#include "platform/cp437.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/disk_flush.h"
#include "platform/dos/file_handles.h"

namespace common {

namespace {

// A batch settles after this many moves or bytes. The bytes bound what a
// failure makes copy again; the moves only bound the memory, since every
// flush of the disk costs, and more so once sources have been erased since
// the last one (their blocks are given back to the disk then).
constexpr std::size_t batchMoves = 16384;
constexpr uint64_t batchBytes = 64u << 20;

struct MoveBatch {
  bool open = false;
  Text255 language;
  bool italian = false;
  bool report = false;
  std::vector<BatchedMove> moves;
  /// The destinations of the moves, in upper case.
  std::unordered_set<std::string> destinations;
  uint64_t bytes = 0;
  /// The moves settled and not yet handed to a caller.
  std::vector<SettledMove> settled;
};

MoveBatch batch;

/// The drive a path lies on, for one flush per disk ('.' for a path
/// without a drive: the current drive's).
char driveOf(const Text255& path) {
  return path.length() >= 2 && path[1] == ':' ? platform::upperAscii(path[0]) : '.';
}

/// The moves of the batch are now `moves`.
void keepInBatch(std::vector<BatchedMove> moves) {
  batch.moves = std::move(moves);
  batch.destinations.clear();
  for (const BatchedMove& move : batch.moves) batch.destinations.insert(platform::upperAsciiText(move.destination));
}

/// With the verify flag on, flushes what the batch's destinations need: the
/// disk of each (once a drive) for their data; for their names the folder
/// they share, or the disk again where they lie in several folders (a
/// tree's): each flush is a commit of the disk's journal, and one of the
/// disk takes every folder's names at once. 0 or the code of the first
/// flush that failed.
uint16_t flushBatch(bool names) {
  if (!platform::verifyFlag()) return 0;
  struct DriveFlush {
    std::string folder;  ///< the folder of its first destination, in upper case
    Text255 destination;
    bool severalFolders = false;
  };
  std::vector<std::pair<char, DriveFlush>> drives;
  for (const BatchedMove& move : batch.moves) {
    const Text255 destination(move.destination);
    const std::string folder = platform::upperAsciiText(besidePath(destination, ""));
    auto drive = std::find_if(drives.begin(), drives.end(), [&](const auto& d) { return d.first == driveOf(destination); });
    if (drive == drives.end())
      drives.push_back({driveOf(destination), DriveFlush{folder, destination}});
    else if (drive->second.folder != folder)
      drive->second.severalFolders = true;
  }
  for (const auto& [letter, flush] : drives) {
    const bool wholeDisk = !names || flush.severalFolders;
    if (uint16_t error = wholeDisk ? platform::flushDisk(flush.destination) : platform::flushFolder(flush.destination))
      return error;
  }
  return 0;
}

/// After a flush that failed: no copy of the batch can be trusted, and each
/// is made again at the next settling.
void forgetBatchCopies() {
  for (BatchedMove& move : batch.moves) {
    if (move.stage == MoveStage::copied) eraseScratch(scratchOf(Text255(move.destination)));
    move.stage = MoveStage::toCopy;
  }
}

}  // namespace

bool joinMoveBatch(const Text255& language, bool italian, bool report) {
  if (!batch.open) return false;
  batch.language = language;
  batch.italian = italian;
  batch.report = report;
  return true;
}

bool moveBatchEmpty() { return batch.moves.empty(); }

bool batchHolds(const Text255& destination) { return batch.destinations.contains(platform::upperAsciiText(destination)); }

void addToBatch(BatchedMove move, uint64_t bytes) {
  batch.destinations.insert(platform::upperAsciiText(move.destination));
  batch.moves.push_back(std::move(move));
  batch.bytes += bytes;
}

void eraseSource(const Text255& source, bool readOnly, uint8_t attribute) {
  if (readOnly)
    platform::setFileAttributes(source, static_cast<uint8_t>(attribute & ~platform::attrReadOnly));
  platform::deleteFile(source);
}

void openMoveBatch() { batch.open = true; }

bool moveBatchFull() { return batch.moves.size() >= batchMoves || batch.bytes >= batchBytes; }

uint16_t settleMoveBatch() {
  if (batch.moves.empty()) return copyDone;
  // Moves left over by a settling that failed are made again first; each
  // goes back in at the batch's end (or is done at once: its source is gone).
  std::vector<BatchedMove> again, going;
  for (BatchedMove& move : batch.moves) (move.stage == MoveStage::toCopy ? again : going).push_back(std::move(move));
  keepInBatch(std::move(going));
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (copyFile(Text255(again[i].source), Text255(again[i].destination), true, batch.language, batch.report,
                 again[i].makesFolders) != copyDone) {
      for (std::size_t k = i; k < again.size(); ++k) addToBatch(std::move(again[k]));
      return copyStatus;
    }
  }

  // The copies on their disk before any of them takes its name.
  if (uint16_t error = flushBatch(false)) {
    forgetBatchCopies();
    copyStatus = error;
    return copyStatus;
  }
  uint16_t firstFailure = copyDone;
  for (BatchedMove& move : batch.moves) {
    if (move.stage != MoveStage::copied) continue;
    const Text255 destination(move.destination);
    const Text255 scratch = scratchOf(destination);
    // The copy's create looked for the name in every letter case; the
    // kernel refuses one of exactly its spelling that came meanwhile.
    if (platform::dosRenameInFolder(scratch, nameOfPath(destination.view())) == 0) {
      move.stage = MoveStage::named;
      continue;
    }
    // The name was taken meanwhile: the move is made again at the next
    // settling, which compares what is there.
    eraseScratch(scratch);
    reportDestinationExists(destination, batch.italian);
    move.stage = MoveStage::toCopy;
    if (firstFailure == copyDone) firstFailure = copyDestinationExists;
  }
  // The names on their disk before any source goes.
  if (uint16_t error = flushBatch(true)) {
    for (BatchedMove& move : batch.moves) move.stage = MoveStage::toCopy;
    copyStatus = error;
    return copyStatus;
  }
  std::vector<BatchedMove> left;
  for (BatchedMove& move : batch.moves) {
    if (move.stage == MoveStage::named) {
      eraseSource(Text255(move.source), move.readOnly, move.sourceAttribute);
      batch.settled.push_back({move.source, move.destination});
    } else {
      left.push_back(std::move(move));
    }
  }
  keepInBatch(std::move(left));
  batch.bytes = 0;
  copyStatus = firstFailure;
  return copyStatus;
}

uint16_t settleMoveBatch(std::vector<SettledMove>& settled) {
  const uint16_t status = settleMoveBatch();
  settled.insert(settled.end(), std::make_move_iterator(batch.settled.begin()),
                 std::make_move_iterator(batch.settled.end()));
  batch.settled.clear();
  return status;
}

void closeMoveBatch() {
  forgetBatchCopies();
  keepInBatch({});
  batch.bytes = 0;
  batch.settled.clear();
  batch.open = false;
}

}  // namespace common
