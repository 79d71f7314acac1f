// The remover's whole run state. The values of UNINSTAL.INI, programDir and
// stopRequested are the shared ones (common/program_state.h).
#pragma once
#include <cstdint>
#include <vector>

#include "common/program_state.h"
#include "conkit/text255.h"

namespace remover {

using conkit::Text255;
using conkit::Text40;

/// Rows taken by the banner (5 once it has been shown).
extern int16_t bannerRows;
/// screenRows - bannerRows - 1: the height measure of both list screens.
extern int16_t listRows;
/// The highlighted line of the choice screen (1-based), kept from pass to pass.
extern int16_t selectedEntry;
/// Lines scrolled off above the choice list; in the browser, the first shown line.
extern int16_t topLine;
/// The user asked for, and confirmed, the removal of the chosen installation.
extern bool removeRequested;
/// The user stopped a question or the removal with Esc.
extern bool userStopped;
/// The run's last removal was stopped by the user before it was done, or
/// left entries in place: the run then ends with common::endNotDone.
extern bool removalCutShort;
/// The removal under way (or the last one) left an entry of the
/// installation's lists where it was, one that is on the disk and that it
/// cannot take (kept_entries.h): the installation stays in the register, and
/// its lists of added files stay with it.
extern bool entriesLeftInPlace;
/// Folders of a watched tree that the removal under way (or the last one)
/// has erased.
extern int32_t foldersErased;
/// The run has taken an installation out of the register (removed or
/// forgotten): a register found empty afterwards ends it as done.
extern bool registerChanged;
/// Sum of the sizes in the added-files list (64 bits: a list may pass 4 GiB).
extern uint64_t totalBytes;
/// The files the last scan listed to move: the entries listed with a size
/// and the saved copies.
extern int32_t filesListed;
/// The key read at the final prompt.
extern char endKey;

/// The answer letters, from the catalogue lines lettersYesNo,
/// lettersKeepDelete and lettersAgainQuitForget.
extern char yesLetter, noLetter, keepLetter, deleteLetter, againLetter, quitLetter,
    forgetLetter;

/// The register's lines as read for the choice screen, index 1 on (index 0
/// unused); registerCount is one more than the lines read and always names an
/// empty entry. Each line is kept whole: the screen shows its first 40
/// characters, the choice takes all of it.
extern std::vector<Text255> registerLines;
extern int16_t registerCount;

/// The chosen register line, whole, and which of the lines of that very text
/// it is (1 for the first): the rewrite drops that one line and no other.
/// chosenOccurrence is 0 once the line has left the register.
extern Text255 chosenLine;
extern int16_t chosenOccurrence;
/// The chosen line's text after its first space.
extern Text255 chosenName;
/// The first number n of the chosen installation (0 before one is resolved);
/// the suffixes of its savings files are made from it where they are used.
extern int16_t installNumber;
/// A saved copy with the suffix of n + 2 exists.
extern bool savedIniFound;

/// Back to the state at program start, the shared state included (tests).
void resetRemoverState();

/// Takes the answer letters from the loaded catalogue.
void loadAnswerLetters();

/// True when the key answers as the letter: both turned to upper case (a-z
/// only). A missing letter (0) answers to no key.
bool sameLetter(char key, char letter);

}  // namespace remover
