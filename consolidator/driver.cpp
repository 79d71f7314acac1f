// The consolidator's main sequence. It writes plain console output (no framed
// windows) and runs once: after each step that can fail in an orderly way the
// program ends at once when stopRequested is set, through the exit report's
// normal end.
#include "consolidator/driver.h"

#include "common/colours.h"
#include "common/config_file.h"
#include "common/entry_exists.h"
#include "common/exit_report.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/startup_checks.h"
#include "consolidator/command_line.h"
#include "consolidator/messages.h"
#include "consolidator/savings_transfer.h"
#include "consolidator/state.h"
#include "consolidator/store_paths.h"
#include "conkit/framed_window.h"
#include "conkit/key_code.h"
#include "platform/console/console.h"
#include "platform/program.h"

namespace consolidator {

namespace {

constexpr int blink = 128;

const Text255& catalogue(int line) { return common::catalogueText(line); }

[[noreturn]] void endProgram() { platform::haltProgram(0); }

void endIfStopped() {
  if (common::stopRequested) endProgram();
}

void writeDirectory(int label, const Text255& directory) {
  platform::writeText(catalogue(label));
  platform::setForeground(common::colourLightRed);
  platform::writeLine(directory);
  platform::setForeground(common::colourLightGrey);
}

void writeBanner() {
  platform::clearWindow();
  conkit::writeCentred("TIDY!");
  conkit::writeCentred("Ottimizzatore salvatggi di Veltrane");
  conkit::writeCentred("By Ondrelli - Versione 1.8");
}

/// The source register must be there before anything is written.
void checkSourceRegister() {
  if (common::entryExists(pathIn(sourceDir, "NomeInst.dat"))) return;
  platform::writeText(catalogue(msgNoSourceRegister));
  platform::writeLine(sourceDir);
  endProgram();
}

}  // namespace

void checkDirectories() {
  platform::writeLine();
  writeDirectory(msgSourceLabel, sourceDir);
  platform::writeLine();
  writeDirectory(msgDestLabel, destDir);
  platform::writeLine();

  const bool sourceFound = directoryExists(sourceDir);
  if (!sourceFound) {
    platform::writeLine(catalogue(msgSourceMissing));
    common::stopRequested = true;
  }
  const bool destFound = directoryExists(destDir);
  if (!destFound) {
    platform::writeLine(catalogue(msgDestMissing));
    common::stopRequested = true;
  }
  // Creating the destination register would empty the register being read.
  if (sourceFound && destFound && sameDirectory(sourceDir, destDir)) {
    platform::writeLine("ERRORE: origine e destinazione sono la stessa directory: nulla \x8a stato copiato.");  // è
    platform::writeLine("ERROR: source and destination are the same directory: nothing was copied.");
    common::stopRequested = true;
  }
}

void writeFinalMessage() {
  platform::setForeground(common::colourYellow + blink);
  platform::writeLine(transferIncomplete ? Text255("Error.") : catalogue(msgTransferDone));
  platform::setForeground(common::colourLightGrey);
}

void runConsolidator() {
  platform::clearWindow();
  common::installExitReport();
  common::findProgramDir();

  writeBanner();
  if (!common::checkConfigPresent()) endProgram();
  common::readSection(common::sectionSaveDir);
  endIfStopped();
  sourceDir = common::config.saveDir;
  common::loadMessageCatalogue();
  endIfStopped();

  platform::writeLine();
  readCommandLine();
  endIfStopped();

  checkDirectories();
  endIfStopped();

  platform::writeLine(catalogue(msgStartPrompt));
  const uint8_t key = platform::readKeyByte();
  if (key == conkit::charEsc) endProgram();
  // An extended key is taken whole: its second byte would otherwise end the
  // closing key wait before the user has read the outcome.
  if (key == 0) platform::readKeyByte();

  checkSourceRegister();
  transferSavings();
  writeFinalMessage();
  endProgram();
}

}  // namespace consolidator
