// The entries of an .ini file or a Wine registry file.
#include "common/config_entries.h"

#include <unordered_map>

namespace common {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Narrows the view from both ends, so nothing is copied and a text of blanks alone comes back
// empty.
std::string_view withoutBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// Shifts only a to z, whatever the locale. Identities, sameConfigName and configNameHash all fold
// case here, so they agree on which names are equal.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void appendUpper(std::string& out, std::string_view text) {
  for (char c : text) out += upperAscii(c);
}

ConfigEntryView entryAt(std::size_t line, std::string_view section, std::string_view name, std::string_view value) {
  return ConfigEntryView{section, name, value, line, 1};
}

// Carries the last header's name along in `section`. Each line that is not blank adds exactly one
// entry.
void readIniEntries(ConfigTextView& text) {
  std::string_view section;
  for (std::size_t k = 0; k < text.lines.size(); ++k) {
    const std::string_view line = lineWithoutEnd(text.lines[k]);
    const std::string_view trimmed = withoutBlanks(line);
    if (trimmed.empty()) continue;
    if (trimmed.front() == '[') {
      std::string_view name = trimmed.substr(1);
      // Without a "]" the rest of the line is the name; text after the first "]" is dropped.
      if (std::size_t close = name.find(']'); close != std::string_view::npos) name = name.substr(0, close);
      section = withoutBlanks(name);
      text.entries.push_back(entryAt(k, section, "", ""));
      continue;
    }
    // Sought in the untrimmed line, so the value keeps its blanks: "a = b " gives the name "a" and
    // the value " b ".
    const std::size_t equals = line.find('=');
    // The ";" test comes before the split, or "; note=1" would become a key named "; note".
    if (trimmed.front() == ';' || equals == std::string_view::npos) {
      text.entries.push_back(entryAt(k, section, line, ""));
      continue;
    }
    text.entries.push_back(entryAt(k, section, withoutBlanks(line.substr(0, equals)), line.substr(equals + 1)));
  }
}

/// The end of the text that opens at `open` (a quote or a bracket) and closes
/// at the first `close` that no backslash escapes: the index of that closing
/// character, or npos.
std::size_t closingOf(std::string_view line, std::size_t open, char close) {
  // A backslash also skips the character after it: in "a\"b", opened at 0, the quote at 3 is
  // passed over and the one at 5 returned.
  for (std::size_t k = open + 1; k < line.size(); ++k) {
    if (line[k] == '\\')
      ++k;
    else if (line[k] == close)
      return k;
  }
  return std::string_view::npos;
}

/// A registry value's data after its name: the text after the "=" (blanks
/// before it allowed), or all of it when there is no "=".
std::string_view dataAfter(std::string_view rest) {
  std::string_view data = withoutLeadingBlanks(rest);
  if (!data.empty() && data.front() == '=') return data.substr(1);
  return rest;
}

// While `continued` is set, a line is joined to the last value before any other test, so even one
// that looks like a header or a comment becomes data.
void readRegistryEntries(ConfigTextView& text) {
  std::string_view section;
  bool continued = false;  // the last entry's data goes on in the next line
  bool joining = false;    // the last entry's value is text.joined.back()
  for (std::size_t k = 0; k < text.lines.size(); ++k) {
    const std::string_view line = lineWithoutEnd(text.lines[k]);
    if (continued) {
      // There is an entry to refer to, since `continued` is set only just before one is added, and
      // this branch adds none that could move it.
      ConfigEntryView& entry = text.entries.back();
      std::string_view more = withoutLeadingBlanks(line);
      continued = !more.empty() && more.back() == '\\';
      if (continued) more.remove_suffix(1);
      // The first continuation copies the data so far into a new string, and later ones append to
      // it. Adding at the end of a deque leaves its other strings in place, so earlier entries'
      // views stay valid.
      if (!joining) text.joined.emplace_back(entry.value);
      joining = true;
      text.joined.back() += more;
      // Taken again after each append, because the string's length has changed and its characters
      // may have moved.
      entry.value = text.joined.back();
      ++entry.lineCount;
      continue;
    }
    const std::string_view trimmed = withoutLeadingBlanks(line);
    if (withoutBlanks(trimmed).empty() || trimmed.front() == ';' || trimmed.starts_with("#time=")) continue;

    const std::size_t start = line.size() - trimmed.size();
    if (trimmed.front() == '[') {
      // The timestamp after the closing bracket is no part of the key.
      const std::size_t close = closingOf(line, start, ']');
      // Without a closing bracket the whole rest of the line, timestamp included, becomes the
      // section.
      section = close == std::string_view::npos ? line.substr(start + 1) : line.substr(start + 1, close - start - 1);
      text.entries.push_back(entryAt(k, section, "", ""));
      continue;
    }

    std::string_view name, data;
    bool isValue = false;
    if (trimmed.front() == '"') {
      const std::size_t close = closingOf(line, start, '"');
      if (close != std::string_view::npos) {
        name = line.substr(start + 1, close - start - 1);
        data = dataAfter(line.substr(close + 1));
        isValue = true;
      }
    } else if (trimmed.front() == '@' && withoutLeadingBlanks(trimmed.substr(1)).starts_with('=')) {
      name = "@";
      data = dataAfter(trimmed.substr(1));
      isValue = true;
    }
    // Also reached when the opening quote never closes or no "=" follows the "@"; such a line is
    // kept whole.
    if (!isValue) {
      text.entries.push_back(entryAt(k, section, line, ""));
      continue;
    }
    // Only the line's last character counts: a string such as "C:\\" ends in its quote and is not
    // continued.
    continued = !data.empty() && data.back() == '\\';
    // Cleared so that the next continuation starts its own string instead of appending to an
    // earlier entry's.
    joining = false;
    if (continued) data.remove_suffix(1);
    text.entries.push_back(entryAt(k, section, name, data));
  }
}

}  // namespace

