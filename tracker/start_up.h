// The tracker's start-up: the checks of its own file and its configuration,
// the catalogue, the banner, and the settings that every run needs.
#pragma once

namespace tracker {

/// The start-up, before the first pass: installs the exit report, draws the
/// main frame, checks the tracker's own file and that its configuration is
/// there, loads the catalogue and shows the banner; reads [WinDir], [SaveDir]
/// and [FileNames] and checks the configured paths and savings names. Any
/// command-line argument (help or not) ends the run once it has been looked
/// at; without one, the run is refused while a Wine server keeps a configured
/// registry file. Every failure ends the run through the exit report.
void startUp();

/// Refuses the run while a Wine server runs for the drives' prefix and a
/// configured file is a registry file (common::configKindOf): the server keeps
/// the registry in memory and writes the files only from time to time and
/// when it ends, so a copy now would be old, and the server would write over
/// anything put back. Shows the reason and the file, and sets stopRequested.
void refuseWhileWineServerRuns();

/// Reads [WinDir] (a missing section is reported but tolerated), defaults to
/// C:\WINDOWS and keeps the text before the first blank after the first
/// character.
void readWinDir();

}  // namespace tracker
