// The reader of configuration-file texts (common/config_entries.h), an .ini
// file's and a Wine registry file's, and the registry marking built on it.
//
// Input: the bytes of a file, read as both kinds. The lines joined must give
// the bytes back; the entries must lie in file order on lines of their own;
// every entry's identity must be its own. The marked copy of a file against
// itself marks nothing, and against the file's first half holds the file's
// lines, each as it is or with a "!" before it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/config_entries.h"
#include "tests/fuzz/fuzz_support.h"
#include "tracker/registry_marking.h"

namespace {

using common::ConfigKind;
using common::ConfigText;

void checkReading(const std::string& bytes, ConfigKind kind) {
  const ConfigText text = common::readConfigText(bytes, kind);
  const std::string what = kind == ConfigKind::registryFile ? "registry: " : "ini: ";
  fuzz::expect(common::configTextBytes(text) == bytes, what + "the lines give the file back");
  for (std::size_t k = 0; k < text.lines.size(); ++k) {
    const std::string& line = text.lines[k];
    fuzz::expect(!line.empty(), what + "no empty line");
    fuzz::expect(common::lineWithoutEnd(line).find('\n') == std::string::npos, what + "one line end a line");
    fuzz::expect(k + 1 == text.lines.size() || line.back() == '\n', what + "only the last line without an end");
  }
  std::size_t next = 0;
  for (const common::ConfigEntry& entry : text.entries) {
    fuzz::expect(entry.lineCount >= 1 && entry.firstLine >= next, what + "entries in order, apart");
    next = entry.firstLine + entry.lineCount;
    fuzz::expect(next <= text.lines.size(), what + "an entry's lines are the file's");
    fuzz::expect(entry.lineCount == 1 || kind == ConfigKind::registryFile, what + "an ini entry is one line");
  }
  const std::vector<std::string> identities = common::entryIdentities(text);
  fuzz::expect(identities.size() == text.entries.size(), what + "an identity for each entry");
  std::unordered_set<std::string> seen(identities.begin(), identities.end());
  fuzz::expect(seen.size() == identities.size(), what + "no two entries of one identity");
}

/// True when the marked copy holds the lines of `after` in order, each as it
/// is or with a "!" before it.
bool marksOf(const std::string& marked, const std::string& after) {
  const ConfigText original = common::readConfigText(after, ConfigKind::registryFile);
  const ConfigText copy = common::readConfigText(marked, ConfigKind::registryFile);
  if (copy.lines.size() != original.lines.size()) return false;
  for (std::size_t k = 0; k < copy.lines.size(); ++k)
    if (copy.lines[k] != original.lines[k] && copy.lines[k] != "!" + original.lines[k]) return false;
  return true;
}

void checkMarking(const std::string& bytes) {
  const tracker::RegistryMarking same = tracker::markRegistryText(&bytes, bytes);
  fuzz::expect(same.text == bytes && !same.changed, "a file against itself marks nothing");
  const std::string before = bytes.substr(0, bytes.size() / 2);
  const tracker::RegistryMarking half = tracker::markRegistryText(&before, bytes);
  fuzz::expect(marksOf(half.text, bytes), "the marked copy is the file with marks");
  fuzz::expect(tracker::markRegistryText(nullptr, bytes).changed, "a created file is a change");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  checkReading(bytes, ConfigKind::iniFile);
  checkReading(bytes, ConfigKind::registryFile);
  checkMarking(bytes);
  return 0;
}
