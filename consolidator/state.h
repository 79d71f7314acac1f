// The consolidator's whole run state. The values of UNINSTAL.INI, programDir
// and stopRequested are the shared ones (common/program_state.h).
#pragma once
#include "common/program_state.h"
#include "conkit/text255.h"

namespace consolidator {

using conkit::Text255;

/// The directory whose store is copied: [SaveDir], or the first of two arguments.
extern Text255 sourceDir;
/// The directory that receives the copy: the only argument, or the second of two.
extern Text255 destDir;
/// Set by the transfer when something was not copied as it should be: a copy
/// that failed, a register line that could not be renumbered, the end of the
/// numbers. The final message then reads "Error.".
extern bool transferIncomplete;

/// Back to the state at program start, the shared state included (tests).
void resetConsolidatorState();

}  // namespace consolidator
