// The tracker's main sequence: start-up, the phase loop around the
// installation, the savings directory, the Windows directory and the start of
// the remover.
#pragma once

namespace tracker {

/// The whole program; never returns (every end passes through the exit report).
[[noreturn]] void runTracker();

/// Asks for, creates or accepts the savings directory and writes it back to
/// [SaveDir].
void ensureSaveDir();

/// Reads [WinDir] (a missing section is reported but tolerated), defaults to
/// C:\WINDOWS and keeps the text before the first blank.
void readWinDir();

/// Starts the remover through COMSPEC and ends the run.
[[noreturn]] void startRemover();

}  // namespace tracker
