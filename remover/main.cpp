// Ripulo18, the remover: takes a recorded installation off the hard disk,
// moving what it added onto a diskette in drive A:.
#include "common/program_state.h"
#include "common/startup_checks.h"
#include "platform/program.h"
#include "remover/run_remover.h"

int main(int argc, char** argv) {
  common::answerVersionRequest(argc, argv, "Ripulo18");
  platform::startProgram(argc, argv);
  common::thisProgram = common::Program::remover;
  remover::runRemover();
}
