// The marked copy of a Wine registry file.
#include "tracker/registry_marking.h"

#include <source_location>
#include <unordered_map>
#include <vector>

#include "common/config_entries.h"
#include "platform/dos/file_handles.h"
#include "platform/io_status.h"

namespace tracker {

namespace {

using common::ConfigEntry;
using common::ConfigKind;
using common::ConfigText;

/// The bytes asked of one read.
constexpr uint16_t readChunk = 32768;

}  // namespace

RegistryMarking markRegistryText(const std::string* before, std::string_view after) {
  const ConfigText newText = common::readConfigText(after, ConfigKind::registryFile);
  std::vector<bool> marked(newText.lines.size(), false);
  RegistryMarking marking;

  // The value of each entry from before, by identity; each entry found in the
  // file after is taken out, so that what stays is what the installation took
  // away.
  std::unordered_map<std::string, const std::string*> old;
  ConfigText oldText;
  if (before) {
    oldText = common::readConfigText(*before, ConfigKind::registryFile);
    const std::vector<std::string> identities = common::entryIdentities(oldText);
    old.reserve(identities.size());
    for (std::size_t k = 0; k < identities.size(); ++k) old.emplace(identities[k], &oldText.entries[k].value);
  }
  const std::vector<std::string> identities = common::entryIdentities(newText);
  for (std::size_t k = 0; k < identities.size(); ++k) {
    const ConfigEntry& entry = newText.entries[k];
    const auto found = before ? old.find(identities[k]) : old.end();
    const bool same = found != old.end() && *found->second == entry.value;
    if (found != old.end()) old.erase(found);
    if (same) continue;
    for (std::size_t line = entry.firstLine; line < entry.firstLine + entry.lineCount; ++line) marked[line] = true;
    marking.changed = true;
  }
  if (!before || !old.empty()) marking.changed = true;

  std::size_t size = 0;
  for (const std::string& line : newText.lines) size += line.size() + 1;
  marking.text.reserve(size);
  for (std::size_t line = 0; line < newText.lines.size(); ++line) {
    if (marked[line]) marking.text += '!';
    marking.text += newText.lines[line];
  }
  return marking;
}

uint16_t readWholeFile(const conkit::Text255& path, std::string& bytes) {
  bytes.clear();
  uint16_t handle = 0;
  if (const uint16_t code = platform::dosOpen(path, platform::openForReading, handle); code != 0) return code;
  uint16_t code = 0;
  for (;;) {
    const std::size_t start = bytes.size();
    bytes.resize(start + readChunk);
    uint16_t done = 0;
    code = platform::dosRead(handle, bytes.data() + start, readChunk, done);
    bytes.resize(start + (code == 0 ? done : 0));
    if (code != 0 || done == 0) break;
  }
  const uint16_t closed = platform::dosClose(handle);
  return code != 0 ? code : closed;
}

bool writeMarkedRegistry(const conkit::Text255& beforePath, bool created, const conkit::Text255& afterPath,
                         platform::TextFile& result) {
  std::string before, after;
  uint16_t code = created ? 0 : readWholeFile(beforePath, before);
  if (code == 0) code = readWholeFile(afterPath, after);
  if (code != 0) {
    platform::ioFailed(code, std::source_location::current());
    return true;
  }
  const RegistryMarking marking = markRegistryText(created ? nullptr : &before, after);
  platform::writeFileText(result, marking.text);
  return marking.changed;
}

}  // namespace tracker
