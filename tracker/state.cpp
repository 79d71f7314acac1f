// The tracker's run state: its program-wide variables and their reset.
#include "tracker/state.h"

#include <cstring>

namespace tracker {

Text255 pendingName;
int16_t pendingFirstNumber = 0;
int16_t currentNumber = 0;
Text255 numberText;
Text255 numberSuffix;
bool changesFound = false;
bool offerNoRegisterDialogue = false;
bool saveDirChanged = false;
char spinnerChars[12] = {};
uint16_t spinnerIndex = 1;
std::vector<MarkedListing> markedListings;

void fillSpinnerChars() {
  static constexpr char shapes[] = {'|', '/', '-', '\\'};
  for (int i = 0; i < 12; ++i) spinnerChars[i] = shapes[i / 3];
}

void resetTrackerState() {
  common::resetProgramState(common::Program::tracker);
  pendingName = "";
  pendingFirstNumber = 0;
  currentNumber = 0;
  numberText = "";
  numberSuffix = "";
  changesFound = false;
  offerNoRegisterDialogue = false;
  saveDirChanged = false;
  markedListings.clear();
  // The indicator is a constant of the program in all but name: the steps
  // under test draw it without running the start-up that fills it.
  fillSpinnerChars();
  spinnerIndex = 1;
}

}  // namespace tracker
