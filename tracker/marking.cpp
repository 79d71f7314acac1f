// The first run's marking of the watched directories: every file directly
// inside them loses its archive attribute, so that whatever the installation
// writes or changes afterwards carries it again. Also the activity indicator.
#include "tracker/marking.h"

#include <algorithm>
#include <source_location>

#include "common/colours.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/dos_errors.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "tracker/messages.h"
#include "tracker/state.h"

namespace tracker {

Text255 entryPath(const Text255& directory, std::string_view name) {
  if (!directory.empty() && directory.at(directory.length()) == '\\') return directory + name;
  return directory + "\\" + name;
}

void markDirectories() {
  spinnerIndex = 1;
  if (secondRun()) return;

  markedListings.assign(static_cast<std::size_t>(std::max(common::config.dirCount, 0)), MarkedListing());
  for (int k = 0; k < common::config.dirCount; ++k) {
    const Text255& directory = common::config.dirLists[k].directory;
    platform::writeText(common::catalogueText(msgMarkingLabel) + " " + directory + "....  ");

    // The platform reads the whole folder once at the first search, and clears
    // the archive bits as it reads them, on several threads for a large folder.
    // The names the list wants are kept on the way, with the folder's state
    // from before the reading.
    MarkedListing& listing = markedListings[static_cast<std::size_t>(k)];
    const platform::FolderState folder = platform::folderStateOf(entryPath(directory, ""));
    platform::SearchRecord entry;
    uint16_t result =
        platform::findFirstFileClearingArchive(entryPath(directory, "*.*"), platform::attrAnyEntry, entry);
    if (result == 0 || result == platform::errNoMoreFiles) listing.folder = folder;
    clearArchiveBit(directory, result, entry);
    do {
      keepListedName(listing, result, entry);
      result = platform::findNextFile(entry);
      clearArchiveBit(directory, result, entry);
      advanceSpinner();
    } while (result == 0);

    platform::writeLine();
    if (uint16_t pending = platform::ioStatus(); pending != 0)
      platform::runError(pending, platform::placeOf(std::source_location::current()));
  }
}

void clearArchiveBit(const Text255& directory, uint16_t searchResult,
                     const platform::SearchRecord& entry) {
  if (searchResult != 0) return;
  if (entry.name == "." || entry.name == "..") return;
  if (entry.attribute == platform::attrDirectory) return;  // not recursive

  // The search has just read the entry's attributes, and nothing but this
  // walk changes the folder now: its byte stands for a second read, and a
  // file whose archive bit is clear already would only get its own bits back.
  // The search has cleared the bit wherever it could; what still shows it
  // (a write that failed, a drive that takes no writes) is tried once more
  // here, with the questions a drive not ready or write-protected puts to the
  // user. A failure of a single entry is passed over: the walk goes on.
  if (!(entry.attribute & platform::attrArchive)) return;
  platform::setFileAttributes(entryPath(directory, entry.name),
                              static_cast<uint8_t>(entry.attribute & ~platform::attrArchive));
}

void keepListedName(MarkedListing& listing, uint16_t searchResult, const platform::SearchRecord& entry) {
  // As a search with the archive mask keeps them: hidden, system and
  // directory entries ("." and ".." among them) stay out.
  constexpr uint8_t leftOut = platform::attrHidden | platform::attrSystem | platform::attrDirectory;
  if (searchResult != 0 || (entry.attribute & leftOut)) return;
  listing.names += entry.name;
  listing.names += '\0';
}

void advanceSpinner() {
  int column = platform::cursorColumn();
  platform::setForeground(common::colourBlack);
  platform::writeChar(spinnerChars[spinnerIndex - 1]);
  platform::setForeground(common::colourWhite);
  platform::moveCursor(column, platform::cursorRow());
  spinnerIndex = spinnerIndex % 12 + 1;
}

}  // namespace tracker
