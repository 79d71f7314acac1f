// The put-back of a configuration file from three texts of any bytes: the
// text before the installation, the installation's, and the file now. Each
// is read as an .ini file and as a registry file. A file that is the text
// from before comes out as it is, with nothing noted; where no text repeats
// a section (or registry key), a file put back once comes out of a second
// put-back as it is, with nothing noted but what is left as it is; and the
// marks of a marked copy come off whatever it holds.
//
// Input: the three texts, separated by the byte 0xFF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "remover/config_restore.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using common::ConfigKind;

std::vector<std::string_view> splitInThree(std::string_view bytes) {
  std::vector<std::string_view> parts;
  for (int k = 0; k < 2; ++k) {
    const std::size_t at = bytes.find('\xff');
    if (at == std::string_view::npos) break;
    parts.push_back(bytes.substr(0, at));
    bytes.remove_prefix(at + 1);
  }
  parts.push_back(bytes);
  while (parts.size() < 3) parts.push_back(parts.back());
  return parts;
}

/// True when a header of the text repeats an earlier one: a second section
/// of one name (or one of no name, as the lines before the first header),
/// whose entries the identities count on from the first's, so that putting
/// one back can make another out of place.
bool repeatsASection(const common::ConfigText& text) {
  const std::vector<std::string> identities = common::entryIdentities(text);
  for (std::size_t k = 0; k < identities.size(); ++k)
    if (text.entries[k].name.empty() && (text.entries[k].section.empty() || !identities[k].ends_with(":1")))
      return true;
  return false;
}

void check(std::string_view oldBytes, std::string_view installedBytes, std::string_view nowBytes, ConfigKind kind) {
  const std::string what = kind == ConfigKind::iniFile ? "ini: " : "registry: ";
  const common::ConfigText old = common::readConfigText(oldBytes, kind);
  const common::ConfigText installed = common::readConfigText(installedBytes, kind);

  const remover::PutBack same = remover::putBackText(old, installed, old, kind);
  fuzz::expect(same.bytes == oldBytes && same.notes.empty(), what + "the text from before is changed: " +
                                                                  fuzz::quoted(same.bytes));

  const common::ConfigText now = common::readConfigText(nowBytes, kind);
  remover::unmarkedText(installedBytes, old, kind);
  if (repeatsASection(old) || repeatsASection(installed) || repeatsASection(now)) return;
  const remover::PutBack once = remover::putBackText(old, installed, now, kind);
  const remover::PutBack twice = remover::putBackText(old, installed, common::readConfigText(once.bytes, kind), kind);
  fuzz::expect(twice.bytes == once.bytes, what + "a second put-back changes " + fuzz::quoted(once.bytes) +
                                              " into " + fuzz::quoted(twice.bytes));
  for (const remover::PutBackNote& note : twice.notes)
    fuzz::expect(note.step == remover::PutBackStep::leftAsItIs, what + "a second put-back does " + note.line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts = splitInThree(std::string_view(reinterpret_cast<const char*>(data), size));
  for (ConfigKind kind : {ConfigKind::iniFile, ConfigKind::registryFile}) check(parts[0], parts[1], parts[2], kind);
  return 0;
}