ConfigKind configKindOf(std::string_view path) {
  constexpr std::string_view suffix = ".REG";
  // Keeps the subtraction below from wrapping round for a path shorter than the suffix.
  if (path.size() < suffix.size()) return ConfigKind::iniFile;
  const std::string_view end = path.substr(path.size() - suffix.size());
  for (std::size_t k = 0; k < suffix.size(); ++k)
    if (upperAscii(end[k]) != suffix[k]) return ConfigKind::iniFile;
  return ConfigKind::registryFile;
}

ConfigTextView readConfigTextView(std::string_view bytes, ConfigKind kind) {
  ConfigTextView text;
  // Each pass takes at least one byte, so the loop ends. Empty input gives no lines, and a final
  // "\n" opens no empty line after it.
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
    text.lines.push_back(bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  if (kind == ConfigKind::registryFile)
    readRegistryEntries(text);
  else
    readIniEntries(text);
  return text;
}

// Copies the in-place reading, so that the result outlives both `bytes` and the joined strings in
// `view`.
ConfigText readConfigText(std::string_view bytes, ConfigKind kind) {
  const ConfigTextView view = readConfigTextView(bytes, kind);
  ConfigText text;
  text.lines.assign(view.lines.begin(), view.lines.end());
  text.entries.reserve(view.entries.size());
  for (const ConfigEntryView& entry : view.entries)
    text.entries.push_back(ConfigEntry{std::string(entry.section), std::string(entry.name), std::string(entry.value),
                                       entry.firstLine, entry.lineCount});
  return text;
}

std::string_view lineWithoutEnd(std::string_view line) {
  // The "\n" goes first, or "a\r\n" would keep its "\r".
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view lineEndOf(const ConfigText& text) {
  for (const std::string& line : text.lines) {
    // Tested first, because a line ending in "\r\n" also ends in "\n".
    if (line.ends_with("\r\n")) return "\r\n";
    if (line.ends_with('\n')) return "\n";
  }
  return "\r\n";
}

std::string configTextBytes(const ConfigText& text) {
  std::size_t size = 0;
  for (const std::string& line : text.lines) size += line.size();
  std::string bytes;
  bytes.reserve(size);
  for (const std::string& line : text.lines) bytes += line;
  return bytes;
}

// "[Sec]", "Key=1" and "key=2" give "3:SEC:1", "3:SECKEY:1" and "3:SECKEY:2".
std::vector<std::string> entryIdentities(const ConfigText& text) {
  std::vector<std::string> identities;
  identities.reserve(text.entries.size());
  std::unordered_map<std::string, std::size_t> seen;
  for (const ConfigEntry& entry : text.entries) {
    // The section's length first, so that no section and name run into
    // another pair's.
    std::string identity = std::to_string(entry.section.size()) + ":";
    appendUpper(identity, entry.section);
    appendUpper(identity, entry.name);
    // Counted before the number is appended, so that repeats share one counter, which starts at 0
    // and gives the first copy 1.
    const std::size_t occurrence = ++seen[identity];
    identity += ":" + std::to_string(occurrence);
    identities.push_back(std::move(identity));
  }
  return identities;
}

bool sameConfigName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (upperAscii(a[k]) != upperAscii(b[k])) return false;
  return true;
}

// Equal names hash alike only under the same seed.
std::size_t configNameHash(std::string_view text, std::size_t seed) {
  // FNV-1a over the letters in upper case.
  std::size_t hash = seed ^ 14695981039346656037ull;
  // The cast keeps a byte above 127 from being sign-extended into the upper bits.
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(upperAscii(c))) * 1099511628211ull;
  return hash;
}

}  // namespace common
