// The browser of the added-files list. The removal is asked for through the
// letters of the catalogue: the delete letter of lettersKeepDelete asks the
// question, and the browse loop ends on the letters of lettersYesNo, so a
// confirmed request reaches the removal only when the delete letter is one of
// those two (the catalogues make it the yes letter).
#include "remover/browser.h"

#include <cstdint>

#include "common/colours.h"
#include "common/config_file.h"
#include "common/program_state.h"
#include "common/help_viewer.h"
#include "common/message_catalogue.h"
#include "conkit/line_list.h"
#include "platform/console/console.h"
#include "remover/config_put_back.h"
#include "remover/key_answers.h"
#include "remover/messages.h"
#include "remover/state.h"

namespace remover {

namespace {

/// What the last key event did that the page does not show by itself; the
/// next page shows it once, on the row under the lines.
Text255 pageNote;

/// Lines of one page of the list: the list window's rows but the three under
/// the page (the row that says what follows, the key line, and the row the
/// key line ends on).
int16_t pageLines() { return static_cast<int16_t>(listRows - 9); }

/// The first line of the last page: the last line may become the last one
/// shown; a list of one page stays.
int16_t lastTopLine() {
  const int16_t ceiling = static_cast<int16_t>(conkit::lineCount - pageLines() + 1);
  return ceiling < 1 ? int16_t{1} : ceiling;
}

void stepDown() { conkit::stepUpTo(topLine, lastTopLine()); }

/// Marks in the window's last column where more lines lie: an up arrow on
/// the first shown line, a down arrow on the last.
void markMoreLines() {
  const platform::WindowCorners window = platform::windowCorners();
  const int lastColumn = window.right - window.left + 1;
  const int column = platform::cursorColumn(), row = platform::cursorRow();
  if (topLine > 1) {
    platform::moveCursor(lastColumn, 1);
    platform::writeChar('\x18');  // ↑
  }
  if (conkit::lineCount - topLine >= pageLines()) {
    platform::moveCursor(lastColumn, pageLines());
    platform::writeChar('\x19');  // ↓
  }
  platform::moveCursor(column, row);
}

void stepUp() { conkit::stepDownTo(topLine, 1); }

/// Reads keys until the yes or the no letter, or Esc; true for yes.
bool askYesNoOrEscape() {
  for (;;) {
    AnswerKey key = readAnswerKey();
    if (isEscape(key) || sameLetter(static_cast<char>(key.code), noLetter)) return false;
    if (sameLetter(static_cast<char>(key.code), yesLetter)) return true;
  }
}

/// The removal question, asked when the delete letter was typed.
void askForRemoval() {
  if (savedIniFound) {
    if (filesToPutBack().empty()) {
      platform::writeLine(common::catalogueText(msgSavedCopiesWarning));
      platform::writeLine(common::catalogueText(msgSavedCopiesQuestion));
    } else {
      // The catalogue's lines ask the user to copy the files back by hand,
      // which the removal does itself here.
      const bool italian = common::isItalian(common::config.language);
      platform::writeLine(italian ? "Anche le copie salvate vanno su A:, con una"
                                  : "The saved copies go to drive A: too, with a");
      platform::writeLine(italian ? "nota di quanto si rimette. Continuo? (S/N)"
                                  : "record of what is put back. Go on? (Y/N)");
    }
    if (!askYesNoOrEscape()) {
      userStopped = true;
      return;
    }
  }
  announcePutBack();
  platform::setForeground(common::colourRed);
  platform::writeLine(common::catalogueText(msgRemovalQuestion));
  platform::setForeground(common::colourYellow);
  for (;;) {
    AnswerKey key = readAnswerKey();
    if (key.extended && key.code == conkit::scanF1) {
      common::helpPopup(helpRemovalQuestion);
      continue;
    }
    if (sameLetter(static_cast<char>(key.code), yesLetter) && !confirmContinue()) userStopped = true;
    return;
  }
}

}  // namespace

void showListPage(bool withKeys) {
  platform::setBackground(common::colourGreen);
  platform::clearWindow();
  platform::setForeground(common::colourYellow);
  conkit::showLines(static_cast<uint16_t>(topLine), static_cast<uint16_t>(pageLines() + 1));
  markMoreLines();
  // Without the keys, the page stands under a prompt that takes keys of its
  // own: nothing on it may offer the browser's.
  if (!withKeys) {
    pageNote = "";
    return;
  }
  if (!pageNote.empty())
    platform::writeLine(pageNote);
  else if (conkit::lineCount - topLine >= pageLines())
    platform::writeLine(common::catalogueText(msgMoreLines));
  else
    platform::writeLine();
  pageNote = "";
  platform::writeLine(common::catalogueText(msgBrowserKeys));
}

void browseAddedFiles() {
  removeRequested = false;

  // An extended key of no use here, before any plain key of this browse: the
  // next one counts instead.
  do {
    conkit::readKeyCode();
  } while (conkit::lastKeyCode == conkit::keyOther && conkit::lastKeyChar == 0 &&
           conkit::lastScanCode != conkit::scanHome && conkit::lastScanCode != conkit::scanEnd);

  switch (conkit::lastKeyCode) {
    case conkit::keyF1:
      common::helpPopup(helpAddedList);
      platform::setForeground(common::colourYellow);
      break;
    case conkit::keyDown: stepDown(); break;
    case conkit::keyUp: stepUp(); break;
    case conkit::keyPageDown:
      for (int16_t i = 0; i < pageLines(); ++i) stepDown();
      break;
    case conkit::keyPageUp:
      for (int16_t i = 0; i < pageLines(); ++i) stepUp();
      break;
    default:
      if (conkit::lastScanCode == conkit::scanHome) topLine = 1;
      if (conkit::lastScanCode == conkit::scanEnd) topLine = lastTopLine();
      break;
  }

  // lastKeyChar is the last plain key typed in this browse: after an arrow
  // key it still holds the letter typed before.
  if (sameLetter(conkit::lastKeyChar, deleteLetter))
    askForRemoval();
  else if (sameLetter(conkit::lastKeyChar, keepLetter) && conkit::lastKeyCode == conkit::keyOther) {
    removeRequested = false;
    pageNote = common::isItalian(common::config.language) ? "Tenuta: non si rimuove nulla."
                                                          : "Kept: nothing is removed.";
  }
}

bool confirmContinue() {
  removeRequested = true;
  platform::setForeground(common::colourYellow);
  platform::writeLine(common::catalogueText(msgGoOn));
  return !isEscape(readAnswerKey());
}

}  // namespace remover
