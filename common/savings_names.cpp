// The names of the savings store.
#include "common/savings_names.h"

#include "conkit/text255.h"

namespace common {

Text255 savingsSuffix(int number) {
  Text255 digits = conkit::decimalText(number);
  // The lower bound keeps a negative number out of both padding branches, so it comes out as
  // decimalText wrote it. 7 takes two zeros here; 42 fails this test and takes one from the next.
  if (number >= 0 && number < 10) return "00" + digits;
  if (number >= 0 && number < 100) return "0" + digits;
  return digits;
}

Text255 storeFilePath(const Text255& directory, std::string_view name) { return directory + "\\" + name; }

Text255 savingsName(const Text255& entryName, const Text255& suffix) { return entryName + "." + suffix; }

bool isWholePathEntry(const Text255& configName) {
  return configName.view().find_first_of("\\:") != std::string_view::npos;
}

Text255 configFilePath(const Text255& winDir, const Text255& configName) {
  if (isWholePathEntry(configName)) return configName;
  return winDir + "\\" + configName + ".ini";
}

Text255 savingsBaseOf(const Text255& configName) {
  const std::string_view path = configName.view();
  // The last separator of either kind ends the folder part. "A:APP.CFG" has only the colon, at 1,
  // and leaves "APP.CFG"; in "C:\WINDOWS\SYSTEM.INI" the backslash at 10 is later than the colon
  // and leaves "SYSTEM.INI".
  const std::size_t separator = path.find_last_of("\\:");
  if (separator == std::string_view::npos) return configName;
  return Text255(path.substr(separator + 1));
}

Text255 savingsPath(const Text255& directory, const Text255& entryName, const Text255& suffix) {
  return storeFilePath(directory, savingsName(entryName, suffix));
}

Text255 savingsPath(const Text255& directory, const Text255& entryName, int number) {
  return savingsPath(directory, entryName, savingsSuffix(number));
}

}  // namespace common
