// The consolidator's run state: its program-wide variables and their reset.
#include "consolidator/state.h"

namespace consolidator {

Text255 sourceDir;
Text255 destDir;
bool transferIncomplete = false;

void resetConsolidatorState() {
  common::resetProgramState(common::Program::consolidator);
  sourceDir = "";
  destDir = "";
  transferIncomplete = false;
}

}  // namespace consolidator
