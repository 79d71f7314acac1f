// The savings store's naming and its one protection: numbered files are never
// overwritten by a phase of the tracker.
#include "tracker/savings_store.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/colours.h"
#include "common/config_file.h"
#include "common/entry_exists.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "platform/console/console.h"
#include "platform/cp437.h"
#include "platform/dos/dir_changes.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "tracker/messages.h"
#include "tracker/state.h"

namespace tracker {

// Both texts are copies that do not follow currentNumber. runPass renews them after its last
// register lookup and before it looks for savings files in the way; closePass, which moves the
// number again, renews numberText alone.
void formatSuffix() {
  numberText = conkit::decimalText(currentNumber);
  numberSuffix = common::savingsSuffix(currentNumber);
}

Text255 savingsPath(const Text255& base, const Text255& suffix) {
  return common::savingsPath(common::config.saveDir, base, suffix);
}

bool warnIfSavingExists(const Text255& path) { return warnIfSavingsExist({path}); }

// Collects before it writes, so that one warning can name every file found. It does not end the
// run: the caller must stop on true, as stopIfSavingsInTheWay does. When no path exists, nothing
// is shown and savingsClash keeps its value.
bool warnIfSavingsExist(const std::vector<Text255>& paths) {
  std::vector<Text255> inTheWay;
  for (const Text255& path : paths)
    if (common::entryExists(path)) inTheWay.push_back(path);
  if (inTheWay.empty()) return false;

  platform::setForeground(common::colourRed);
  for (int line : {msgClash1, msgClash2, msgClash3, msgClash4})
    platform::writeLine(common::catalogueText(line));
  platform::setForeground(common::colourWhite);
  common::savingsClash = true;
  platform::setForeground(common::colourYellow);
  for (const Text255& path : inTheWay) platform::writeLine(path);
  platform::setForeground(common::colourWhite);
  return true;
}

namespace {

/// An 8.3 name, as a watched directory holds.
constexpr std::size_t longest83Name = 12;
/// The register, its staging name and TEMP.DAT, and an 8.3 name in a watched directory.
constexpr std::size_t longestFixedName =
    std::max({common::registerFileName.size(), common::registerStagingName.size(), common::pendingFileName.size(),
              longest83Name});
/// "." and the three-digit suffix of a numbered savings file.
constexpr std::size_t suffixLength = 1 + common::suffixDigits;

// The 1 is the separator. With a 12-character name a directory of 242 characters still fits, 243
// does not.
bool fitsAfter(const Text255& directory, std::size_t nameLength) {
  return directory.length() + 1 + nameLength <= Text255::capacity;
}

}  // namespace

// The answer depends on the lists and ini names configured: a list name of 10 characters makes 14
// with its suffix, which leaves 240 for the directory. An empty directory passes; ensureSaveDir
// asks for one before it comes here.
bool savingsNamesFit(const Text255& directory) {
  const common::ConfigFile& config = common::config;
  std::size_t longest = longestFixedName;
  for (int k = 0; k < config.dirCount; ++k)
    longest = std::max(longest, config.dirLists[k].listName.length() + suffixLength);
  for (int i = 0; i < config.iniCount; ++i)
    longest = std::max(longest, common::savingsBaseOf(config.iniNames[i]).length() + suffixLength);
  return fitsAfter(directory, longest);
}

void checkConfiguredPaths() {
  const common::ConfigFile& config = common::config;
  const char* tooLong = "con un percorso troppo lungo.";
  if (!savingsNamesFit(config.saveDir)) {
    common::reportSection(common::sectionSaveDir, tooLong);
    return;
  }
  // An ini name that is no whole path is measured behind winDir: for WIN that is 1 + 3 + 4 with
  // separator and ".ini", leaving 247 characters for winDir.
  for (int i = 0; i < config.iniCount; ++i) {
    // A whole path is a text of 255 characters as it is configured.
    if (!common::isWholePathEntry(config.iniNames[i]) &&
        !fitsAfter(config.winDir, config.iniNames[i].length() + std::string_view(".ini").size())) {
      common::reportSection(common::sectionWinDir, tooLong);
      return;
    }
  }
  for (int k = 0; k < config.dirCount; ++k) {
    if (!fitsAfter(config.dirLists[k].directory, longestFixedName)) {
      common::reportSection(common::sectionFileNames, tooLong);
      return;
    }
  }
}

// Lists and ini files are saved side by side in saveDir under the same numbers, so two equal bases
// would share one file. Capitals are compared because DOS takes SYSTEM and system for one name.
void checkSavingsNamesApart() {
  const common::ConfigFile& config = common::config;
  std::vector<Text255> names;
  for (int k = 0; k < config.dirCount; ++k) names.push_back(config.dirLists[k].listName);
  for (int i = 0; i < config.iniCount; ++i) names.push_back(common::savingsBaseOf(config.iniNames[i]));
  std::unordered_set<std::string> seen;
  for (const Text255& name : names) {
    if (!seen.insert(platform::upperAsciiText(name)).second) {
      common::reportSection(common::sectionFileNames, "con due voci di nome " + name.str() + ".");
      return;
    }
  }
}

// A first of 0 or less gives no path, so callers then find nothing in the way. Numbers past
// lastSavingsNumber are left out, so near the end of the range fewer paths come back.
std::vector<Text255> savingsOfInstallation(int first) {
  std::vector<Text255> paths;
  if (first <= 0) return paths;
  auto add = [&](const Text255& base) {
    for (int number = first; number <= common::lastNumberOf(first) && number <= common::lastSavingsNumber; ++number)
      paths.push_back(common::savingsPath(common::config.saveDir, base, number));
  };
  for (int k = 0; k < common::config.dirCount; ++k) add(common::config.dirLists[k].listName);
  for (int i = 0; i < common::config.iniCount; ++i) add(common::savingsBaseOf(common::config.iniNames[i]));
  return paths;
}

// Unlike warnIfSavingsExist this only informs: savingsClash stays as it is and nothing is
// returned.
void showSavingsInTheWay(int first) {
  std::vector<Text255> inTheWay;
  for (const Text255& path : savingsOfInstallation(first))
    if (common::entryExists(path)) inTheWay.push_back(path);
  if (inTheWay.empty()) return;

  platform::setForeground(common::colourWhite);
  platform::writeLine(common::isItalian(common::config.language)
                          ? "Il prossimo avvio trover\x85 d'intralcio:"  // troverà
                          : "In the way of the next run:");
  platform::setForeground(common::colourYellow);
  for (const Text255& path : inTheWay) platform::writeLine(path);
  platform::setForeground(common::colourWhite);
}

// A status of 0 returns at once, so it can be called whether or not the write failed.
void dropFailedSavingsFile(const Text255& path, uint16_t status, std::source_location where) {
  if (status == 0) return;
  {
    // A file left behind would be found in the way by a later run. Reading ioStatus takes up the
    // deletion's own result, so that runError reports the failure passed in.
    platform::QuietIo quiet;
    platform::deleteFile(path);
    platform::ioStatus();
  }
  platform::runError(status, platform::placeOf(where));
}

}  // namespace tracker
