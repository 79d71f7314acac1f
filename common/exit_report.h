// The exit handler of each program: the closing text, or a report of the
// run-time error with its text from programDir\<language>.err; then a key wait,
// and the process ends with the end status (common/program_state.h).
#pragma once
#include <cstdint>

namespace common {

/// The handler of the running program; never returns. The tracker also calls
/// it directly to end a run.
[[noreturn]] void exitReport();

/// Installs exitReport as the program's exit handler.
void installExitReport();

/// Remover, and the tracker where a directory cannot be made: writes the text
/// of error n (label and line n of the error file);
/// nothing when the error file is there but cannot be read.
void showErrorText(uint16_t n);

/// Tracker: writes the text of error n with its code and location; only the
/// code and location when the error file is there but cannot be read.
void reportError(uint16_t n);

}  // namespace common
