// File copy and move on DOS handles: two slots (1 source, 2 destination), one
// transfer buffer, a status left by every step. The three programs share
// the steps; what differs between their forms is gathered in CopyForm.
#include "common/file_copy.h"

#include <cstdint>
#include <string_view>

#include "common/message_catalogue.h"
#include "conkit/framed_window.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/dos/files.h"

namespace common {

uint16_t copyStatus = 0;

namespace {

constexpr uint16_t bufferSize = 16384;
// The remover's blocks: the largest whole number of KiB that one DOS read or
// write moves. A big file moved to the diskette then costs what a copy costs.
constexpr uint16_t removerBufferSize = 61440;
constexpr int progressWidth = 30;

/// What the running program's copy does differently.
struct CopyForm {
  bool italian = false;
  bool reportFailures = true;    ///< open, create, read and write reports
  bool reportSuccess = true;     ///< the closing "File ... copied" line
  bool progressBar = false;      ///< remover: a bar below the header
  bool endLineAfterData = true;  ///< the tracker leaves the cursor after the header
  bool createAfterNotReady = false;  ///< the tracker creates even after a 152
  uint16_t blockSize = bufferSize;   ///< bytes each read asks for
  int x0 = 1, y0 = 1;            ///< where the operation started (the bar goes below)
};

uint16_t slotHandle[3] = {};
uint8_t transferBuffer[removerBufferSize];
uint16_t bytesRead = 0;

void writeStatusLine(std::string_view before, uint16_t n, std::string_view after) {
  platform::writeText(before);
  platform::writeNumber(n);
  platform::writeLine(after);
}

void writeSlotLine(std::string_view before, uint16_t n, std::string_view middle, int slot,
                   std::string_view after) {
  platform::writeText(before);
  platform::writeNumber(n);
  platform::writeText(middle);
  platform::writeNumber(slot);
  platform::writeLine(after);
}

void reportNotFound(const Text255& path, bool italian) {
  platform::writeText("File ");
  platform::writeText(path);
  platform::writeLine(italian ? " non trovato." : " not found.");
}

void reportDestinationExists(const Text255& path, bool italian) {
  platform::writeText(italian ? "File di destinazione (\"" : "Destination file (\"");
  platform::writeText(path);
  platform::writeLine(italian ? "\") gi\x85 esistente."  // già
                              : "\") already exists.");
}

void reportOpenFailure(const Text255& path, const CopyForm& form) {
  if (form.italian)
    writeStatusLine("errore n. ", copyStatus, " durante l'apertura del file " + path);
  else
    writeStatusLine("Error n. ", copyStatus, " opening file " + path);
}

/// Opens an existing file for reading and writing (mode 2) into a slot.
void openExisting(const Text255& path, int slot, bool quiet, const CopyForm& form) {
  uint16_t error = platform::dosOpen(path, platform::openForReadWrite, slotHandle[slot]);
  copyStatus = error == 0 ? copyDone : error;
  if (error != 0 && !quiet && form.reportFailures) reportOpenFailure(path, form);
}

/// Creates (or truncates) the destination with only the archive attribute.
void createTarget(const Text255& path, int slot, const CopyForm& form) {
  uint16_t error = platform::dosCreate(path, platform::attrArchive, slotHandle[slot]);
  copyStatus = error == 0 ? copyDone : error;
  if (error != 0 && form.reportFailures) reportOpenFailure(path, form);
}

void readBlock(int slot, const CopyForm& form) {
  uint16_t error = platform::dosRead(slotHandle[slot], transferBuffer, form.blockSize, bytesRead);
  copyStatus = error == 0 ? copyDone : error;
  if (error == 0 || !form.reportFailures) return;
  if (form.italian)
    writeSlotLine("Errore n. ", copyStatus, " durante la lettura del file n. ", slot, ".");
  else
    writeSlotLine("Error n. ", copyStatus, " reading file n. ", slot, "");
}

/// Any failed or short write is 101, whatever the system said.
void writeBlock(int slot, const CopyForm& form) {
  uint16_t written = 0;
  uint16_t error = platform::dosWrite(slotHandle[slot], transferBuffer, bytesRead, written);
  copyStatus = error == 0 && written == bytesRead ? copyDone : platform::errDiskWrite;
  if (copyStatus == copyDone || !form.reportFailures) return;
  if (form.italian)
    writeSlotLine("Errore n. ", copyStatus, " durante la scrittura sul file ", slot, ".");
  else
    writeSlotLine("Error n. ", copyStatus, " writing file n. ", slot, "");
}

/// A failed close is reported whatever the report flag says.
void closeSlot(int slot, const CopyForm& form) {
  uint16_t error = platform::dosClose(slotHandle[slot]);
  copyStatus = error == 0 ? copyDone : error;
  if (error == 0) return;
  if (form.italian)
    writeSlotLine("errore n. ", copyStatus, " durante la chiusura del file n.", slot, "");
  else
    writeSlotLine("Error n. ", copyStatus, " closing file ", slot, "");
}

/// Closes the slots from 1 to `last` and leaves `status` as the result.
uint16_t closeKeeping(int last, uint16_t status, const CopyForm& form) {
  for (int slot = 1; slot <= last; ++slot) closeSlot(slot, form);
  copyStatus = status;
  return status;
}

void showProgress(uint32_t copied, uint32_t size, const CopyForm& form) {
  platform::moveCursor(form.x0, form.y0 + 1);
  // The figure is the truncated share of the size the directory gave; a file
  // that grew since (or was empty then) shows a figure past 100: the bar's
  // own range check leaves it empty.
  double percent = copied / (size / 100.0);
  int32_t shown = percent >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(percent);
  conkit::drawProgressBar(shown, progressWidth);
}

/// Copies one source whose directory entry gave `size`, from the open of the
/// source to the success line. Returns copyStatus.
uint16_t copyOne(const Text255& source, const Text255& destination, uint32_t size, bool move,
                 const CopyForm& form) {
  openExisting(source, 1, false, form);
  if (copyStatus != copyDone) return copyStatus;

  // One look at the destination both refuses a file that is there and makes
  // the new one: a folder, a read-only file or a protected disk fail as the
  // create would.
  uint16_t error = platform::dosCreateNew(destination, platform::attrArchive, slotHandle[2]);
  if (error == platform::errFileExists) {
    reportDestinationExists(destination, form.italian);
    return closeKeeping(1, copyDestinationExists, form);
  }
  copyStatus = error == 0 ? copyDone : error;
  // A destination drive that is not ready would only fail the create again.
  if (error == platform::errDriveNotReady) {
    if (form.createAfterNotReady) createTarget(destination, 2, form);
  } else if (error != 0 && form.reportFailures) {
    reportOpenFailure(destination, form);
  }
  if (copyStatus != copyDone) return closeKeeping(1, copyStatus, form);

  platform::writeText(form.italian ? (move ? "Spostamento file " : "Copiatura file ")
                                   : (move ? "Moving file " : "Copying file "));
  platform::writeText(source);
  platform::writeLine(":");

  uint32_t copied = 0;
  do {
    readBlock(1, form);
    if (copyStatus != copyDone) {
      // A copy that stops part way is no copy: it goes, as after a failed write.
      closeKeeping(2, copyStatus, form);
      uint16_t status = copyStatus;
      platform::deleteFile(destination);
      copyStatus = status;
      return status;
    }
    if (bytesRead > 0) {
      writeBlock(2, form);
      if (copyStatus != copyDone) {
        closeKeeping(2, copyStatus, form);
        // The partial copy is no use to anyone; on a diskette it only takes room.
        platform::deleteFile(destination);
        copyStatus = platform::errDiskWrite;
        return copyStatus;
      }
      copied += bytesRead;
      if (form.progressBar) showProgress(copied, size, form);
    }
  } while (bytesRead > 0);
  if (form.endLineAfterData) platform::writeLine();

  closeSlot(1, form);
  if (copyStatus != copyDone) {
    // The destination is still open: close it too, keeping the source's status.
    uint16_t status = copyStatus;
    closeSlot(2, form);
    copyStatus = status;
    return status;
  }
  closeSlot(2, form);
  if (copyStatus != copyDone) {
    // A destination whose close failed (a flush refused by a full disk) is not
    // whole either; the source of a move stays.
    uint16_t status = copyStatus;
    platform::deleteFile(destination);
    copyStatus = status;
    return status;
  }

  if (move) platform::deleteFile(source);
  if (form.reportSuccess) {
    platform::writeText("File ");
    platform::writeText(source);
    if (move)
      platform::writeLine(form.italian ? " spostato con successo." : " successfully moved.");
    else
      platform::writeLine(form.italian ? " copiato con successo." : " successfully copied.");
  }
  copyStatus = copyDone;
  return copyStatus;
}

/// The path of `name` in the directory part of `path` (everything up to its
/// last backslash or drive colon).
Text255 besidePath(const Text255& path, const Text255& name) {
  std::string_view text = path.view();
  std::size_t cut = text.find_last_of("\\:");
  Text255 result(cut == std::string_view::npos ? std::string_view() : text.substr(0, cut + 1));
  result += name.view();
  return result;
}

/// The name with its last three characters replaced by the suffix.
Text255 withSuffix(const Text255& name, const Text255& suffix) {
  return conkit::leftPart(name, static_cast<int16_t>(name.length()) - 3) + suffix;
}

}  // namespace

uint16_t copyFile(const Text255& source, const Text255& destination, bool move,
                  const Text255& language, bool report) {
  CopyForm form;
  form.italian = isItalian(language);
  form.reportFailures = report;
  form.reportSuccess = report;
  form.progressBar = true;
  form.blockSize = removerBufferSize;
  form.x0 = platform::cursorColumn();
  form.y0 = platform::cursorRow();

  platform::SearchRecord found;
  if (platform::findFirstFile(source, platform::attrAnyEntry, found) != 0) {
    reportNotFound(source, form.italian);
    return copyStatus;
  }
  return copyOne(source, destination, found.size, move, form);
}

void copyFile(const Text255& source, const Text255& destination, bool move,
              const Text255& language, uint16_t& result) {
  result = 0;
  CopyForm form;
  form.italian = isItalian(language);
  form.endLineAfterData = false;
  form.createAfterNotReady = true;

  platform::SearchRecord found;
  if (platform::findFirstFile(source, platform::attrAnyEntry, found) != 0) {
    reportNotFound(source, form.italian);
    return;
  }
  if (copyOne(source, destination, found.size, move, form) == copyDone) result = copyDone;
}

void copyFileGroup(const Text255& sourcePattern, const Text255& destination, bool move,
                   const Text255& language, bool report) {
  // The search reads the whole folder at its start; the names are what it found.
  std::vector<std::string> names;
  platform::findAllNames(sourcePattern, platform::attrAnyEntry, names);
  copyFileGroup(sourcePattern, names, destination, move, language, report);
}

void copyFileGroup(const Text255& sourcePattern, const std::vector<std::string>& names,
                   const Text255& destination, bool move, const Text255& language, bool report) {
  CopyForm form;
  form.italian = isItalian(language);
  form.reportFailures = report;
  const std::size_t length = destination.length();
  const Text255 suffix(destination.view().substr(length >= 3 ? length - 3 : 0));

  if (names.empty()) {
    reportNotFound(sourcePattern, form.italian);
    return;
  }
  for (const std::string& entry : names) {
    const Text255 name(entry);
    // The group form shows no progress bar: the size is not needed.
    if (copyOne(besidePath(sourcePattern, name), besidePath(destination, withSuffix(name, suffix)), 0, move,
                form) != copyDone)
      return;
  }
}

}  // namespace common
