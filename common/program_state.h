// The state that every program of the suite shares: which program is running,
// its own directory, the values read from UNINSTAL.INI and the stop flag.
#pragma once
#include <cstdint>

#include "conkit/text255.h"

namespace common {

using conkit::Text255;

/// The three programs; the shared services take the form of the one running.
enum class Program : uint8_t { tracker, remover, consolidator };

/// Set by each program's main once the platform has started, before any service runs.
extern Program thisProgram;

/// The running program's directory (no trailing backslash) and file name.
extern Text255 programDir;
extern Text255 programFileName;

/// One watched directory and the base name of its list in the savings store.
struct DirList {
  Text255 directory;
  Text255 listName;
  /// Watched with all its subfolders (its line in UNINSTAL.INI ends in " /S").
  bool tree = false;
};

/// The most .ini names, and the most watched directories, that [NomiFile]
/// may hold: room for a Wine prefix's folders, its menu files on the host and
/// its registry files beside the classic Windows folders.
constexpr int maxConfigEntries = 32;

/// The values read from UNINSTAL.INI.
struct ConfigFile {
  Text255 saveDir;
  Text255 language;
  Text255 winDir;
  bool nameAsked = false;
  int iniCount = 0;
  Text255 iniNames[maxConfigEntries];
  int dirCount = 0;
  DirList dirLists[maxConfigEntries];
  /// The remover puts back what an installation changed in the configuration
  /// files ([Ripristina] holds "si"); otherwise their copies only go to A:.
  bool putBack = false;
};
extern ConfigFile config;

/// Set by a step that failed in an orderly way after writing its message; the
/// main sequence tests it after each step and ends the run.
extern bool stopRequested;

/// Set by the tracker when a savings file it was about to write already exists;
/// its exit report closes with a different notice then.
extern bool savingsClash;

/// The exit statuses, one rule for the three programs, so that a script can
/// tell how a run ended: the work asked for was done, or only help was asked
/// for;
inline constexpr uint8_t endDone = 0;
/// the user stopped it (Esc, Ctrl-Break, headless input that ran out), or it
/// was not wholly done;
inline constexpr uint8_t endNotDone = 1;
/// an error ended it: UNINSTAL.INI, the command line, the program file, a
/// register or store it cannot use, a fatal error.
inline constexpr uint8_t endError = 2;

/// The status the exit report ends the process with. It stays endError until
/// the program reaches an end it knows; Ctrl-Break makes it endNotDone and a
/// run-time error endError, whatever it was.
extern uint8_t endStatus;

/// The user ended the run at a prompt: stopRequested, and endStatus
/// endNotDone.
void stopByUser();

/// Back to the state at program start (tests).
void resetProgramState(Program program);

}  // namespace common
