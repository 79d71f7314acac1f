// The configuration files put back by a removal. Every file is planned
// first (read, put back in memory, checked that it can be written), so that
// a file that cannot be put back stops the removal before any other is
// touched; then each is written beside itself, its record goes to A: and the
// file is put in its place in one step. Put back again, a file already put
// back comes out as it is: a removal killed at any point finishes at the
// next start.
#include "remover/config_put_back.h"

#include <string>
#include <string_view>

#include "common/colours.h"
#include "common/config_entries.h"
#include "common/config_file.h"
#include "common/copy_scratch.h"
#include "common/entry_exists.h"
#include "common/exit_report.h"
#include "common/file_replace.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "platform/console/console.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/text_file.h"
#include "platform/io_status.h"
#include "platform/wine_server.h"
#include "remover/config_restore.h"
#include "remover/key_answers.h"
#include "remover/removal.h"
#include "remover/state.h"

namespace remover {

namespace {

using common::config;

bool italian() { return common::isItalian(config.language); }

/// A file planned: what it becomes, and the attributes it keeps.
struct Planned {
  PutBackFile file;
  std::string now;
  PutBack result;
  uint8_t attribute = 0;
};

/// How the screen and the record name a step.
const char* labelOf(PutBackStep step) {
  switch (step) {
    case PutBackStep::takenOut: return italian() ? "tolto:" : "taken out:";
    case PutBackStep::oldTextBack: return italian() ? "di nuovo com'era:" : "old text back:";
    case PutBackStep::putBackIn: return italian() ? "rimesso:" : "put back in:";
    case PutBackStep::sectionTakenOut: return italian() ? "sezione tolta:" : "section taken out:";
    case PutBackStep::leftAsItIs:
      return italian() ? "lasciato com'\x8a, cambiato da allora:"  // è
                       : "left as it is, changed since:";
  }
  return "";
}

/// An entry as the screen and the record name it: its section, then its line
/// (a header's line alone).
std::string entryText(const PutBackNote& note) {
  if (note.step == PutBackStep::sectionTakenOut || note.line.starts_with('[')) return note.line;
  return "[" + note.section + "] " + note.line;
}

/// The record of one file's put-back, CR LF lines.
std::string recordText(const Planned& planned) {
  std::string text = (italian() ? "Ripulo18: ripristinato " : "Ripulo18: put back ") + planned.file.path.str() +
                     (italian() ? " da " : " from ") + fileNameOf(planned.file.oldCopy).str() +
                     (italian() ? " e " : " and ") + fileNameOf(planned.file.markedCopy).str() + "\r\n";
  if (planned.result.notes.empty()) text += italian() ? "Nulla da cambiare.\r\n" : "Nothing to change.\r\n";
  for (const PutBackNote& note : planned.result.notes)
    text += std::string(labelOf(note.step)) + " " + entryText(note) + "\r\n";
  return text;
}

/// Writes the bytes under the scratch name with the attributes; 0 or the DOS
/// code of the step that failed (the scratch file is gone then).
uint16_t writeScratch(const Text255& scratch, std::string_view bytes, uint8_t attribute) {
  common::eraseScratch(scratch);
  platform::QuietIo quiet;
  platform::TextFile file;
  platform::createText(file, scratch);
  uint16_t status = platform::ioStatus();
  if (status == 0) {
    platform::writeFileText(file, bytes);
    platform::closeText(file);
    status = platform::ioStatus();
  }
  if (status == 0) status = platform::setFileAttributes(scratch, attribute);
  if (status != 0) common::eraseScratch(scratch);
  return status;
}

/// Puts the scratch file in the place of `path` in one step; 0 or its code.
uint16_t putInPlace(const Text255& scratch, const Text255& path) {
  platform::QuietIo quiet;
  platform::replaceFile(scratch, path);
  const uint16_t status = platform::ioStatus();
  if (status != 0) common::eraseScratch(scratch);
  return status;
}

/// The reason a file is not put back; the removal stops.
bool stopFor(const Text255& path, uint16_t status) {
  platform::setForeground(common::colourLightRed);
  if (status != 0) common::showErrorText(status);
  platform::writeLine((italian() ? "Non ripristinato: " : "Not put back: ") + path);
  platform::writeLine(italian() ? "La rimozione si ferma: nulla \x8a spostato."  // è
                                : "The removal stops: nothing is moved.");
  platform::setForeground(common::colourYellow);
  return false;
}

/// A running Wine server keeps the registry in memory and writes it over
/// its files: a registry file put back now would be undone.
bool refuseWhileWineRuns(const Text255& path) {
  platform::setForeground(common::colourLightRed);
  // Lines that fit the list window.
  platform::writeLine(italian() ? "Wine \x8a in funzione per questo prefisso:"  // è
                                : "A Wine server runs for this prefix:");
  platform::writeLine(italian() ? "il registro non si ripristina ora. Chiudere i"
                                : "its registry cannot be put back now. End the");
  platform::writeLine(italian() ? "programmi Wine (wineserver -k), poi rimuovere."
                                : "Wine programs (wineserver -k), then remove again.");
  return stopFor(path, 0);
}

bool plan(const PutBackFile& file, Planned& planned) {
  planned.file = file;
  if (uint16_t status = platform::getFileAttributes(file.path, planned.attribute)) return stopFor(file.path, status);
  if (planned.attribute & platform::attrReadOnly) {
    platform::setForeground(common::colourLightRed);
    platform::writeLine(italian() ? "File di sola lettura." : "The file is read-only.");
    return stopFor(file.path, 0);
  }
  const common::ConfigKind kind = common::configKindOf(file.path.view());
  const common::ConfigText old = common::readConfigText(common::readFileBytes(file.oldCopy), kind);
  const std::string installed = unmarkedText(common::readFileBytes(file.markedCopy), old, kind);
  planned.now = common::readFileBytes(file.path);
  planned.result = putBackText(old, common::readConfigText(installed, kind), common::readConfigText(planned.now, kind), kind);
  return true;
}

/// Writes one planned file: beside it, then its record, then in its place.
bool putBack(const Planned& planned) {
  const Text255& path = planned.file.path;
  const Text255 scratch = common::scratchOf(path);
  const bool changes = planned.result.bytes != planned.now;
  // The platform gives a written file its archive bit; hidden and system stay.
  const uint8_t kept = planned.attribute & (platform::attrHidden | platform::attrSystem);
  if (changes) {
    if (uint16_t status = writeScratch(scratch, planned.result.bytes, kept | platform::attrArchive))
      return stopFor(path, status);
  } else {
    // A scratch file a kill left, when the file was put back after all.
    common::eraseScratch(scratch);
  }
  const Text255 record = putBackRecordOf(planned.file.oldCopy);
  if (!common::entryExists(record)) {
    const Text255 recordScratch = common::scratchOf(record);
    uint16_t status = writeScratch(recordScratch, recordText(planned), platform::attrArchive);
    if (status == 0) status = putInPlace(recordScratch, record);
    if (status != 0) {
      if (changes) common::eraseScratch(scratch);
      return stopFor(path, status);
    }
  }
  if (changes)
    if (uint16_t status = putInPlace(scratch, path)) return stopFor(path, status);
  return true;
}

}  // namespace

std::vector<PutBackFile> filesToPutBack() {
  std::vector<PutBackFile> files;
  common::readSection(common::sectionPutBack);
  if (!config.putBack) return files;
  bool winDirKnown = false;
  for (int i = 0; i < config.iniCount && !winDirKnown; ++i) {
    if (common::isWholePathEntry(config.iniNames[i])) continue;
    common::readSection(common::sectionWinDir);
    // Without [WinDir] (reported) no .ini file is known.
    if (common::stopRequested) {
      common::stopRequested = false;
      config.winDir = "";
    }
    winDirKnown = true;
  }
  const int first = installNumber;
  for (int i = 0; i < config.iniCount; ++i) {
    const Text255& name = config.iniNames[i];
    if (!common::isWholePathEntry(name) && config.winDir.empty()) continue;
    PutBackFile file;
    file.path = common::configFilePath(config.winDir, name);
    file.oldCopy = common::savingsPath(config.saveDir, common::savingsBaseOf(name), first);
    file.markedCopy = common::savingsPath(config.saveDir, common::savingsBaseOf(name), common::lastNumberOf(first));
    if (common::entryExists(file.oldCopy) && common::entryExists(file.markedCopy) &&
        common::entryExists(file.path, platform::attrHidden | platform::attrSystem))
      files.push_back(file);
  }
  return files;
}

Text255 putBackRecordOf(const Text255& oldCopy) { return "a:\\" + fileNameOf(oldCopy) + ".TXT"; }

void announcePutBack() {
  const std::vector<PutBackFile> files = filesToPutBack();
  if (files.empty()) return;
  platform::writeLine(italian() ? "Prima si ripristinano i file di configurazione:"
                                : "First the configuration files are put back:");
  for (const PutBackFile& file : files) platform::writeLine(file.path);
}

bool putBackConfiguration() {
  const std::vector<PutBackFile> files = filesToPutBack();
  if (files.empty()) return true;
  for (const PutBackFile& file : files)
    if (common::configKindOf(file.path.view()) == common::ConfigKind::registryFile && platform::wineServerRuns())
      return refuseWhileWineRuns(file.path);
  std::vector<Planned> planned(files.size());
  for (std::size_t k = 0; k < files.size(); ++k)
    if (!plan(files[k], planned[k])) return false;
  bool named = false;
  for (const Planned& file : planned) {
    if (!putBack(file)) return false;
    platform::writeLine((italian() ? "Ripristinato: " : "Put back: ") + file.file.path);
    // The label on a line of its own: the list window is narrow.
    bool labelled = false;
    for (const PutBackNote& note : file.result.notes) {
      if (note.step != PutBackStep::leftAsItIs) continue;
      if (!labelled) platform::writeLine(labelOf(note.step));
      platform::writeLine(entryText(note));
      labelled = named = true;
    }
  }
  if (named) {
    platform::writeLine(italian() ? "Un tasto per continuare." : "Press a key to go on.");
    readAnswerKey();
  }
  return true;
}

}  // namespace remover
