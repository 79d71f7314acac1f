// How a run of the tracker ends before its sequence is through: by the exit
// report, which shows the failure notice when stopRequested is set.
#pragma once
#include "common/exit_report.h"
#include "common/program_state.h"

namespace tracker {

/// Ends the run: the exit report shows the failure notice when stopRequested
/// is set, and nothing otherwise.
[[noreturn]] inline void endRun() { common::exitReport(); }

/// Ends the run when a step has set stopRequested.
inline void endRunIfStopped() {
  if (common::stopRequested) endRun();
}

}  // namespace tracker
