// The tracker's start-up: the checks of its own file and its configuration,
// the catalogue, the banner, and the settings that every run needs.
#pragma once

namespace tracker {

/// The start-up, before the first pass: installs the exit report, draws the
/// main frame, checks the tracker's own file and that its configuration is
/// there, loads the catalogue and shows the banner; reads [WinDir], [SaveDir]
/// and [FileNames] and checks the configured paths and savings names. Any
/// command-line argument (help or not) ends the run once it has been looked
/// at. Every failure ends the run through the exit report.
void startUp();

/// Reads [WinDir] (a missing section is reported but tolerated), defaults to
/// C:\WINDOWS and keeps the text before the first blank after the first
/// character.
void readWinDir();

}  // namespace tracker
