// The consolidator's real work: walking the source register, renumbering, and
// copying each installation's suffix groups, file by file, into destDir.
#include "consolidator/savings_transfer.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "common/copy_scratch.h"
#include "common/file_copy.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "conkit/text_format.h"
#include "consolidator/destination_register.h"
#include "consolidator/messages.h"
#include "consolidator/savings_listing.h"
#include "consolidator/state.h"
#include "consolidator/store_paths.h"
#include "consolidator/transfer_summary.h"
#include "platform/console/console.h"
#include "platform/cp437.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/text_file.h"
#include "platform/dos_errors.h"
#include "platform/io_status.h"

namespace consolidator {

namespace {

/// Register lines are read whole: a name of 255 characters behind its number
/// and blank is longer than 255, and a cut would lose its end.
constexpr std::size_t maxRegisterLine = 1024;

bool italian() { return common::isItalian(common::config.language); }

/// The names in destDir, in upper case: what was there before the transfer
/// and what it has copied since.
using DestinationNames = std::unordered_set<std::string>;

void readDestinationNames(DestinationNames& names) {
  std::vector<std::string> found;
  platform::findAllNames(pathIn(destDir, "*.*"), platform::attrAnyEntry, found);
  for (const std::string& name : found) names.insert(platform::upperAsciiText(name));
}

/// One installation's copy: the destination files it made, and what stopped it.
struct InstallationCopy {
  std::vector<std::string> made;  ///< names in destDir that were not there before
  uint16_t status = common::copyDone;
  std::string failedFile;         ///< the source name whose copy failed
  std::string failedDestination;  ///< and its destination name
};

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

std::string registerLineLabel(int lineNumber) {
  return (italian() ? "Riga " : "Register line ") + std::to_string(lineNumber) + (italian() ? " del registro" : "");
}

std::string linesFromLabel(int lineNumber) {
  return (italian() ? "Righe del registro dalla " : "Register lines from ") + std::to_string(lineNumber) +
         (italian() ? " in poi" : " on");
}

/// The end of a transfer that cannot go on: its reason (one line in each
/// language), what stays, and from which register line on nothing was copied.
void reportTransferStopped(const char* italianReason, const char* englishReason, int firstLineLeft) {
  const bool it = italian();
  platform::writeLine(it ? italianReason : englishReason);
  platform::writeText(it ? "Quanto copiato resta in " : "What was copied stays in ");
  platform::writeText(destDir);
  platform::writeText(it ? "; le righe del registro dalla " : "; register lines from ");
  platform::writeNumber(firstLineLeft);
  platform::writeLine(it ? " in poi non sono state copiate." : " on were not copied.");
}

/// The progress line of one suffix.
void writeSuffixLine(const Text255& oldSuffix, const Text255& newSuffix) {
  platform::writeText(common::catalogueText(msgSuffixLabel));
  platform::writeText(" ");
  platform::writeText(oldSuffix);
  platform::writeText(" ");
  platform::writeText(common::catalogueText(msgSuffixAsLabel));
  platform::writeLine(newSuffix);
}

/// Copies the group of one old suffix under the new one, a file at a time so
/// that the one that fails is known. False, with the failure in `copy`, at the
/// first file that is not in destDir whole afterwards. A suffix without files
/// is no failure and is passed over without a word below its progress line:
/// most installations keep none of some suffix, and a "not found" for each
/// would read as a transfer gone wrong.
bool copySuffixGroup(const SavingsListing& listing, DestinationNames& present, int oldNumber, int newNumber,
                     InstallationCopy& copy) {
  const Text255 oldSuffix = common::savingsSuffix(oldNumber);
  const Text255 newSuffix = common::savingsSuffix(newNumber);
  writeSuffixLine(oldSuffix, newSuffix);
  const Text255 sourcePattern = pathIn(sourceDir, "*." + oldSuffix);
  const Text255 destPattern = pathIn(destDir, "*." + newSuffix);
  const std::vector<std::string>& names = namesWithSuffix(listing, oldSuffix);
  for (const std::string& name : names) {
    const std::string destination = name.substr(0, name.size() - 3) + std::string(newSuffix.view());
    const uint16_t status =
        common::copyFileGroup(sourcePattern, {name}, destPattern, false, common::config.language, true);
    if (status != common::copyDone) {
      copy.status = status;
      copy.failedFile = name;
      copy.failedDestination = destination;
      return false;
    }
    // A destination that was there already and counts as copied (the same
    // content) is not this transfer's to take back.
    if (present.insert(platform::upperAsciiText(destination)).second) copy.made.push_back(destination);
  }
  return true;
}

/// Takes back the copies made for an installation that was not wholly copied.
void removeCopies(const InstallationCopy& copy, DestinationNames& present) {
  platform::QuietIo quiet;
  for (const std::string& name : copy.made) {
    platform::deleteFile(pathIn(destDir, name));
    present.erase(platform::upperAsciiText(name));
  }
  platform::ioStatus();
}

std::string reasonOf(const InstallationCopy& copy) {
  if (copy.status == platform::errDiskWrite) return reasonFullDestination(copy.failedFile);
  if (copy.status == common::copyDestinationExists)
    return reasonOtherContent(std::string(pathIn(destDir, copy.failedDestination).view()));
  return reasonCopyError(copy.status, copy.failedFile);
}

}  // namespace

bool splitRegisterLine(std::string_view line, RegisterLine& split) {
  const std::size_t blank = line.find(' ');
  if (blank == 0 || blank == std::string_view::npos) return false;
  int number = 0;
  for (char c : line.substr(0, blank)) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
    if (number > common::lastFirstNumber) return false;
  }
  split.firstNumber = static_cast<int16_t>(number);
  split.rest = std::string(line.substr(blank + 1));
  return true;
}

