// The remover's main sequence. Start-up reads the configuration, the
// catalogue and the command line and asks to begin; then every pass of the
// outer loop lets the user choose one recorded installation, shows what it
// added, removes it when asked to and confirmed, and ends at the final
// prompt, which chooses again, quits, or forgets the installation first.
#include "remover/run_remover.h"

#include "common/colours.h"
#include "common/config_file.h"
#include "common/exit_report.h"
#include "common/help_viewer.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/startup_checks.h"
#include "conkit/framed_window.h"
#include "conkit/line_list.h"
#include "platform/console/console.h"
#include "platform/dos/file_handles.h"
#include "platform/program.h"
#include "platform/console/screen_memory.h"
#include "remover/added_files.h"
#include "remover/browser.h"
#include "remover/installation_choice.h"
#include "remover/colours.h"
#include "remover/config_put_back.h"
#include "remover/key_answers.h"
#include "remover/messages.h"
#include "remover/register_rewrite.h"
#include "remover/removal.h"
#include "remover/state.h"

namespace remover {

namespace {

using common::config;

/// The value with which the quit path ends; the exit report takes it as a
/// normal end, like 0.
constexpr uint16_t quitStatus = 255;

/// Ends the run: the exit report shows the farewell and waits for a key. The
/// end status stays as the stop left it (an error unless the user stopped).
[[noreturn]] void endRun() { platform::haltProgram(0); }

void endRunIfStopped() {
  if (common::stopRequested) endRun();
}

void startUp() {
  platform::clearWindow();
  common::installExitReport();
  conkit::hideCursor();
  platform::setForeground(common::colourLightGrey);
  platform::setBackground(common::colourBlack);
  // A file moved to a diskette must be on it before its source is erased.
  platform::setVerifyFlag(true);
  platform::clearWindow();

  drawMainFrame();
  selectedEntry = 1;
  topLine = 0;

  common::findProgramDir();
  if (!common::checkOwnFile()) endRun();
  if (!common::checkConfigPresent()) endRun();
  common::loadMessageCatalogue();
  loadAnswerLetters();
  common::checkCommandLine();
  endRunIfStopped();

  showRemoverBanner();
  listRows = static_cast<int16_t>(screenRows() - bannerRows - 1);

  // A missing [SaveDir] has been reported and stopRequested stays set: the
  // start prompt is still shown, and the run ends after its key.
  if (!common::saveDirGiven) common::readSection(common::sectionSaveDir);
  // Esc where another savings directory was asked for ends the run at once.
  if (common::stopRequested && common::endStatus == common::endNotDone) endRun();

  platform::writeLine(common::catalogueText(msgSaveDirLabel));
  platform::setForeground(common::colourLightRed);
  platform::writeLine(config.saveDir);
  platform::setForeground(common::colourLightGrey);
  platform::writeLine();

  askToStart();
  if (common::stopRequested) {
    conkit::showCursor();
    endRun();
  }
}

/// One page of the added-files list and one key event of the browser, until
/// the key leaves the list (the no or yes letter, or Esc).
void browseLoop() {
  topLine = 1;
  conkit::lastKeyChar = 0;
  for (;;) {
    showListPage(true);
    browseAddedFiles();
    if (userStopped) removeRequested = false;
    const char key = conkit::lastKeyChar;
    if (sameLetter(key, noLetter) || sameLetter(key, yesLetter) || key == conkit::charEsc) break;
  }
  // The final prompt comes next, with keys of its own; a removal draws its
  // window anew.
  if (!removeRequested) showListPage(false);
}

/// The final prompt; returns for another pass, ends the program on quit.
void finalPrompt() {
  // The prompt stands on the row between the banner and the list window, so
  // that the list window stays whole under it; what follows it (the forget
  // question, the closing line) is written from that row down, inside the
  // frame, where a line end never scrolls the frame itself.
  const int promptRow = bannerRows + 3;
  const int bottom = screenRows() - 2;
  platform::setForeground(common::colourYellow);
  platform::setBackground(common::colourBlue);
  platform::setWindow(3, promptRow, 78, promptRow);
  platform::clearWindow();
  platform::setWindow(3, promptRow, 78, bottom);
  platform::moveCursor(2, 1);
  platform::writeText(common::catalogueText(msgFinalPrompt));

  bool escaped = false;
  for (;;) {
    AnswerKey key = readAnswerKey();
    endKey = static_cast<char>(key.code);
    escaped = isEscape(key);
    if (sameLetter(endKey, quitLetter) || sameLetter(endKey, forgetLetter) ||
        sameLetter(endKey, againLetter) || escaped)
      break;
  }
  // The forget question takes the list window's place under the prompt, and
  // the closing line after the quit letter has the prompt's row.
  if (sameLetter(endKey, forgetLetter)) {
    platform::setWindow(3, promptRow + 1, 78, bottom);
    platform::clearWindow();
    forgetInstallation();
  }
  conkit::freeLines();
  if (sameLetter(endKey, quitLetter) || escaped) {
    platform::setWindow(3, promptRow, 78, promptRow);
    platform::clearWindow();
    platform::setWindow(3, promptRow, 78, bottom);
    platform::setForeground(common::colourLightGrey);
    platform::setBackground(common::colourBlack);
    conkit::showCursor();
    common::endStatus = removalCutShort ? common::endNotDone : common::endDone;
    platform::haltProgram(quitStatus);
  }
}

void runPass() {
  drawMainFrame();
  totalBytes = 0;

  loadRegisterNames();
  endRunIfStopped();
  chooseInstallation();
  endRunIfStopped();
  platform::setForeground(common::colourYellow);
  platform::setBackground(common::colourBlue);
  resolveInstallation();
  endRunIfStopped();

  removeRequested = false;
  scanInstallation();
  endRunIfStopped();
  conkit::appendLine("", true);

  browseLoop();

  // The configuration files are put back before anything moves.
  if (removeRequested && !putBackConfiguration()) {
    userStopped = true;
  } else if (removeRequested) {
    countFilesToMove();
    conkit::freeLines();
    scanInstallation();
    endRunIfStopped();
    conkit::appendLine("", true);
    showRemovalSummary();
  }
  if (removeRequested) removalCutShort = userStopped || entriesLeftInPlace;
  // What stayed on the disk stays recorded.
  if (removeRequested && !userStopped && !entriesLeftInPlace) rewriteRegister();

  finalPrompt();
}

}  // namespace

void runRemover() {
  startUp();
  for (;;) runPass();
}

void showRemoverBanner() {
  platform::setForeground(colourCyan);
  conkit::writeCentred("VELTRANE: per ALLEGGERIRE Windows");
  conkit::writeCentred("Disinstallatore by Ondrelli.");
  conkit::writeCentred("VERSIONE 1.8");
  platform::writeText("       Programma");
  platform::setForeground(common::colourLightRed);
  platform::writeText(" Ripulo");
  platform::setForeground(colourCyan);
  platform::writeLine(" - eliminazione applicazioni trattate con Veltrane.");
  platform::setForeground(common::colourLightGrey);
  platform::writeLine();
  bannerRows = 5;
}

int16_t screenRows() {
  return static_cast<int16_t>(platform::peekBiosByte(platform::biosRowsMinusOne) + 1);
}

void askToStart() {
  platform::writeLine(common::catalogueText(msgStartPrompt));
  for (;;) {
    // A short pause between the looks keeps the wait from taking a whole core.
    while (!platform::keyWaiting()) platform::pauseMs(20);
    const uint8_t key = platform::readKeyByte();
    if (key == conkit::charEsc) {
      common::stopByUser();
      return;
    }
    if (key == 0 && platform::readKeyByte() == conkit::scanF1) {
      common::helpPopup(helpStart);
      continue;
    }
    return;
  }
}

void drawMainFrame() {
  // The frame's corners are screen positions, whatever window was in force.
  platform::setWindow(1, 1, 80, screenRows());
  conkit::FramedWindow(2, 2, 79, screenRows() - 1, 1, common::colourYellow, common::colourBlue,
                       common::colourYellow, common::colourBlue, "");
}

}  // namespace remover
