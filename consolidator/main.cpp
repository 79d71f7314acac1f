// TIDY!, the consolidator: copies a savings store into another directory and
// gives its installations new, gap-free numbers on the way.
#include "common/program_state.h"
#include "common/startup_checks.h"
#include "consolidator/driver.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  common::answerVersionRequest(argc, argv, "TIDY!");
  platform::startProgram(argc, argv);
  common::thisProgram = common::Program::consolidator;
  consolidator::runConsolidator();
}
