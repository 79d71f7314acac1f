// The first run's marking of the watched directories: every file directly
// inside them (anywhere in a tree) loses its archive attribute, so that
// whatever the installation writes or changes afterwards carries it again.
// Also the activity indicator.
#include "tracker/marking.h"

#include <algorithm>
#include <source_location>

#include "common/colours.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/dos/tree_search.h"
#include "platform/dos_errors.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "tracker/messages.h"
#include "tracker/state.h"

namespace tracker {

Text255 entryPath(const Text255& directory, std::string_view name) {
  if (!directory.empty() && directory.atPosition(directory.length()) == '\\') return directory + name;
  return directory + "\\" + name;
}

std::size_t longestTreeLine(const Text255& directory) {
  return Text255::capacity - std::min<std::size_t>(directory.length() + 1, Text255::capacity);
}

void markDirectories() {
  spinnerIndex = 1;
  if (secondRun()) return;

  markedListings.assign(static_cast<std::size_t>(std::max(common::config.dirCount, 0)), MarkedListing());
  for (int k = 0; k < common::config.dirCount; ++k) {
    markDirectory(common::config.dirLists[k], markedListings[static_cast<std::size_t>(k)]);
    // The word goes over the indicator's last frame, which would leave the
    // line looking as if the work went on.
    platform::writeLine("OK.");
    if (uint16_t pending = platform::ioStatus(); pending != 0)
      platform::runError(pending, platform::placeOf(std::source_location::current()));
  }
}

void markDirectory(const common::DirList& watched, MarkedListing& listing) {
  const Text255& directory = watched.directory;
  platform::writeText(common::catalogueText(msgMarkingLabel) + " " + directory + "....  ");

  // The indicator steps once for each entry, and once for a directory that
  // gives none, as a walk of find-first and find-next calls steps it.
  bool anyEntry = false;
  if (watched.tree) {
    // Every folder of the tree as its list will hold it; the savings
    // directory, which takes the lists, is no part of it.
    uint32_t leftOut = 0;
    platform::clearArchiveBitsInTree(
        directory, longestTreeLine(directory),
        [&](std::string_view path, uint8_t attribute) {
          if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
          clearArchiveBit(directory, path, attribute);
          advanceSpinner();
          anyEntry = true;
        },
        leftOut, common::config.saveDir);
  } else {
    // The platform reads the folder's names once, then clears the archive
    // bits file by file in the order of their inodes, on several threads for
    // a large folder, and hands the entries on in search order. The names
    // the list wants are kept on the way, with the folder's state from
    // before the reading.
    const platform::FolderState folder = platform::folderStateOf(entryPath(directory, ""));
    uint16_t result = platform::clearArchiveBits(entryPath(directory, "*.*"), platform::attrAnyEntry,
                                                 [&](std::string_view name, uint8_t attribute) {
                                                   clearArchiveBit(directory, name, attribute);
                                                   keepListedName(listing, name, attribute);
                                                   advanceSpinner();
                                                   anyEntry = true;
                                                 });
    if (result == 0 || result == platform::errNoMoreFiles) listing.folder = folder;
  }
  if (!anyEntry) advanceSpinner();
}

void clearArchiveBit(const Text255& directory, std::string_view name, uint8_t attribute) {
  if (name == "." || name == "..") return;
  if (attribute == platform::attrDirectory) return;  // a plain directory: its files are not its own

  // The search has just read the entry's attributes, and nothing but this
  // walk changes the folder now: its byte stands for a second read, and a
  // file whose archive bit is clear already would only get its own bits back.
  // The search has cleared the bit wherever it could; what still shows it
  // (a write that failed, a drive that takes no writes) is tried once more
  // here, with the questions a drive not ready or write-protected puts to the
  // user. A failure of a single entry is passed over: the walk goes on.
  if (!(attribute & platform::attrArchive)) return;
  platform::setFileAttributes(entryPath(directory, name), static_cast<uint8_t>(attribute & ~platform::attrArchive));
}

void keepListedName(MarkedListing& listing, std::string_view name, uint8_t attribute) {
  // As a search with the archive mask keeps them: hidden, system and
  // directory entries ("." and ".." among them) stay out.
  constexpr uint8_t leftOut = platform::attrHidden | platform::attrSystem | platform::attrDirectory;
  if (attribute & leftOut) return;
  constexpr std::size_t blockSize = std::size_t{1} << 20;
  if (listing.names.empty() || listing.names.back().size() + name.size() + 1 > listing.names.back().capacity()) {
    listing.names.emplace_back();
    listing.names.back().reserve(std::max(blockSize, name.size() + 1));
  }
  listing.names.back() += name;
  listing.names.back() += '\0';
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
