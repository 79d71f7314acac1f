// The names of the savings store shared by the programs: the tracker writes
// its files under three-digit suffixes, the remover and the consolidator find
// them again by the same rule. The numbering, the names of the store's own
// files, the savings file of a configured entry and the file that a
// configuration file's entry names are set here and nowhere else.
#pragma once
#include <string_view>

#include "conkit/text255.h"

namespace common {

using conkit::Text255;

/// The savings numbers of one installation: its first number b (the first
/// run's files), b + 1 (the second run's) and b + 2 (the comparison's results,
/// the lists of added files among them).
inline constexpr int numbersPerInstallation = 3;
/// The first number of the first installation; the tracker gives the next one
/// numbersPerInstallation further on, so every first number is 3k + 1.
inline constexpr int firstOfFirstNumbers = 1;
/// The digits of a savings suffix.
inline constexpr int suffixDigits = 3;
/// The highest savings number that suffixDigits hold: 999.
inline constexpr int lastSavingsNumber = 999;
/// The highest first number whose numbers all have three digits: 997, so a
/// store holds at most 333 installations.
inline constexpr int lastFirstNumber = lastSavingsNumber - (numbersPerInstallation - 1);
inline constexpr int maxInstallations = (lastFirstNumber - firstOfFirstNumbers) / numbersPerInstallation + 1;

/// True for a number the tracker gives an installation: 3k + 1 from 1 to 997.
constexpr bool isFirstNumber(long number) {
  return number >= firstOfFirstNumbers && number <= lastFirstNumber &&
         number % numbersPerInstallation == firstOfFirstNumbers;
}

/// The lowest first number above `number`: 3 more for a first number, the
/// next one above it for another (a hand edit), 1 for 0. It may be beyond
/// lastFirstNumber.
constexpr long firstNumberAfter(long number) {
  return (number + numbersPerInstallation - firstOfFirstNumbers) / numbersPerInstallation * numbersPerInstallation +
         firstOfFirstNumbers;
}

/// The last savings number of the installation of first number `first`: that
/// of its lists of added files.
constexpr int lastNumberOf(int first) { return first + numbersPerInstallation - 1; }

/// The place of an installation in the store (1 for the first) from its
/// first number or its second.
constexpr int installationOrdinal(int number) { return number / numbersPerInstallation + 1; }

static_assert(isFirstNumber(lastFirstNumber) && lastNumberOf(lastFirstNumber) == lastSavingsNumber);

/// The installation register: one line per installation, its first number, a
/// blank and its name. The drives are case-insensitive: every spelling names
/// this one file.
inline constexpr std::string_view registerFileName = "NOMEINST.DAT";
/// The tracker's new register while it is written, put in the old one's place
/// when complete.
inline constexpr std::string_view registerStagingName = "NOMEINST.$$$";
/// The pending installation between the tracker's first run and its second.
inline constexpr std::string_view pendingFileName = "TEMP.DAT";

/// The values of [RichiestaNome]: the first run has asked for the name, and
/// the second run is due; any other value means the first run is due.
inline constexpr std::string_view nameAskedValue = "chiesto";
inline constexpr std::string_view nameNotAskedValue = "nonchiesto";

/// The three-digit suffix of a savings number: 4 gives "004", 42 "042", 123
/// "123"; a number of four digits or more comes out whole.
Text255 savingsSuffix(int number);

/// directory + "\" + name: a file of the store as the tracker and the remover
/// name it in the savings directory.
Text255 storeFilePath(const Text255& directory, std::string_view name);

/// The savings file of a configured entry under a suffix: the entry's name (a
/// watched directory's list name, a configuration file's savingsBaseOf) + "."
/// + the suffix. The name is taken as it is configured; the tracker refuses a
/// configuration in which two entries have one name (in any case), whose
/// savings files would be the same.
Text255 savingsName(const Text255& entryName, const Text255& suffix);

/// True for a configuration file named in [NomiFile] by its whole DOS path
/// (any extension): a line that holds a "\" or a ":". A plain base name, which
/// never holds either, names winDir + "\" + name + ".ini".
bool isWholePathEntry(const Text255& configName);

/// The file that a configuration file's entry of [NomiFile] names: the whole
/// path as configured, or winDir + "\" + name + ".ini".
Text255 configFilePath(const Text255& winDir, const Text255& configName);

/// The name that a configuration file's savings files carry before their
/// suffix: a plain base name as it is ("WIN" saves WIN.001), the file name of
/// a whole path with its extension ("Z:\HOME\U\.WINE\system.reg" saves
/// system.reg.001), which the savings file of no plain base name holds but
/// for one configured with that dot in it, refused as any two entries of one
/// savings name are.
Text255 savingsBaseOf(const Text255& configName);

/// storeFilePath(directory, savingsName(entryName, suffix)).
Text255 savingsPath(const Text255& directory, const Text255& entryName, const Text255& suffix);

/// The same under the suffix of a savings number.
Text255 savingsPath(const Text255& directory, const Text255& entryName, int number);

}  // namespace common
