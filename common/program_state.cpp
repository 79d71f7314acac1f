// The state shared by the services of every program.
#include "common/program_state.h"

#include "common/message_catalogue.h"
#include "common/startup_checks.h"

namespace common {

Program thisProgram = Program::tracker;
Text255 programDir;
Text255 programFileName;
ConfigFile config;
bool stopRequested = false;
bool savingsClash = false;
// Starts as an error, so any other outcome has to be set explicitly.
uint8_t endStatus = endError;

// The catalogue is emptied too, so loadMessageCatalogue must run again before catalogueText gives
// any text.
void resetProgramState(Program program) {
  thisProgram = program;
  programDir = "";
  programFileName = "";
  config = ConfigFile{};
  stopRequested = false;
  savingsClash = false;
  endStatus = endError;
  saveDirGiven = false;
  clearCatalogue();
}

// Returns normally: only the flag asks for the stop, whereas reportLetterLine leaves endStatus
// alone.
void stopByUser() {
  stopRequested = true;
  endStatus = endNotDone;
}

}  // namespace common
