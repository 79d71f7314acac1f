// The tracker's main sequence: the start-up (start_up.h), then the phase loop
// around the installation, the savings directory and the start of the remover.
#pragma once

namespace tracker {

/// The whole program: start-up, then the phase loop (a first run goes on into
/// the second in the same process). Never returns: every end passes through
/// the exit report.
[[noreturn]] void runTracker();

/// Makes sure saveDir names a directory: asks for one when it is empty,
/// creates a missing one, and asks again (without limit) while the creation
/// fails, accepting a typed directory that exists. A directory too long for
/// its savings file names counts as one that cannot be created. The accepted
/// one is written back to [SaveDir].
void ensureSaveDir();

/// Starts the remover through the interpreter named by COMSPEC and waits for
/// it; an interpreter or remover that cannot be started is reported with its
/// DOS error. Then ends the run with the closing notice.
[[noreturn]] void startRemover();

}  // namespace tracker
