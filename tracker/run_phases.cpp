// The tracker's main sequence. Start-up reads the configuration and the
// catalogue; then the phase loop makes one pass per run: a first run records
// the state before an installation and waits for a key while the user
// installs, and goes straight on into the second run, which records what the
// installation added and changed, enters it in the register and starts the
// remover. Which run is due is kept in [RichiestaNome] between program starts.
//
// Every end of a run passes through the exit report: with stopRequested set it
// shows the failure notice, with the marker 255 the closing notice, and after a
// savings clash or a command-line argument nothing more.
#include "tracker/run_phases.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/colours.h"
#include "common/common_messages.h"
#include "common/config_file.h"
#include "common/entry_exists.h"
#include "common/exit_report.h"
#include "common/help_viewer.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "conkit/key_code.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/text_file.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "tracker/change_collection.h"
#include "tracker/config_saving.h"
#include "tracker/install_register.h"
#include "tracker/marking.h"
#include "tracker/messages.h"
#include "tracker/pending_installation.h"
#include "tracker/run_end.h"
#include "tracker/savings_store.h"
#include "tracker/start_up.h"
#include "tracker/state.h"

namespace tracker {

namespace {

using common::config;

/// The marker with which a second run ends after the remover: the exit report
/// clears it and shows the closing notice.
constexpr uint16_t endOfSecondRun = 255;

const Text255& catalogue(int line) { return common::catalogueText(line); }

/// Whether UNINSTAL.INI holds `value` already on the line after the first
/// `header` (matched as its reader matches it), so that writing the value
/// back would give every reader the same file. False when the file cannot
/// be read.
bool configHolds(const Text255& header, const Text255& value) {
  platform::QuietIo quiet;
  platform::TextFile file;
  platform::openTextRead(file, common::configFilePath());
  bool holds = false;
  std::string line;
  while (file.fd >= 0 && !platform::atEnd(file)) {
    platform::readLineInto(file, line, std::string::npos);
    if (!common::headerMatches(Text255(line), header)) continue;
    if (!platform::atEnd(file)) {
      platform::readLineInto(file, line, std::string::npos);
      holds = line == value.view();
    }
    break;
  }
  if (file.fd >= 0) platform::closeText(file);
  return platform::ioStatus() == 0 && holds;
}

/// The next key: the second byte of an extended key stands for it.
uint8_t readPromptKey() {
  const uint8_t key = platform::readKeyByte();
  return key == 0 ? platform::readKeyByte() : key;
}

/// Waits at a prompt: F1 shows the topic and waits again, Esc stops the run,
/// any other key goes on. As an extended key counts by its second byte, a
/// plain ";" opens the help as F1 does.
void waitAtPrompt(const char* helpTopic) {
  for (;;) {
    const uint8_t key = readPromptKey();
    if (key == conkit::scanF1) {
      common::helpPopup(helpTopic);
      continue;
    }
    if (key == conkit::charEsc) common::stopByUser();
    return;
  }
}

/// The key wait at the end of a first run: F1 (and ";") are passed over and
/// show no help.
void waitAfterFirstRun() {
  while (readPromptKey() == conkit::scanF1) {
  }
}

/// The run-phase dialogue: the savings directory, the register lookup (with
/// the no-register dialogue on offer), the installation's ordinal and the
/// prompt of the run that is due. A first run asks for the installation's
/// name; it goes into TEMP.DAT once the run's numbers are settled and nothing
/// is in their way.
void runPhaseDialogue() {
  platform::writeText(catalogue(msgSaveDirLabel));
  platform::writeLine(config.saveDir);

  readInstallRegister();
  if (common::stopRequested) return;

  platform::setForeground(common::colourYellow);
  platform::writeText(catalogue(msgOrdinalLabel));
  platform::writeText(" ");
  platform::writeNumber(common::installationOrdinal(currentNumber));
  platform::writeLine();

  common::readSection(common::sectionNameAsked);

  if (!secondRun()) {
    platform::setForeground(common::colourBlack);
    platform::writeLine(catalogue(msgFirstRunPrompt));
    platform::setForeground(common::colourWhite);
    waitAtPrompt(helpFirstRun);
    if (common::stopRequested) return;
    platform::writeText(catalogue(msgAskInstallName));
    const std::optional<std::string> name = platform::readTypedLineUnlessEsc(Text255::capacity);
    if (!name) {
      // Esc while the name is typed: nothing of the run is written yet.
      common::stopByUser();
      return;
    }
    pendingName = *name;
    platform::writeLine();
  } else {
    platform::setForeground(common::colourBlack);
    platform::writeLine(catalogue(msgSecondRunPrompt));
    platform::writeLine("(" + catalogue(msgPendingNameLabel) + pendingName + ")");
    platform::setForeground(common::colourWhite);
    waitAtPrompt(helpSecondRun);
    if (common::stopRequested) return;
    // A Wine installation made while the first run waited may have its
    // server still running, with the registry not yet on the disk.
    refuseWhileWineServerRuns();
    if (common::stopRequested) return;
    common::readSection(common::sectionNameAsked);
  }
}

/// A second run that is due needs the name kept by the first: without
/// TEMP.DAT the run stops with the failure notice.
void takePendingName() {
  if (!common::entryExists(pendingFilePath())) {
    common::stopRequested = true;
    platform::writeText(catalogue(msgTempMissing));
    platform::writeLine(": ");
    platform::writeLine(config.saveDir);
    platform::writeLine();
    endRun();
  }
  readPendingInstallation();
}

/// Why a savings directory cannot be made: the DOS error's text, or for a
/// directory too long for its savings files, that reason in plain words.
void explainSaveDirRefused(const Text255& saveDir, uint16_t status) {
  if (savingsNamesFit(saveDir)) {
    common::showErrorText(status);
    return;
  }
  platform::writeLine(common::isItalian(config.language)
                          ? "Il nome \x8a troppo lungo per i nomi dei file di salvataggio."  // è
                          : "The name is too long for the names of its savings files.");
}

/// The numbers at the end of a pass. A second run moves on to first number
/// + 2; when it found changes it goes back to the first number, takes the name
/// from TEMP.DAT once more and enters the installation in the register, and
/// returns true (TEMP.DAT is deleted once the run is no longer due). A second
/// run without changes records nothing and keeps TEMP.DAT.
bool closePass() {
  if (!secondRun()) return false;
  currentNumber = static_cast<int16_t>(currentNumber + 1);
  numberText = conkit::decimalText(currentNumber);
  if (!changesFound) return false;
  currentNumber = static_cast<int16_t>(currentNumber - 2);
  numberText = conkit::decimalText(currentNumber);
  readPendingInstallation();
  // A register that cannot take the line ends the run here, TEMP.DAT and
  // "chiesto" still in place.
  appendInstallRegister();
  return true;
}

/// Ends a run that cannot go on with its installation (a second run that
/// cannot record it, a run whose savings files are in its way): the first run
/// is due again, and every savings file in its way is named. The exit report
/// adds the failure notice when stopRequested is set.
[[noreturn]] void endWithFirstRunDue() {
  common::writeSectionValue(common::sectionNameAsked, common::nameNotAskedValue);
  showSavingsInTheWay(nextFirstNumber());
  endRun();
}

/// The compiled-in lines of a second run whose kept number the register
/// holds already, and the register line that holds it.
void reportNumberHeld(std::string_view italian, std::string_view english, const Text255& holderLine) {
  const bool isItalian = common::isItalian(config.language);
  platform::setForeground(common::colourYellow);
  platform::writeLine(isItalian ? italian : english);
  platform::writeLine(holderLine);
  platform::setForeground(common::colourWhite);
}

/// A second run whose first number TEMP.DAT kept, when a register line holds
/// that number already. With the pending name it is this installation,
/// recorded by a second run that ended before it could close: the run closes
/// now as that one would have, without listing or comparing again (its lists
/// are gone, and its results would be in the way). With another name, two
/// installations would share one set of savings files: the pending one is
/// given up, and nothing of the other is touched.
void closeIfNumberHeld() {
  if (!secondRun() || pendingFirstNumber == 0) return;
  Text255 holderLine;
  switch (holderOfNumber(pendingFirstNumber, holderLine)) {
    case NumberHolder::nobody:
      return;
    case NumberHolder::pendingInstallation:
      reportNumberHeld("L'installazione \x8a gi\x85 nel registro:",  // è già
                       "The installation is in the register already:", holderLine);
      common::writeSectionValue(common::sectionNameAsked, common::nameNotAskedValue);
      deletePendingInstallation();
      startRemover();
    case NumberHolder::anotherInstallation:
      reportNumberHeld("Il numero dell'installazione in corso \x8a gi\x85 nel registro, per un'altra:",  // è già
                       "The number of the pending installation is in the register already, for another:",
                       holderLine);
      platform::writeLine(common::isItalian(config.language) ? "L'installazione in corso non viene registrata."
                                                             : "The pending installation is not recorded.");
      common::stopRequested = true;
      endWithFirstRunDue();
  }
}

/// Before anything of the installation is written (the marking's archive
/// bits, TEMP.DAT, the savings files): every savings file this run would
/// write that exists already is named in one clash warning, and the run ends
/// as after any clash, with the first run due and nothing written. A first
/// run looks for those of the second run too: found only then, after the
/// installation, they would cost the installation's record.
void stopIfSavingsInTheWay() {
  std::vector<Text255> paths;
  if (secondRun()) {
    paths = listsThisRunWrites();
    for (Text255& path : copiesThisRunWrites()) paths.push_back(std::move(path));
  } else {
    paths = savingsOfInstallation(currentNumber);
  }
  if (warnIfSavingsExist(paths)) endWithFirstRunDue();
}

void showFirstRunNotice() {
  platform::writeLine();
  for (int line = msgFirstRunNotice1; line <= msgFirstRunNotice6; ++line)
    platform::writeLine(catalogue(line));
  platform::pauseMs(3000);
  platform::writeLine(catalogue(msgPressKeyAfterFirst));
  waitAfterFirstRun();
}

/// One pass of the phase loop; returns only after a first run, whose key has
/// been pressed, so that the second run follows in the same process.
void runPass() {
  offerNoRegisterDialogue = true;
  common::readSection(common::sectionNameAsked);
  if (secondRun()) takePendingName();

  runPhaseDialogue();
  endRunIfStopped();

  offerNoRegisterDialogue = false;
  do {
    readInstallRegister();
    endRunIfStopped();
  } while (saveDirChanged);

  closeIfNumberHeld();

  ensureSaveDir();
  formatSuffix();
  stopIfSavingsInTheWay();
  if (!secondRun()) writePendingInstallation(currentNumber);
  markDirectories();
  collectChanges();
  // Only a second run compares: a comparison that found an input missing has
  // lost the installation's state from before (an interrupted earlier second
  // run deleted it). Left due, that run would stop the same way at every
  // start; it is given up instead, like a run that met a savings clash.
  if (common::stopRequested) endWithFirstRunDue();
  saveConfigFiles();
  if (common::stopRequested) endWithFirstRunDue();

  const bool recorded = closePass();

  const bool firstRunDone = !secondRun() && !common::savingsClash;
  common::writeSectionValue(common::sectionNameAsked,
                            firstRunDone ? common::nameAskedValue : common::nameNotAskedValue);
  // The pending name goes last: up to here a kill leaves it for the second
  // run that is still due, and from here on that run is no longer due.
  if (recorded) deletePendingInstallation();

  // The clash warning stays on screen: no notice, no key wait. Below it, every
  // savings file that the next run would find in its way, named at once.
  if (common::savingsClash) {
    showSavingsInTheWay(nextFirstNumber());
    endRun();
  }

  if (secondRun()) startRemover();
  showFirstRunNotice();
}

}  // namespace

void runTracker() {
  startUp();
  for (;;) runPass();
}

void ensureSaveDir() {
  Text255& saveDir = config.saveDir;
  if (saveDir.empty()) {
    platform::setForeground(common::colourWhite);
    saveDir = askSaveDir();
  }
  // A directory too long for its savings file names would have them cut into
  // other names: it is refused as one that cannot be made, and another asked for.
  auto usable = [&] {
    return savingsNamesFit(saveDir) && common::entryExists(saveDir, platform::attrDirectory);
  };
  if (usable()) {
    // The file that holds the directory already is left as it is: its
    // rewrite would be two flushes to the disk at every start for nothing.
    if (!configHolds(common::sectionSaveDir, saveDir)) common::writeSectionValue(common::sectionSaveDir, saveDir);
    return;
  }

  // The first announcement has no " ..." after the name; the later ones do.
  auto announceCreation = [&](std::string_view afterName) {
    platform::setForeground(common::colourGreen);
    platform::writeText(catalogue(msgCreatingSaveDir));
    platform::writeLine("\"" + saveDir + afterName);
    platform::setForeground(common::colourWhite);
  };
  announceCreation("\"");

  auto tryToCreate = [&]() -> uint16_t {
    if (!savingsNamesFit(saveDir)) return platform::errPathNotFound;
    platform::QuietIo quiet;
    platform::makeDirectory(saveDir);
    return platform::ioStatus();
  };
  uint16_t status = tryToCreate();
  while (status != 0) {
    platform::setForeground(common::colourRed);
    platform::writeLine(catalogue(msgSaveDirNotCreated));
    platform::writeLine("\"" + saveDir + "\" ...");
    explainSaveDirRefused(saveDir, status);
    platform::setForeground(common::colourWhite);
    saveDir = askSaveDir();
    if (usable()) break;
    announceCreation("\" ...");
    status = tryToCreate();
  }
  common::writeSectionValue(common::sectionSaveDir, saveDir);
}

Text255 askSaveDir() {
  platform::writeText(catalogue(common::msgAskSaveDir));
  const std::optional<std::string> typed = platform::readTypedLineUnlessEsc(Text255::capacity);
  if (!typed) {
    common::stopByUser();
    endRun();
  }
  return Text255(*typed);
}

void startRemover() {
  const Text255 interpreter = platform::envValue("COMSPEC");
  const Text255 remover = common::programDir + "\\Ripulo18";
  const Text255 commandTail = "/C " + remover;
  platform::writeLine("Running " + interpreter + "   " + remover);
  const uint16_t error = platform::runProgram(interpreter, commandTail);
  // The installation is recorded (or was already); the remover's own status
  // is its business.
  common::endStatus = error == 0 ? common::endDone : common::endError;
  if (error != 0) {
    // No interpreter (COMSPEC empty or wrong) or no remover: the platform
    // gives the same DOS error for both, so the line names the whole command.
    // The run closes as after the remover.
    const bool italian = common::isItalian(config.language);
    platform::writeText(italian ? "Errore n. " : "Error n. ");
    platform::writeNumber(error);
    platform::writeLine((italian ? " durante l'avvio di " : " starting ") + interpreter + " " +
                        commandTail);
  }
  platform::haltProgram(endOfSecondRun);
}

}  // namespace tracker
