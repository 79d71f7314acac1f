// The entries of a configuration file, read from its text: an .ini file's
// sections and keys, a Wine registry file's (system.reg, user.reg) keys and
// values, in file order, each with the lines it takes. The marked copy of a
// configuration file and the putting back of a removal compare two such
// readings entry by entry.
#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace common {

/// The two kinds of configuration file.
enum class ConfigKind { iniFile, registryFile };

/// registryFile for a path whose name ends in ".reg" (in any case), iniFile for
/// any other.
ConfigKind configKindOf(std::string_view path);

/// One entry of a configuration file.
struct ConfigEntry {
  /// The ini section's name, or the registry key's path as the file writes it
  /// (its backslashes doubled); "" before the first header.
  std::string section;
  /// The ini key (the text before the first "=", without the blanks around
  /// it), or the registry value's name as written between its quotes ("@" for
  /// the default value). Empty for the header of a section or key itself. For
  /// any other line (an ini line without "=", a comment, a registry line such
  /// as "WINE REGISTRY Version 2" or "#arch=win64"): the whole line, the line
  /// end left out.
  std::string name;
  /// The text compared whole: the ini key's text after the "=", a registry
  /// value's data after the "=" with its continued lines joined (each final
  /// backslash and the blanks opening the next line left out). Empty for a
  /// header (never the timestamp of a registry key's header) and any other
  /// line.
  std::string value;
  /// The entry's first line (an index into ConfigText::lines) and its number
  /// of lines: more than one for a registry value continued over lines.
  std::size_t firstLine = 0;
  std::size_t lineCount = 1;
};

/// A configuration file's text: its lines, each with the line end it has in the
/// file ("\r\n", "\n", or none for a last line without one), so that the
/// lines joined give the file byte for byte; and its entries in file order.
/// A line belongs to at most one entry. Lines of no entry: blank lines, a
/// registry file's ";" comments and "#time=" lines.
struct ConfigText {
  std::vector<std::string> lines;
  std::vector<ConfigEntry> entries;
};

/// Reads `bytes` as a configuration file of `kind`. Lines may be of any length;
/// every byte sequence reads (a line that fits no form is an entry of its own).
ConfigText readConfigText(std::string_view bytes, ConfigKind kind);

/// One entry of a configuration file read in place: ConfigEntry's fields as
/// views into the bytes read, or, for a value continued over lines, into its
/// text's joined values.
struct ConfigEntryView {
  std::string_view section, name, value;
  std::size_t firstLine = 0;
  std::size_t lineCount = 1;
};

/// A configuration file's text read in place, as ConfigText reads it: its
/// lines and views valid while the bytes read live. A move keeps the views
/// into `joined` valid.
struct ConfigTextView {
  std::vector<std::string_view> lines;
  std::vector<ConfigEntryView> entries;
  /// The values continued over lines, each joined once.
  std::deque<std::string> joined;
};

/// Reads `bytes` as readConfigText does, without a copy of its lines and
/// entries.
ConfigTextView readConfigTextView(std::string_view bytes, ConfigKind kind);

/// A line without its line end.
std::string_view lineWithoutEnd(std::string_view line);

/// The line end that a line added to `text` should have: that of its first line
/// with one, "\r\n" when no line has one.
std::string_view lineEndOf(const ConfigText& text);

/// The lines joined: the bytes of the file.
std::string configTextBytes(const ConfigText& text);

/// The identity of each entry of `text`, by index: two entries of two readings
/// are the same entry exactly when their identities are equal. It holds the
/// section and the name without regard to ASCII letter case, and which
/// occurrence of that section and name the entry is (the first, the
/// second, ...), so that a repeated key is told from its earlier copies.
std::vector<std::string> entryIdentities(const ConfigText& text);

/// True when the two texts are equal without regard to ASCII letter case.
bool sameConfigName(std::string_view a, std::string_view b);

/// A hash of the text that two texts equal without regard to ASCII letter
/// case share.
std::size_t configNameHash(std::string_view text, std::size_t seed = 0);

}  // namespace common
