// Moves gathered in batches (the remover's removal).
//
// While a batch is open, a move of the remover form (file_copy.h) copies its
// file under its scratch name and closes it without the verify flag's flush,
// and leaves the rest to the settling of the batch: one flush of the copies'
// disks, every copy given its name, one flush of their folders, and only then
// the erase of the sources. A source is thus erased only once its copy is
// whole, named and (with the verify flag on) on its disk, and a kill at any
// moment leaves every file in its place or whole under its name at the
// destination (or both).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conkit/text255.h"

namespace common {

using conkit::Text255;

/// Opens a batch (one that is open stays as it is).
void openMoveBatch();

/// True when the open batch holds as many moves as a batch takes: time to
/// settle it.
bool moveBatchFull();

/// Settles the open batch, which stays open for further moves: 255 when
/// every move in it is done. Otherwise the status of the step that failed,
/// after its report; every move not done stays in the batch, and the next
/// settling first makes its copy again (the header line and bar show again;
/// a copy that got its name already then counts as done by its content).
/// The moves it finished are kept for the form below, until the batch closes.
uint16_t settleMoveBatch();

/// A move a settling finished: its copy has its name at `destination`, and
/// its source is erased.
struct SettledMove {
  std::string source, destination;
};

/// Settles the open batch as above, and adds to `settled` every move finished
/// since the batch opened or `settled` was last filled, in the order they
/// finished: this settling's, and those of settlings that copies started
/// themselves (a second move to a name of the batch settles it first).
uint16_t settleMoveBatch(std::vector<SettledMove>& settled);

/// Closes the batch, leaving every move in it not done: its scratch copy is
/// erased and its source stays. Settle first to keep what was copied.
void closeMoveBatch();

// ---- What the copy asks of the batch ----

/// How far one move of the open batch has come.
enum class MoveStage {
  toCopy,  ///< its copy is to be made (again, after a settling that failed)
  copied,  ///< its scratch copy is written and waits for its name
  named,   ///< its copy has its name (or was there already): its source waits
};

/// One move of the open batch.
struct BatchedMove {
  std::string source, destination;
  MoveStage stage = MoveStage::toCopy;
  bool readOnly = false;  ///< the source (and its copy) is read-only
  uint8_t sourceAttribute = 0;
  bool makesFolders = false;  ///< a copy made again makes its folders again
};

/// True when a batch is open: a move then goes into it, and the settling
/// makes its copy again (if it must) and reports in its language and as its
/// report flag says.
bool joinMoveBatch(const Text255& language, bool italian, bool report);

/// True when the batch holds no move.
bool moveBatchEmpty();

/// True when a move of the batch goes to `destination` (in any letter case).
bool batchHolds(const Text255& destination);

/// Adds a move whose copy took `bytes` to the batch.
void addToBatch(BatchedMove move, uint64_t bytes = 0);

/// Erases the source of a finished move; a read-only one loses its bit
/// first (its copy has it). A failure stops the program, as any erase that
/// stops on failure.
void eraseSource(const Text255& source, bool readOnly, uint8_t attribute);

}  // namespace common
