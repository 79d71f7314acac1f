// The tracker's whole run state. The values of UNINSTAL.INI, programDir,
// stopRequested and savingsClash are the shared ones (common/program_state.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/program_state.h"
#include "conkit/text255.h"
#include "platform/dos/dir_search.h"

namespace tracker {

using conkit::Text255;

/// Name of the installation being recorded; typed in the first run, kept in TEMP.DAT.
extern Text255 pendingName;
/// The first number under which the first run wrote the pending installation's
/// files, as TEMP.DAT keeps it beside the name; 0 when it keeps none (the
/// register's last line then gives the number, as for a new installation).
extern int16_t pendingFirstNumber;
/// The savings number this phase works with: the installation's first number b
/// in a first run, b + 1 in a second run.
extern int16_t currentNumber;
/// Decimal text of a number, no leading zeros (the number written to the register).
extern Text255 numberText;
/// currentNumber as a three-digit file suffix.
extern Text255 numberSuffix;
/// A comparison found a difference.
extern bool changesFound;
/// The no-register dialogue may be held (only during the run-phase dialogue).
extern bool offerNoRegisterDialogue;
/// The user chose another savings directory in the no-register dialogue.
extern bool saveDirChanged;
/// The activity indicator: each of | / - \ three times; index 1..12.
extern char spinnerChars[12];
extern uint16_t spinnerIndex;

/// A watched directory's plain files as the first run's marking found them,
/// in the order of a listing, and the state of its folder from just before
/// the marking read it.
struct MarkedListing {
  platform::FolderState folder;
  /// Each name followed by a NUL, in blocks of about a mebibyte: a million
  /// names grow block by block, never copied into a larger one.
  std::vector<std::string> names;
};
/// The marking's listing of each watched directory, by its place in the
/// configuration (first run only): the list is written from it while the
/// folder stays as it was.
extern std::vector<MarkedListing> markedListings;

/// Fills spinnerChars: | / - \ (backslash), each three times (start-up).
void fillSpinnerChars();

/// Back to the state at program start, the shared state included (tests);
/// spinnerChars is left filled.
void resetTrackerState();

/// True in a second run (the name was asked in the first).
inline bool secondRun() { return common::config.nameAsked; }

}  // namespace tracker
