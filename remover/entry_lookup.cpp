// Entry lookups in a watched directory, read once.
#include "remover/entry_lookup.h"

#include <string_view>

#include "platform/cp437.h"
#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"

namespace remover {

namespace {

bool isPlainName(std::string_view entry) {
  // A name ending in a dot matches its name without the dot in a search.
  return !entry.empty() && entry.back() != '.' &&
         entry.find_first_of("\\/:*?") == std::string_view::npos &&
         entry != "." && entry != "..";
}

}  // namespace

bool readDirectoryEntries(const Text255& directory, DirectoryEntries& entries) {
  entries.directory = directory;
  entries.byName.clear();
  // A pattern cut at the length of a text would name another folder.
  const Text255 pattern = directory + "\\*.*";
  entries.indexed = directory.length() + 4 == pattern.length();
  platform::SearchRecord record;
  if (!entries.indexed) {
    return platform::findFirstFile(directory, platform::attrAnyEntry, record) == 0 &&
           (record.attribute & platform::attrDirectory);
  }
  // A folder always holds "." and ".."; a drive's root may hold nothing at all.
  const uint16_t code = platform::findFirstFile(pattern, platform::attrAnyEntry, record);
  if (code != 0) return code == platform::errFileNotFound || code == platform::errNoMoreFiles;
  entries.byName.reserve(record.pending.size());
  do {
    if (record.name == "." || record.name == "..") continue;
    // The search gives names in its order: the first of two that fold alike wins.
    auto [found, first] = entries.byName.try_emplace(platform::upperAsciiText(record.name),
                                                     FoundEntry{true, record.attribute, record.size});
    if (!first) found->second.sharedName = true;
  } while (platform::findNextFile(record) == 0);
  return true;
}

FoundEntry lookUpEntry(const DirectoryEntries& entries, const Text255& entry) {
  if (entries.indexed && isPlainName(entry)) {
    auto found = entries.byName.find(platform::upperAsciiText(entry));
    return found == entries.byName.end() ? FoundEntry{} : found->second;
  }
  platform::SearchRecord record;
  if (platform::findFirstFile(entries.directory + "\\" + entry, platform::attrAnyEntry, record) != 0)
    return {};
  std::string_view name = entry.view();
  name.remove_prefix(name.find_last_of("\\/") + 1);  // npos + 1 is 0
  const std::string upperName = platform::upperAsciiText(name);
  FoundEntry found;
  do {
    if (platform::upperAsciiText(record.name) != upperName) continue;
    if (found.exists) {
      found.sharedName = true;
      break;
    }
    found = {true, record.attribute, record.size};
  } while (platform::findNextFile(record) == 0);
  return found;
}

void forgetEntry(DirectoryEntries& entries, const Text255& entry) {
  if (entries.indexed && isPlainName(entry)) entries.byName.erase(platform::upperAsciiText(entry));
}

}  // namespace remover
