// The names of the savings store.
#include "common/savings_names.h"

#include "conkit/text255.h"

namespace common {

Text255 savingsSuffix(int number) {
  Text255 digits = conkit::decimalText(number);
  if (number >= 0 && number < 10) return "00" + digits;
  if (number >= 0 && number < 100) return "0" + digits;
  return digits;
}

Text255 storeFilePath(const Text255& directory, std::string_view name) { return directory + "\\" + name; }

Text255 savingsName(const Text255& entryName, const Text255& suffix) { return entryName + "." + suffix; }

Text255 savingsPath(const Text255& directory, const Text255& entryName, const Text255& suffix) {
  return storeFilePath(directory, savingsName(entryName, suffix));
}

Text255 savingsPath(const Text255& directory, const Text255& entryName, int number) {
  return savingsPath(directory, entryName, savingsSuffix(number));
}

}  // namespace common
