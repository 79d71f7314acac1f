// TIDY!, the consolidator: copies a savings store into another directory and
// gives its installations new, gap-free numbers on the way.
#include "common/program_state.h"
#include "consolidator/driver.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  platform::startProgram(argc, argv);
  common::thisProgram = common::Program::consolidator;
  consolidator::runConsolidator();
}
