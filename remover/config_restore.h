// The put-back of one configuration file (an .ini file, a Wine registry
// file): from its text before the installation, the text the installation
// left and the file as it is now, the file with what the installation changed
// undone and what anybody changed since kept as it is.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/config_entries.h"

namespace remover {

/// What the put-back did with one entry of the file, or why it left it.
enum class PutBackStep {
  takenOut,         ///< added by the installation, still its text: out
  oldTextBack,      ///< changed by it, still its new text: its old text again
  putBackIn,        ///< removed by it: back in its section or key
  sectionTakenOut,  ///< a section or key it added, left empty: out
  leftAsItIs,       ///< changed since the installation: left as it is
};

/// One step, with the entry it concerns.
struct PutBackNote {
  PutBackStep step;
  std::string section;  ///< the ini section or registry key ("" before the first header)
  std::string line;     ///< the entry's first line without its end (a header's own line)
};

/// The file put back and what was done to get it.
struct PutBack {
  std::string bytes;
  std::vector<PutBackNote> notes;
};

/// The text the installation left, from its marked copy: the marks taken off.
/// A registry file's marked copy has "!" before the lines of the entries the
/// installation added or changed, and no line of a registry file begins with
/// "!", so every leading "!" is a mark. An .ini file's has "!" before each
/// line that the text from before (`old`) lacks: a line beginning with "!"
/// is unmarked when it is itself one of the old text's lines (the marked
/// copy keeps a line's first 255 characters, and so do these comparisons).
std::string unmarkedText(std::string_view marked, const common::ConfigText& old, common::ConfigKind kind);

/// The three-way rule, entry by entry (entries are the same by their
/// identity, common::entryIdentities). An entry the installation added that
/// still holds its text goes; one it changed that still holds its new text
/// gets the old text's lines again; one it removed that the file lacks comes
/// back after the entry before it in the old text (the section's header when
/// none of those is left; a whole section it removed comes back after the
/// section before it); a section it added that is then empty goes, and the
/// blank line before it too when the section ends without one. Everything else stays
/// as it is, and what changed since in a section the installation touched is
/// noted leftAsItIs. Lines taken from the old text come back byte for byte.
/// A file already put back gives its own bytes and no notes. `kind` is the
/// kind the three were read as.
PutBack putBackText(const common::ConfigText& old, const common::ConfigText& installed,
                    const common::ConfigText& now, common::ConfigKind kind);

}  // namespace remover
