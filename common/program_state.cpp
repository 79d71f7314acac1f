// The state every program shares.
#include "common/program_state.h"

namespace common {

Program thisProgram = Program::tracker;
Text255 programDir;
Text255 programFileName;
ConfigFile config;
bool stopRequested = false;
bool savingsClash = false;

void resetProgramState(Program program) {
  thisProgram = program;
  programDir = "";
  programFileName = "";
  config = ConfigFile{};
  stopRequested = false;
  savingsClash = false;
}

}  // namespace common
