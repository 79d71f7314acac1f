// Entry lookups in a watched directory, read once.
#include "remover/entry_lookup.h"

#include <string_view>

#include "platform/cp437.h"
#include "platform/dos/dir_search.h"

namespace remover {

namespace {

/// The longest pattern a search takes whole.
constexpr std::size_t patternLimit = 79;

std::string upperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = platform::upperAscii(c);
  return upper;
}

bool isPlainName(std::string_view entry) {
  // A name ending in a dot matches its name without the dot in a search.
  return !entry.empty() && entry.back() != '.' &&
         entry.find_first_of("\\/:*?") == std::string_view::npos &&
         entry != "." && entry != "..";
}

}  // namespace

void readDirectoryEntries(const Text255& directory, DirectoryEntries& entries) {
  entries.directory = directory;
  entries.byName.clear();
  const Text255 pattern = directory + "\\*.*";
  entries.indexed = pattern.length() <= patternLimit && directory.length() + 4 == pattern.length();
  if (!entries.indexed) return;
  platform::SearchRecord record;
  if (platform::findFirstFile(pattern, platform::attrAnyEntry, record) != 0) return;
  entries.byName.reserve(record.pending.size());
  do {
    if (record.name == "." || record.name == "..") continue;
    // The search gives names in its order: the first of two that fold alike wins.
    entries.byName.try_emplace(upperName(record.name), FoundEntry{true, record.attribute, record.size});
  } while (platform::findNextFile(record) == 0);
}

FoundEntry lookUpEntry(const DirectoryEntries& entries, const Text255& entry) {
  if (entries.indexed && isPlainName(entry)) {
    auto found = entries.byName.find(upperName(entry));
    return found == entries.byName.end() ? FoundEntry{} : found->second;
  }
  platform::SearchRecord record;
  if (platform::findFirstFile(entries.directory + "\\" + entry, platform::attrAnyEntry, record) != 0)
    return {};
  return {true, record.attribute, record.size};
}

void forgetEntry(DirectoryEntries& entries, const Text255& entry) {
  if (entries.indexed && isPlainName(entry)) entries.byName.erase(upperName(entry));
}

}  // namespace remover