void transferSavings() {
  platform::TextFile source;
  platform::openTextRead(source, pathIn(sourceDir, common::registerFileName));
  DestinationRegister target;
  prepareRegister(target, destDir);
  // What a transfer killed in the middle of a copy left behind.
  common::clearCopyScratch(destDir);
  // The source is only read, so one reading of it serves every group; the
  // destination's names tell a copy made now from a file that was there.
  SavingsListing listing;
  readSavingsListing(sourceDir, listing);
  DestinationNames present;
  readDestinationNames(present);

  // The messages name the limits of the numbering.
  static_assert(common::lastFirstNumber == 997 && common::lastSavingsNumber == 999 && common::maxInstallations == 333);
  int16_t nextNumber = common::firstOfFirstNumbers;
  int lineNumber = 0;
  while (!platform::atEnd(source)) {
    // One byte more than a line may hold tells a line that the read has cut.
    const std::string line = platform::readLine(source, maxRegisterLine + 1);
    ++lineNumber;
    if (line.size() > maxRegisterLine) {
      reportSkipped(lineNumber, line.substr(0, 60) + "...", "troppo lunga (oltre 1024 caratteri):",
                    "too long (over 1024 characters):");
      notCopied.push_back({registerLineLabel(lineNumber), reasonLineTooLong()});
      continue;
    }
    RegisterLine split;
    if (!splitRegisterLine(line, split)) {
      reportSkipped(lineNumber, line, "non inizia con un numero (0-997) e uno spazio:",
                    "it does not start with a number (0-997) and a blank:");
      notCopied.push_back({registerLineLabel(lineNumber) + " \"" + line + "\"", reasonNoNumber()});
      continue;
    }
    if (nextNumber > common::lastFirstNumber) {
      reportTransferStopped("Pi\x97 di 333 installazioni: i numeri finiscono a 999.",  // Più
                            "More than 333 installations: the numbers end at 999.", lineNumber);
      notCopied.push_back({linesFromLabel(lineNumber),
                           italian() ? "i numeri finiscono a 999" : "the numbers end at 999"});
      break;
    }

    InstallationCopy copy;
    bool whole = true;
    for (int k = 0; k < common::numbersPerInstallation && whole; ++k)
      whole = copySuffixGroup(listing, present, split.firstNumber + k, nextNumber + k, copy);
    if (whole) {
      appendRegisterLine(target, nextNumber, split.rest);
      ++installationsCopied;
    } else {
      removeCopies(copy, present);
      notCopied.push_back({line, reasonOf(copy)});
    }
    nextNumber = static_cast<int16_t>(common::firstNumberAfter(nextNumber));
    // A full destination fails every further copy too: the lines from this
    // one on are not copied.
    if (copy.status == platform::errDiskWrite) {
      reportTransferStopped("La destinazione \x8a piena: il trasferimento si ferma.",  // è
                            "The destination is full: the transfer stops.", lineNumber);
      if (!platform::atEnd(source))
        notCopied.push_back({linesFromLabel(lineNumber + 1),
                             italian() ? "non tentate, destinazione piena" : "not tried, the destination is full"});
      break;
    }
  }

  commitRegister(target);
  platform::closeText(source);
}

}  // namespace consolidator
