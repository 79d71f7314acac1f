// The DOS wildcard match of directory searches, against the rule written out
// the slow, obvious way: name and pattern split at their last dot, and each
// part compared position by position, a "*" taking the rest of its part and
// a "?" any one character, or none past the end of the name's part; letter
// case (a-z) ignored; "." and ".." have neither base nor extension.
//
// Input: a byte giving the name's length, the name, then the pattern.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conkit/text_format.h"
#include "platform/dos/dir_search.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool partMatches(std::string_view name, std::string_view pattern) {
  const std::size_t star = pattern.find('*');
  const std::string_view fixed = pattern.substr(0, star);
  for (std::size_t k = 0; k < fixed.size(); ++k) {
    if (fixed[k] == '?') continue;
    if (k >= name.size() || upper(fixed[k]) != upper(name[k])) return false;
  }
  return star != std::string_view::npos || name.size() <= fixed.size();
}

std::string_view baseOf(std::string_view text) { return text.substr(0, text.rfind('.')); }

std::string_view extensionOf(std::string_view text) {
  const std::size_t dot = text.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
}

bool slowMatch(std::string_view name, std::string_view pattern) {
  if (name == "." || name == "..")
    return name == pattern || (partMatches("", baseOf(pattern)) && partMatches("", extensionOf(pattern)));
  return partMatches(baseOf(name), baseOf(pattern)) && partMatches(extensionOf(name), extensionOf(pattern));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t nameLength = std::min<std::size_t>(data[0], size - 1);
  const std::string_view name(reinterpret_cast<const char*>(data) + 1, nameLength);
  const std::string_view pattern(reinterpret_cast<const char*>(data) + 1 + nameLength, size - 1 - nameLength);
  const bool fast = platform::matchesPattern(name, pattern);
  fuzz::expect(fast == slowMatch(name, pattern), fuzz::quoted(name) + " against " + fuzz::quoted(pattern) +
                                                     (fast ? " matches" : " does not match"));
  return 0;
}
