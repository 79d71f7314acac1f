// File copy and move on DOS handles: the copy's steps in their order, from
// the open of its source to its name, on the two slots of copy_slots.h, and
// the three programs' forms of it. A copy is written without a name or under
// its scratch name and named at the end (file_copy.h); the remover's moves
// are gathered in batches that one flush serves.
#include "common/file_copy.h"

#include <cstdint>
#include <string_view>

#include "common/copy_naming.h"
#include "common/copy_reports.h"
#include "common/copy_scratch.h"
#include "common/copy_slots.h"
#include "common/message_catalogue.h"
#include "common/move_batch.h"
#include "conkit/framed_window.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/dos/file_handles.h"
#include "platform/io_status.h"

namespace common {

uint16_t copyStatus = 0;

namespace {

constexpr int progressWidth = 30;
// What dosCreateUnnamed gives where the host makes no file without a name.
constexpr uint16_t errNoUnnamedFile = platform::errInvalidFunction;

void showProgress(uint32_t copied, uint32_t size, const CopyForm& form) {
  platform::moveCursor(form.x0, form.barRow);
  // The truncated share of the size the source had at its open, in whole
  // numbers, so that a copy that is complete shows 100 exactly; a file that
  // grew since shows a figure past 100, which the bar's own range check
  // leaves empty.
  const uint64_t percent = size == 0 ? 101 : uint64_t{copied} * 100 / size;
  conkit::drawProgressBar(static_cast<int32_t>(percent > 1000 ? 1000 : percent), progressWidth);
}

void reportSuccess(const Text255& source, bool move, const CopyForm& form) {
  if (!form.reportSuccess) return;
  platform::writeText("File ");
  platform::writeText(source);
  if (move)
    platform::writeLine(form.italian ? " spostato con successo." : " successfully moved.");
  else
    platform::writeLine(form.italian ? " copiato con successo." : " successfully copied.");
}

/// The end of a copy whose destination is there already (slot 2 open on
/// it): the same content is a copy done, other content is never touched.
uint16_t meetExistingDestination(const OneCopy& copy, const CopyForm& form) {
  const bool same = sameContent(form);
  closeKeeping(2, copyStatus, form);
  if (!same) {
    reportDestinationExists(copy.destination, form.italian);
    copyStatus = copyDestinationExists;
    return copyStatus;
  }
  reportAlreadyThere(copy.destination, form.italian);
  if (form.gathered) {
    addToBatch({copy.source.str(), copy.destination.str(), MoveStage::named, copy.readOnly, copy.attribute,
                form.makesFolders});
    copyStatus = copyDone;
    return copyStatus;
  }
  // Its name may not be on the disk yet, if the run that made it was stopped.
  return endMove(copy);
}

/// Makes the folders of the destination's path that are missing, from the
/// top down: 0, or the code of a folder that could not be made. One that is
/// there already refuses with 5, like a file in its place, which the open of
/// the destination then finds.
uint16_t makeFoldersOf(const Text255& destination) {
  std::string_view path = destination.view();
  const std::size_t root = path.find_first_of("\\/");
  if (root == std::string_view::npos) return 0;
  for (std::size_t end = path.find_first_of("\\/", root + 1); end != std::string_view::npos;
       end = path.find_first_of("\\/", end + 1)) {
    const uint16_t error = platform::dosMakeDirectory(path.substr(0, end));
    if (error != 0 && error != platform::errAccessDenied) return error;
  }
  return 0;
}

/// Makes the scratch copy of the destination in slot 2 where the destination
/// names nothing (`destinationTaken` otherwise), erasing one that a copy cut
/// short left; 0 or the code of the create. While the batch holds moves, a
/// scratch name in use is left alone (80): it may be one of theirs, reached
/// by another spelling of its path.
uint16_t createScratch(const Text255& destination, uint8_t attribute, bool& destinationTaken) {
  const Text255 scratch = scratchOf(destination);
  const uint16_t error = platform::dosCreateNewBeside(destination, nameOfPath(scratch.view()), attribute,
                                                      slotHandle[2], destinationTaken);
  uint8_t found = 0;
  if (destinationTaken || error != platform::errFileExists || platform::getFileAttributes(scratch, found) != 0 ||
      (found & platform::attrDirectory))
    return error;
  if (!moveBatchEmpty()) return platform::errFileExists;
  eraseScratch(scratch);
  return platform::dosCreateNew(scratch, attribute, slotHandle[2]);
}

/// How the open of the source went.
enum class SourceOpen {
  opened,    ///< slot 1 holds it
  notFound,  ///< the not-found line is written; copyStatus is as it was: no step ran
  failed,    ///< copyStatus says why, after its report
};

/// Opens the copy's source in slot 1 and notes what the copy needs of it:
/// its size for the bar, its read-only bit for a move. Only a regular file
/// is a source: an entry swapped for a pipe since it was listed is refused
/// (5) without a wait for a writer.
SourceOpen openSource(OneCopy& copy, const CopyForm& form) {
  platform::RegularFile found;
  const uint16_t error = platform::dosOpenRegular(copy.source, form.sourceMode, slotHandle[1], found);
  if (error != 0) {
    if (form.sourceSearched && (error == platform::errFileNotFound || error == platform::errPathNotFound)) {
      reportNotFound(copy.source, form.italian);
      return SourceOpen::notFound;
    }
    copyStatus = error;
    if (form.headerFirst) writeHeader(copy.source, copy.move, form.italian);
    if (form.reportFailures) reportOpenFailure(copy.source, copyStatus, form.italian);
    return SourceOpen::failed;
  }
  copy.size = found.size;
  // A moved file stays read-only at its new place; only a read-only one
  // needs its other bits, which its erase keeps.
  copy.attribute = 0;
  copy.readOnly = copy.move && found.readOnly && platform::getHandleAttributes(slotHandle[1], copy.attribute) == 0;
  return SourceOpen::opened;
}

/// How the making of the destination went (the source open in slot 1).
enum class DestinationMade {
  created,       ///< slot 2 holds the new copy; the remover's header is written
  existing,      ///< slot 2 holds the file there already, open for reading
  scratchTaken,  ///< the scratch name is in use while the batch holds moves
  failed,        ///< the source is closed; copyStatus says why, after its report
};

/// Makes the copy's destination in slot 2. A copy that is named at its end
/// is written as a file without a name where the host can make one: nothing
/// to clear after a kill, and no scratch entry to make and rename. Its
/// create is the look at the destination as well: only a name that is taken
/// (80, or 5 for a read-only file or a folder) needs another look. A
/// read-only copy, or one of the batch, has its scratch name.
DestinationMade createDestination(OneCopy& copy, const CopyForm& form) {
  // A step on the destination that meets a missing folder, where the form
  // makes folders, makes them and is tried again.
  auto makingFolders = [&](auto step) {
    uint16_t code = step();
    if (code == platform::errPathNotFound && form.makesFolders) {
      code = makeFoldersOf(copy.destination);
      if (code == 0) code = step();
    }
    return code;
  };
  copy.unnamed = false;
  uint16_t error = errNoUnnamedFile;
  if (!form.gathered && !copy.readOnly) {
    error = makingFolders([&] { return platform::dosCreateUnnamed(copy.destination, slotHandle[2]); });
    copy.unnamed = error == 0;
  }
  if (error == errNoUnnamedFile || error == platform::errFileExists || error == platform::errAccessDenied) {
    // The scratch copy's create is the look at the destination: a missing
    // one is what a copy needs; one there is opened, a file to be compared, a
    // directory failing as the create would. A missing folder and a drive
    // not ready fail the create.
    bool taken = false;
    error = makingFolders([&] {
      return createScratch(copy.destination, platform::attrArchive | (copy.readOnly ? platform::attrReadOnly : 0),
                           taken);
    });
    if (taken) {
      error = platform::dosOpen(copy.destination, platform::openForReading, slotHandle[2]);
      if (error == 0) return DestinationMade::existing;
    } else if (error == platform::errFileExists && !moveBatchEmpty()) {
      return DestinationMade::scratchTaken;
    }
  }
  if (form.headerFirst) writeHeader(copy.source, copy.move, form.italian);
  copyStatus = error == 0 ? copyDone : error;
  // The remover and the consolidator say nothing about a drive that is not ready.
  if (error != 0 && (error != platform::errDriveNotReady || form.createAfterNotReady) && form.reportFailures)
    reportOpenFailure(copy.destination, copyStatus, form.italian);
  if (copyStatus != copyDone) {
    closeKeeping(1, copyStatus, form);
    return DestinationMade::failed;
  }
  return DestinationMade::created;
}

/// Copies the open source (slot 1) into the new destination (slot 2) chunk
/// by chunk under the header, with the bar after each chunk, and closes the
/// source: 255, or the status of the read, write or close that failed, with
/// both slots closed and the copy gone.
uint16_t transfer(OneCopy& copy, CopyForm& form) {
  if (!form.headerFirst) writeHeader(copy.source, copy.move, form.italian);
  // A long path wraps the header onto a second row; a header on the
  // window's last row scrolls it. The bar goes where the header ended.
  form.barRow = platform::cursorRow();

  // A copy without a name has no scratch file: the close of its handle takes
  // it, and a file under its scratch name is none of its own.
  const Text255 scratch = copy.unnamed ? Text255() : scratchOf(copy.destination);
  copy.copied = 0;
  for (;;) {
    const uint32_t chunk = copyChunk(form);
    // A copy that stops part way is no copy: it goes, the partial copy being
    // no use to anyone (on a diskette it only takes room).
    if (copyStatus != copyDone) return dropCopy(1, scratch, copyStatus, form);
    copy.copied += chunk;
    if (chunk > 0 && form.progressBar) showProgress(copy.copied, copy.size, form);
    if (chunk < copyChunkSize) break;
  }
  if (form.endLineAfterData) platform::writeLine();

  // The copy has its source's date, as a move by the host's own tools keeps
  // it: a removal is then undone with the dates as they were. A disk that
  // cannot take the date leaves the copy whole all the same.
  platform::dosCopyFileTime(slotHandle[1], slotHandle[2]);
  closeSlot(1, form);
  // The destination is still open: it is closed too, keeping the source's status.
  if (copyStatus != copyDone) return dropCopy(2, scratch, copyStatus, form);
  return copyDone;
}

/// The end of a whole copy (its source closed, slot 2 open on it): closes
/// it and gives it its name, or leaves the name to the batch; then the
/// success line. Returns copyStatus.
uint16_t nameWholeCopy(const OneCopy& copy, const CopyForm& form) {
  if (copy.unnamed) {
    if (nameUnnamedCopy(copy, form) != copyDone) return copyStatus;
    reportSuccess(copy.source, copy.move, form);
    return copyStatus;
  }
  closeSlot(2, form);
  // A destination whose close failed (a flush refused by a full disk) is not
  // whole either; the source of a move stays.
  if (copyStatus != copyDone) return dropCopy(noSlotOpen, scratchOf(copy.destination), copyStatus, form);

  if (form.gathered) {
    addToBatch({copy.source.str(), copy.destination.str(), MoveStage::copied, copy.readOnly, copy.attribute,
                form.makesFolders},
               copy.copied);
  } else if (nameCopy(copy, form) != copyDone) {
    return copyStatus;
  }
  reportSuccess(copy.source, copy.move, form);
  copyStatus = copyDone;
  return copyStatus;
}

/// Copies one source, from the open of the source to the success line:
/// the source opened, the destination made, the bytes moved, the copy
/// named. The batch is settled first where its moves are in the way; a
/// settling may make copies again (through copyFile, on the same two
/// slots), so this copy holds no slot open while it runs. Returns
/// copyStatus; a source not found is no failure: 255, copyStatus as it was.
uint16_t copyOne(const Text255& source, const Text255& destination, bool move, CopyForm form) {
  // A gathered move waits for its name until the batch settles: a second one
  // to the same destination settles the batch first, and one whose scratch
  // name would be too long is named at once.
  if (form.gathered && (batchHolds(destination) || !scratchFits(destination))) {
    if (settleMoveBatch() != copyDone) return copyStatus;
    form.gathered = scratchFits(destination);
  }
  OneCopy copy{source, destination, move};
  for (;;) {
    const SourceOpen opened = openSource(copy, form);
    if (opened == SourceOpen::notFound) return copyDone;
    if (opened == SourceOpen::failed) return copyStatus;
    const DestinationMade made = createDestination(copy, form);
    if (made == DestinationMade::existing) return meetExistingDestination(copy, form);
    if (made == DestinationMade::failed) return copyStatus;
    if (made == DestinationMade::created) break;
    // Settled, the batch frees the name if it is one of its own; then the
    // copy starts again from the open of its source.
    closeKeeping(1, copyDone, form);
    if (settleMoveBatch() != copyDone) return copyStatus;
  }
  if (transfer(copy, form) != copyDone) return copyStatus;
  return nameWholeCopy(copy, form);
}

CopyForm removerForm(bool italian, bool report) {
  CopyForm form;
  form.italian = italian;
  form.reportFailures = report;
  form.reportSuccess = report;
  form.progressBar = true;
  form.headerFirst = true;
  form.sourceMode = platform::openForReading;
  form.blockSize = removerBufferSize;
  form.x0 = platform::cursorColumn();
  return form;
}

/// The name with its last three characters replaced by the suffix.
Text255 withSuffix(const Text255& name, const Text255& suffix) {
  return conkit::leftPart(name, static_cast<int16_t>(name.length()) - 3) + suffix;
}

}  // namespace

uint16_t copyFile(const Text255& source, const Text255& destination, bool move,
                  const Text255& language, bool report, bool makeFolders) {
  CopyForm form = removerForm(isItalian(language), report);
  form.makesFolders = makeFolders;
  form.gathered = move && joinMoveBatch(language, form.italian, report);
  return copyOne(source, destination, move, form);
}

void copyFile(const Text255& source, const Text255& destination, bool move,
              const Text255& language, uint16_t& result) {
  result = 0;
  CopyForm form;
  form.italian = isItalian(language);
  form.endLineAfterData = false;
  form.createAfterNotReady = true;
  copyOne(source, destination, move, form);
  // The tracker judges by the status left, which a source not found leaves as it was.
  if (copyStatus == copyDone) result = copyDone;
}

uint16_t copyFileGroup(const Text255& sourcePattern, const Text255& destination, bool move,
                       const Text255& language, bool report) {
  // The search reads the whole folder at its start; the names are what it found.
  std::vector<std::string> names;
  platform::findAllNames(sourcePattern, platform::attrAnyEntry, names);
  return copyFileGroup(sourcePattern, names, destination, move, language, report);
}

uint16_t copyFileGroup(const Text255& sourcePattern, const std::vector<std::string>& names,
                       const Text255& destination, bool move, const Text255& language, bool report) {
  CopyForm form;
  form.italian = isItalian(language);
  form.reportFailures = report;
  form.sourceSearched = false;
  const std::size_t length = destination.length();
  const Text255 suffix(destination.view().substr(length >= 3 ? length - 3 : 0));

  if (names.empty()) {
    reportNotFound(sourcePattern, form.italian);
    return copyDone;
  }
  for (const std::string& entry : names) {
    const Text255 name(entry);
    if (copyOne(besidePath(sourcePattern, name), besidePath(destination, withSuffix(name, suffix)), move,
                form) != copyDone)
      return copyStatus;
  }
  return copyDone;
}

}  // namespace common
