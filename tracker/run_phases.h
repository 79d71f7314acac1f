// The tracker's main sequence: the start-up (start_up.h), then the phase loop
// around the installation, the savings directory and the start of the remover.
#pragma once
#include "conkit/text255.h"

namespace tracker {

/// The whole program: start-up, then the phase loop (a first run goes on into
/// the second in the same process). Never returns: every end passes through
/// the exit report.
[[noreturn]] void runTracker();

/// Makes sure saveDir names a directory: asks for one when it is empty,
/// creates a missing one, and asks again (without limit) while the creation
/// fails, accepting a typed directory that exists. A directory too long for
/// its savings file names counts as one that cannot be created. The accepted
/// one is written back to [SaveDir]. Esc at a question for the directory
/// ends the run (askSaveDir); a creation that fails is explained by the DOS
/// error's text.
void ensureSaveDir();

/// Writes the question for the savings directory and returns the directory
/// typed. Esc ends the run there, with the failure notice and endNotDone,
/// nothing written.
conkit::Text255 askSaveDir();

/// Starts the remover through the interpreter named by COMSPEC and waits for
/// it; an interpreter or remover that cannot be started is reported with its
/// DOS error. Then ends the run with the closing notice.
[[noreturn]] void startRemover();

}  // namespace tracker
