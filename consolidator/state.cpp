// The consolidator's run state: its program-wide variables and their reset.
#include "consolidator/state.h"

namespace consolidator {

Text255 sourceDir;
Text255 destDir;
int installationsCopied = 0;
std::vector<NotCopied> notCopied;

void resetConsolidatorState() {
  common::resetProgramState(common::Program::consolidator);
  sourceDir = "";
  destDir = "";
  installationsCopied = 0;
  notCopied.clear();
}

}  // namespace consolidator
