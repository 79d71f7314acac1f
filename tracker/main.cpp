// VELTRANE, the tracker: records what an installation adds to the watched
// directories and changes in the Windows configuration files.
#include "common/program_state.h"
#include "platform/program.h"
#include "tracker/run_phases.h"

int main(int argc, char** argv) {
  platform::startProgram(argc, argv);
  common::thisProgram = common::Program::tracker;
  tracker::runTracker();
}
