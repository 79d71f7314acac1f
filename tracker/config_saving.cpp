// Saving the Windows configuration files: the first run keeps a copy of each,
// the second run copies the ones whose archive attribute came back and keeps
// the old copy beside a marked copy of the new version.
#include "tracker/config_saving.h"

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

/// A configured file in the Windows directory as this run finds it.
struct ConfigFileFound {
  Text255 source;  ///< winDir + "\" + name + ".ini"
  bool found = false;
  uint8_t attribute = 0;
};

ConfigFileFound lookUp(const Text255& name) {
  ConfigFileFound file;
  file.source = config.winDir + "\\" + name + ".ini";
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
      Text255 target = savingsPath(name, numberSuffix);
      if (warnIfSavingExists(target)) return;
      uint16_t result = 0;
      common::copyFile(file.source, target, false, config.language, result);
      if (result == common::copyDone && secondRun() && !compareLists(name, CompareMode::configurationFile)) return;
    }

    if (secondRun() && file.found && file.attribute == untouched) {
      platform::QuietIo quiet;
      platform::deleteFile(savingsPath(name, common::savingsSuffix(currentNumber - 1)));
      platform::ioStatus();  // an unchanged file may have no first-run copy
    }
  }
}

std::vector<Text255> copiesThisRunWrites() {
  std::vector<Text255> paths;
  for (int i = 0; i < config.iniCount; ++i) {
    const Text255& name = config.iniNames[i];
    if (!copiedThisRun(lookUp(name))) continue;
    paths.push_back(savingsPath(name, numberSuffix));
    // The second run's comparison writes the marked copy.
    if (secondRun()) paths.push_back(savingsPath(name, common::savingsSuffix(currentNumber + 1)));
  }
  return paths;
}

}  // namespace tracker
