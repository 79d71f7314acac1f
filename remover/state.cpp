// The remover's run state: its program-wide variables and their reset.
#include "remover/state.h"

#include "common/message_catalogue.h"
#include "conkit/text_format.h"
#include "remover/messages.h"

namespace remover {

// Defines the globals that the remover's steps share, and the way back to their start values. The
// answer letters start at 0, which sameLetter matches to no key, so loadAnswerLetters has to run
// after the catalogue is loaded and before a question is asked.
int16_t bannerRows = 0;
int16_t listRows = 0;
int16_t selectedEntry = 1;
int16_t topLine = 0;
bool removeRequested = false;
bool userStopped = false;
bool removalCutShort = false;
bool entriesLeftInPlace = false;
int32_t foldersErased = 0;
bool registerChanged = false;
uint64_t totalBytes = 0;
int32_t filesListed = 0;
char endKey = 0;

char yesLetter = 0, noLetter = 0, keepLetter = 0, deleteLetter = 0, againLetter = 0,
     quitLetter = 0, forgetLetter = 0;

std::vector<Text255> registerLines(1);
int16_t registerCount = 1;

Text255 chosenLine;
int16_t chosenOccurrence = 0;
Text255 chosenName;
int16_t installNumber = 0;
bool savedIniFound = false;

// Sets each variable above again: a new one needs its line here too, or it carries its value from
// one test into the next. The answer letters go back to 0 and must be loaded again afterwards.
void resetRemoverState() {
  common::resetProgramState(common::Program::remover);
  bannerRows = 0;
  listRows = 0;
  selectedEntry = 1;
  topLine = 0;
  removeRequested = false;
  userStopped = false;
  removalCutShort = false;
  entriesLeftInPlace = false;
  foldersErased = 0;
  registerChanged = false;
  totalBytes = 0;
  filesListed = 0;
  endKey = 0;
  yesLetter = noLetter = keepLetter = deleteLetter = againLetter = quitLetter = forgetLetter = 0;
  registerLines.assign(1, Text255());
  registerCount = 1;
  chosenLine = "";
  chosenOccurrence = 0;
  chosenName = "";
  installNumber = 0;
  savedIniFound = false;
}

// The number is the letter's place in its line, from 1: "AQF" gives 'A', 'Q' and 'F' in turn.
void loadAnswerLetters() {
  yesLetter = common::answerLetter(lettersYesNo, 1);
  noLetter = common::answerLetter(lettersYesNo, 2);
  keepLetter = common::answerLetter(lettersKeepDelete, 1);
  deleteLetter = common::answerLetter(lettersKeepDelete, 2);
  againLetter = common::answerLetter(lettersAgainQuitForget, 1);
  quitLetter = common::answerLetter(lettersAgainQuitForget, 2);
  forgetLetter = common::answerLetter(lettersAgainQuitForget, 3);
}

// Without the test for 0, a key byte of 0 would match a missing letter.
bool sameLetter(char key, char letter) {
  // A catalogue line too short for its letters answers to no key.
  return letter != 0 && conkit::upperAscii(key) == conkit::upperAscii(letter);
}

}  // namespace remover
