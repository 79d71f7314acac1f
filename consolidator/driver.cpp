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
#include "common/savings_names.h"
#include "common/startup_checks.h"
#include "consolidator/command_line.h"
#include "consolidator/messages.h"
#include "consolidator/savings_listing.h"
#include "consolidator/savings_transfer.h"
#include "consolidator/state.h"
#include "consolidator/store_paths.h"
#include "consolidator/transfer_summary.h"
#include "conkit/framed_window.h"
#include "conkit/key_code.h"
#include "platform/console/console.h"
#include "platform/dos/text_file.h"
#include "platform/io_status.h"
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
  if (common::entryExists(pathIn(sourceDir, common::registerFileName))) return;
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
  if (notCopied.empty())
    platform::writeLine(catalogue(msgTransferDone));
  else
    platform::writeLine(common::isItalian(common::config.language) ? "Errore." : "Error.");
  platform::setForeground(common::colourLightGrey);
}

long registerLineCount(const Text255& path) {
  if (!common::entryExists(path)) return -1;
  platform::QuietIo quiet;
  platform::TextFile file;
  platform::openTextRead(file, path);
  long lines = 0;
  while (!platform::atEnd(file)) {
    platform::readLine(file);
    ++lines;
  }
  platform::closeText(file);
  platform::ioStatus();
  return lines;
}

void announceDestinationContents() {
  const long lines = registerLineCount(pathIn(destDir, common::registerFileName));
  SavingsListing listing;
  readSavingsListing(destDir, listing);
  const std::size_t files = savingsFileCount(listing);
  if (lines < 0 && files == 0) return;

  const bool it = common::isItalian(common::config.language);
  auto plural = [](long n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
  std::string holds = std::string(destDir.view()) + (it ? " contiene gi\x85 " : " already holds ");  // già
  if (lines >= 0)
    holds += (it ? "un registro (NOMEINST.DAT, " + plural(lines, "riga", "righe") + ")"
                 : "a register (NOMEINST.DAT, " + plural(lines, "line", "lines") + ")");
  if (lines >= 0 && files > 0) holds += it ? " e " : " and ";
  if (files > 0)
    holds += it ? plural(static_cast<long>(files), "file di salvataggio", "file di salvataggio")
                : plural(static_cast<long>(files), "savings file", "savings files");
  platform::setForeground(common::colourYellow);
  platform::writeLine(holds + ".");
  if (lines >= 0)
    platform::writeLine(it ? "Il registro sar\x85 sostituito da quello delle installazioni copiate."  // sarà
                           : "The register will be replaced by that of the installations copied.");
  if (files > 0)
    platform::writeLine(it ? "I file restano, nessuno \x8a sovrascritto: un'installazione che vi trova un file"  // è
                           : "The files stay: none is overwritten, and an installation that meets a file of");
  if (files > 0)
    platform::writeLine(it ? "di contenuto diverso non viene copiata."
                           : "other content there is not copied.");
  platform::setForeground(common::colourLightGrey);
  platform::writeLine();
}

void runConsolidator() {
  platform::clearWindow();
  common::installExitReport();
  // Every end but a complete transfer or the help asked for tells a script
  // that the store was not copied: Esc at the prompt, Ctrl-Break and a
  // transfer that left installations behind with endNotDone, a missing
  // directory or register and a fatal error with the error status.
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

  announceDestinationContents();
  platform::writeLine(catalogue(msgStartPrompt));
  const uint8_t key = platform::readKeyByte();
  if (key == conkit::charEsc) {
    common::endStatus = common::endNotDone;
    endProgram();
  }
  // An extended key is taken whole: its second byte would otherwise end the
  // closing key wait before the user has read the outcome.
  if (key == 0) platform::readKeyByte();

  checkSourceRegister();
  transferSavings();
  writeTransferSummary();
  writeFinalMessage();
  common::endStatus = notCopied.empty() ? common::endDone : common::endNotDone;
  endProgram();
}

}  // namespace consolidator
