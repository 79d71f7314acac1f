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

constexpr int maxConfigEntries = 10;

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
};
extern ConfigFile config;

/// Set by a step that failed in an orderly way after writing its message; the
/// main sequence tests it after each step and ends the run.
extern bool stopRequested;

/// Set by the tracker when a savings file it was about to write already exists;
/// its exit report closes with a different notice then.
extern bool savingsClash;

/// The process exit status of an orderly end (0 unless the program sets
/// another): TIDY! ends with 1 when it was to copy a store and did not copy
/// all of it, so that a script can tell.
extern uint8_t endStatus;

/// Back to the state at program start (tests).
void resetProgramState(Program program);

}  // namespace common
