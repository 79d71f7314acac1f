// The marked copy of a Wine registry file.
#include "tracker/registry_marking.h"

#include <source_location>
#include <unordered_map>
#include <vector>

#include "common/config_entries.h"
#include "common/file_replace.h"
#include "platform/io_status.h"

namespace tracker {

namespace {

using common::ConfigEntryView;
using common::ConfigKind;
using common::ConfigTextView;

/// A key path and value name, compared without regard to ASCII letter case.
struct EntryName {
  std::string_view section, name;
  bool operator==(const EntryName& other) const {
    return common::sameConfigName(section, other.section) && common::sameConfigName(name, other.name);
  }
};

struct EntryNameHash {
  std::size_t operator()(const EntryName& key) const {
    // The section's length in the seed, so that no section and name run into
    // another pair's.
    return common::configNameHash(key.name, common::configNameHash(key.section, key.section.size()));
  }
};

constexpr std::size_t none = std::string_view::npos;

/// The entries from before with one name, in file order: the next of them
/// that an entry of that name in the file after meets (its first, second, ...
/// occurrence meets the same occurrence from before), an index into the
/// entries from before or none; and the last of them.
struct Occurrences {
  std::size_t next = none;
  std::size_t last = none;
};

}  // namespace

RegistryMarking markRegistryText(const std::string* before, std::string_view after) {
  const ConfigTextView newText = common::readConfigTextView(after, ConfigKind::registryFile);
  std::vector<bool> marked(newText.lines.size(), false);
  RegistryMarking marking;

  // The entries from before by name, each name's occurrences chained in file
  // order; an entry of the file after takes its name's next one, so that what
  // no entry takes is what the installation took away.
  ConfigTextView oldText;
  std::unordered_map<EntryName, Occurrences, EntryNameHash> old;
  std::vector<std::size_t> laterOccurrence;
  if (before) {
    oldText = common::readConfigTextView(*before, ConfigKind::registryFile);
    old.reserve(oldText.entries.size());
    laterOccurrence.assign(oldText.entries.size(), none);
    for (std::size_t k = 0; k < oldText.entries.size(); ++k) {
      Occurrences& occurrences = old[EntryName{oldText.entries[k].section, oldText.entries[k].name}];
      if (occurrences.last == none)
        occurrences.next = k;
      else
        laterOccurrence[occurrences.last] = k;
      occurrences.last = k;
    }
  }
  std::size_t taken = 0;
  for (const ConfigEntryView& entry : newText.entries) {
    std::size_t found = none;
    if (before) {
      const auto slot = old.find(EntryName{entry.section, entry.name});
      if (slot != old.end() && slot->second.next != none) {
        found = slot->second.next;
        slot->second.next = laterOccurrence[found];
        ++taken;
      }
    }
    if (found != none && oldText.entries[found].value == entry.value) continue;
    for (std::size_t line = entry.firstLine; line < entry.firstLine + entry.lineCount; ++line) marked[line] = true;
    marking.changed = true;
  }
  if (!before || taken < oldText.entries.size()) marking.changed = true;

  std::size_t size = 0;
  for (const std::string_view line : newText.lines) size += line.size() + 1;
  marking.text.reserve(size);
  for (std::size_t line = 0; line < newText.lines.size(); ++line) {
    if (marked[line]) marking.text += '!';
    marking.text += newText.lines[line];
  }
  return marking;
}

bool writeMarkedRegistry(const conkit::Text255& beforePath, bool created, const conkit::Text255& afterPath,
                         platform::TextFile& result) {
  std::string before, after;
  uint16_t code = created ? 0 : common::readFileBytes(beforePath, before);
  if (code == 0) code = common::readFileBytes(afterPath, after);
  if (code != 0) {
    platform::ioFailed(code, std::source_location::current());
    return true;
  }
  const RegistryMarking marking = markRegistryText(created ? nullptr : &before, after);
  platform::writeFileText(result, marking.text);
  return marking.changed;
}

}  // namespace tracker
