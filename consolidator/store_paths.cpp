// Paths in the source and destination stores, and the suffix form.
#include "consolidator/store_paths.h"

#include <string>
#include <vector>

#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/dos/same_entry.h"

namespace consolidator {

Text255 pathIn(const Text255& directory, std::string_view name) {
  std::string_view text = directory.view();
  if (text.ends_with('/')) text.remove_suffix(1);
  Text255 path(text);
  if (!text.ends_with('\\')) path += '\\';
  path += name;
  return path;
}

bool directoryExists(const Text255& directory) {
  // The names alone answer it: a store of thousands of files is not read
  // entry by entry for its sizes and attributes.
  std::vector<std::string> names;
  const uint16_t code = platform::findAllNames(pathIn(directory, "*.*"), platform::attrAnyEntry, names);
  return code == 0 || code == platform::errNoMoreFiles;
}

bool sameDirectory(const Text255& a, const Text255& b) { return platform::sameEntry(a, b); }

}  // namespace consolidator
