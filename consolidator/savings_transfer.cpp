// The consolidator's real work: walking the source register, renumbering, and
// copying each installation's suffix groups with copyFileGroup.
//
// The destination register is written through a DOS handle, one write per
// line, rather than through a buffered text file: whatever cuts the transfer
// short (a full disk, a kill) then finds on the disk exactly the lines of the
// installations whose files were attempted.
#include "consolidator/savings_transfer.h"

#include <source_location>

#include "common/file_copy.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "consolidator/messages.h"
#include "consolidator/source_listing.h"
#include "consolidator/state.h"
#include "consolidator/store_paths.h"
#include "platform/console/console.h"
#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/dos/files.h"
#include "platform/program.h"

namespace consolidator {

namespace {

/// Register lines are read whole: a name of 255 characters behind its number
/// and blank is longer than 255, and a cut would lose its end.
constexpr std::size_t maxRegisterLine = 1024;

bool italian() { return common::isItalian(common::config.language); }

[[noreturn]] void fatalIoError(uint16_t code,
                               std::source_location where = std::source_location::current()) {
  platform::runError(code, platform::placeOf(where));
}

/// The register being written in destDir and its length so far.
struct DestinationRegister {
  Text255 path;
  uint16_t handle = 0;
  uint32_t length = 0;
};

void createRegister(DestinationRegister& target) {
  if (uint16_t error = platform::dosCreate(target.path, platform::attrArchive, target.handle))
    fatalIoError(error);
}

/// Cuts the register back to its complete lines after a short write: the file
/// is read up to that length again, and a write of nothing ends it there.
void cutBack(DestinationRegister& target) {
  platform::dosClose(target.handle);
  if (platform::dosOpen(target.path, platform::openForReadWrite, target.handle) != 0) return;
  char buffer[4096];
  uint32_t left = target.length;
  while (left > 0) {
    uint16_t done = 0;
    const uint16_t ask = static_cast<uint16_t>(left < sizeof buffer ? left : sizeof buffer);
    if (platform::dosRead(target.handle, buffer, ask, done) != 0 || done == 0) break;
    left -= done;
  }
  uint16_t none = 0;
  if (left == 0) platform::dosWrite(target.handle, buffer, 0, none);
  platform::dosClose(target.handle);
}

void appendRegisterLine(DestinationRegister& target, int firstNumber, const std::string& rest) {
  const std::string bytes = std::to_string(firstNumber) + " " + rest + "\r\n";
  const uint16_t size = static_cast<uint16_t>(bytes.size());
  uint16_t done = 0;
  const uint16_t error = platform::dosWrite(target.handle, bytes.data(), size, done);
  if (error != 0 || done != size) {
    if (done > 0) cutBack(target);
    fatalIoError(error != 0 ? error : platform::errDiskWrite);
  }
  target.length += size;
}

void closeRegister(DestinationRegister& target) {
  if (uint16_t error = platform::dosClose(target.handle)) fatalIoError(error);
}

/// A register line skipped, with the reason, and the line itself.
void reportSkipped(int lineNumber, const std::string& line, const char* italianReason,
                   const char* englishReason) {
  if (italian()) {
    platform::writeText("Riga ");
    platform::writeNumber(lineNumber);
    platform::writeLine(std::string(" del registro saltata: ") + italianReason);
  } else {
    platform::writeText("Register line ");
    platform::writeNumber(lineNumber);
    platform::writeLine(std::string(" skipped: ") + englishReason);
  }
  platform::writeLine("\"" + line + "\"");
}

void reportUnrenumberable(int lineNumber, const std::string& line) {
  reportSkipped(lineNumber, line, "non inizia con un numero (0-997) e uno spazio:",
                "it does not start with a number (0-997) and a blank:");
}

/// The end of a transfer that cannot go on: its reason (one line in each
/// language), what stays, and from which register line on nothing was copied.
void reportTransferStopped(const char* italianReason, const char* englishReason, int nextLine,
                           bool moreLines) {
  const bool it = italian();
  platform::writeLine(it ? italianReason : englishReason);
  platform::writeText(it ? "Quanto copiato resta in " : "What was copied stays in ");
  platform::writeText(destDir);
  if (!moreLines) {
    platform::writeLine(".");
    return;
  }
  platform::writeText(it ? "; le righe del registro dalla " : "; register lines from ");
  platform::writeNumber(nextLine);
  platform::writeLine(it ? " in poi non sono state copiate." : " on were not copied.");
}

/// The progress line of one suffix, then its group copy from the listing; a
/// group that ends in a failure marks the transfer incomplete (one without
/// files does not: most installations keep no files of some suffix). Returns
/// the group's status.
uint16_t copySuffixGroup(const SourceListing& listing, int oldNumber, int newNumber) {
  const Text255 oldSuffix = common::savingsSuffix(oldNumber);
  const Text255 newSuffix = common::savingsSuffix(newNumber);
  platform::writeText(common::catalogueText(msgSuffixLabel));
  platform::writeText(" ");
  platform::writeText(oldSuffix);
  platform::writeText(" ");
  platform::writeText(common::catalogueText(msgSuffixAsLabel));
  platform::writeLine(newSuffix);

  common::copyStatus = common::copyDone;
  common::copyFileGroup(pathIn(sourceDir, "*." + oldSuffix), namesWithSuffix(listing, oldSuffix),
                        pathIn(destDir, "*." + newSuffix), false, common::config.language, true);
  if (common::copyStatus != common::copyDone) transferIncomplete = true;
  return common::copyStatus;
}

}  // namespace

bool splitRegisterLine(std::string_view line, RegisterLine& split) {
  const std::size_t blank = line.find(' ');
  if (blank == 0 || blank == std::string_view::npos) return false;
  int number = 0;
  for (char c : line.substr(0, blank)) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
    if (number > lastFirstNumber) return false;
  }
  split.firstNumber = static_cast<int16_t>(number);
  split.rest = std::string(line.substr(blank + 1));
  return true;
}

