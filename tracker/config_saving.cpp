// Saving the configuration files (the .ini files of the Windows directory, and
// any file named by its whole path, Wine's registry files among them): the
// first run keeps a copy of each, the second run copies the ones whose archive
// attribute came back and keeps the old copy beside a marked copy of the new
// version.
#include "tracker/config_saving.h"

#include "common/config_entries.h"
#include "common/file_copy.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "tracker/change_collection.h"
#include "tracker/savings_store.h"
#include "tracker/state.h"

namespace tracker {

namespace {

using common::config;

/// The attribute byte of a file the first run cleared and nobody touched since.
constexpr uint8_t untouched = 0;
/// The attribute byte of such a file after a change: the archive bit alone.
constexpr uint8_t changed = platform::attrArchive;

/// A configured file as this run finds it.
struct ConfigFileFound {
  Text255 source;     ///< its path (common::configFilePath)
  Text255 savedName;  ///< the name of its savings files (common::savingsBaseOf)
  bool found = false;
  uint8_t attribute = 0;
};

ConfigFileFound lookUp(const Text255& name) {
  ConfigFileFound file;
  file.source = common::configFilePath(config.winDir, name);
  file.savedName = common::savingsBaseOf(name);
  platform::SearchRecord entry;
  file.found = platform::findFirstFile(file.source, platform::attrAnyEntry, entry) == 0;
  file.attribute = entry.attribute;
  return file;
}

/// A first run copies every file; a second run only the ones changed since.
/// A file missing in a second run is left alone; one with read-only, hidden
/// or system bits is neither copied nor compared, and its first-run copy
/// stays in the store.
bool copiedThisRun(const ConfigFileFound& file) {
  return !secondRun() || (file.found && file.attribute == changed);
}

/// How the copies of a file are compared: a Wine registry file by its keys and
/// values, any other by its lines.
CompareMode compareModeOf(const ConfigFileFound& file) {
  return common::configKindOf(file.source) == common::ConfigKind::registryFile ? CompareMode::registryFile
                                                                               : CompareMode::configurationFile;
}

}  // namespace

void saveConfigFiles() {
  // From here to the end of the program (the remover included) the system
  // puts critical errors to the user itself; the vectors are not swapped back.
  // The swap exchanges the two sets, and a listing cut short by a savings
  // clash has left the system's in force already: swapping then would take
  // them back.
  if (!platform::systemHandlersInForce()) platform::swapInterruptVectors();

  for (int i = 0; i < config.iniCount; ++i) {
    const Text255& name = config.iniNames[i];
    const ConfigFileFound file = lookUp(name);

    if (copiedThisRun(file)) {
      // The run has looked for all its savings files before writing any;
      // this look stays for one that has appeared since.
      Text255 target = savingsPath(file.savedName, numberSuffix);
      if (warnIfSavingExists(target)) return;
      uint16_t result = 0;
      common::copyFile(file.source, target, false, config.language, result);
      // A file named by its whole path may lie outside the watched
      // directories, whose marking clears the archive bits: its own is
      // cleared here, so that the second run tells whether it changed.
      if (result == common::copyDone && !secondRun() && common::isWholePathEntry(name))
        platform::setFileAttributes(file.source, static_cast<uint8_t>(file.attribute & ~platform::attrArchive));
      if (result == common::copyDone && secondRun() && !compareLists(file.savedName, compareModeOf(file)))
        return;
    }

    if (secondRun() && file.found && file.attribute == untouched) {
      platform::QuietIo quiet;
      platform::deleteFile(savingsPath(file.savedName, common::savingsSuffix(currentNumber - 1)));
      platform::ioStatus();  // an unchanged file may have no first-run copy
    }
  }
}

std::vector<Text255> copiesThisRunWrites() {
  std::vector<Text255> paths;
  for (int i = 0; i < config.iniCount; ++i) {
    const ConfigFileFound file = lookUp(config.iniNames[i]);
    if (!copiedThisRun(file)) continue;
    paths.push_back(savingsPath(file.savedName, numberSuffix));
    // The second run's comparison writes the marked copy.
    if (secondRun()) paths.push_back(savingsPath(file.savedName, common::savingsSuffix(currentNumber + 1)));
  }
  return paths;
}

}  // namespace tracker
