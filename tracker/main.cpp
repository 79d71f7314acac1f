// VELTRANE, the tracker: records what an installation adds to the watched
// directories and changes in the Windows configuration files.
#include "common/program_state.h"
#include "common/startup_checks.h"
#include "platform/program.h"
#include "tracker/run_phases.h"

int main(int argc, char** argv) {
  common::answerVersionRequest(argc, argv, "VELTRANE");
  platform::startProgram(argc, argv);
  common::thisProgram = common::Program::tracker;
  tracker::runTracker();
}