void transferSavings() {
  platform::TextFile source;
  platform::openTextRead(source, pathIn(sourceDir, "nomeinst.dat"));
  DestinationRegister target;
  // Created in the capitals the tracker gives it; an old one of any case is replaced.
  target.path = pathIn(destDir, "NOMEINST.DAT");
  createRegister(target);
  // The source is only read, so one reading of it serves every group.
  SourceListing listing;
  readSourceListing(sourceDir, listing);

  int16_t nextNumber = 1;
  int lineNumber = 0;
  while (!platform::atEnd(source)) {
    // One byte more than a line may hold tells a line that the read has cut.
    const std::string line = platform::readLine(source, maxRegisterLine + 1);
    ++lineNumber;
    if (line.size() > maxRegisterLine) {
      reportSkipped(lineNumber, line.substr(0, 60) + "...", "troppo lunga (oltre 1024 caratteri):",
                    "too long (over 1024 characters):");
      transferIncomplete = true;
      continue;
    }
    RegisterLine split;
    if (!splitRegisterLine(line, split)) {
      reportUnrenumberable(lineNumber, line);
      transferIncomplete = true;
      continue;
    }
    if (nextNumber > lastFirstNumber) {
      reportTransferStopped("Pi\x97 di 333 installazioni: i numeri finiscono a 999.",  // Più
                            "More than 333 installations: the numbers end at 999.", lineNumber, true);
      transferIncomplete = true;
      break;
    }
    // A write that failed means a full destination: every further copy would
    // fail too, and the register would list installations without their files.
    bool destinationFull = false;
    for (int k = 0; k < 3 && !destinationFull; ++k)
      destinationFull = copySuffixGroup(listing, split.firstNumber + k, nextNumber + k) == platform::errDiskWrite;
    // The installation's files have been attempted: its line goes in, also
    // when only some of them could be copied.
    appendRegisterLine(target, nextNumber, split.rest);
    nextNumber = static_cast<int16_t>(nextNumber + 3);
    if (destinationFull) {
      reportTransferStopped("La destinazione \x8a piena: il trasferimento si ferma.",  // è
                            "The destination is full: the transfer stops.", lineNumber + 1,
                            !platform::atEnd(source));
      break;
    }
  }

  platform::closeText(source);
  closeRegister(target);
}

}  // namespace consolidator
