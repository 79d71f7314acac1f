// Erasing the folders of an installation from its watched trees. Nothing is
// ever erased with what it holds: a folder goes by the DOS removal of an
// empty directory, which refuses any folder with an entry left in it, and
// never follows a symbolic link.
#include "remover/added_folders.h"

#include "common/colours.h"
#include "common/exit_report.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"
#include "remover/key_answers.h"
#include "remover/messages.h"
#include "remover/state.h"

namespace remover {

namespace {

bool italian() { return common::isItalian(common::config.language); }

/// Names a folder that stays: a folder that is not empty says so, any other
/// reason is given by its error text.
void showKeptFolder(const Text255& folder, uint16_t code) {
  uint8_t attribute = 0;
  const bool notEmpty = code == platform::errAccessDenied && platform::getFileAttributes(folder, attribute) == 0 &&
                        !(attribute & platform::attrReadOnly);
  if (notEmpty)
    platform::writeLine(italian() ? "Cartella lasciata al suo posto, non vuota:" : "Folder left in place, not empty:");
  else
    platform::writeLine(italian() ? "Cartella lasciata al suo posto:" : "Folder left in place:");
  platform::writeLine(folder + "\\");
  if (!notEmpty) {
    common::showErrorText(code);
    platform::setForeground(common::colourYellow);
  }
}

}  // namespace

void eraseAddedFolders(const std::vector<Text255>& folders) {
  bool kept = false;
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    const uint16_t code = platform::dosRemoveDirectory(*folder);
    if (code == 0) ++foldersErased;
    // One gone already has nothing left to erase.
    if (code == 0 || code == platform::errPathNotFound) continue;
    if (!kept) platform::writeLine();
    kept = true;
    showKeptFolder(*folder, code);
  }
  if (!kept) return;
  // The closing line of the added-directory notice: a key goes on.
  platform::writeLine(common::catalogueText(msgDirectoryNotice4));
  readAnswerKey();
}

}  // namespace remover
