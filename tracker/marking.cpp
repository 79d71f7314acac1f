// The first run's marking of the watched directories: every file directly
// inside them loses its archive attribute, so that whatever the installation
// writes or changes afterwards carries it again. Also the activity indicator.
#include "tracker/marking.h"

#include <source_location>

#include "common/colours.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/attribute_writes.h"
#include "platform/console.h"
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

  for (int k = 0; k < common::config.dirCount; ++k) {
    const Text255& directory = common::config.dirLists[k].directory;
    platform::writeText(common::catalogueText(msgMarkingLabel) + " " + directory + "....  ");

    // The platform reads the whole folder once at the first search.
    platform::SearchRecord entry;
    uint16_t result = platform::findFirstFile(entryPath(directory, "*.*"), platform::attrAnyEntry, entry);
    clearArchiveBit(directory, result, entry);
    do {
      result = platform::findNextFile(entry);
      clearArchiveBit(directory, result, entry);
      advanceSpinner();
    } while (result == 0);
    // The writes go on behind the walk; the line ends when they are done.
    platform::finishFileAttributes();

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
  // That keeps a walk of a large folder to one attribute write per file that
  // needs it, done on other threads while the walk goes on. A failure of a
  // single entry is passed over: the walk goes on.
  if (!(entry.attribute & platform::attrArchive)) return;
  platform::queueFileAttributes(entryPath(directory, entry.name),
                                static_cast<uint8_t>(entry.attribute & ~platform::attrArchive));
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
