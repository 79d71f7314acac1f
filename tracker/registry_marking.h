// The marked copy of a Wine registry file (system.reg, user.reg): the file
// after the installation, each line of a key or value that the installation
// added or changed marked with "!". Keys and values are compared by key path
// and value name, whatever their place in the file, and their text whole at
// any length; a key's timestamp and its "#time=" line are Wine's bookkeeping,
// never a change.
#pragma once
#include <string>
#include <string_view>

#include "conkit/text255.h"
#include "platform/dos/text_file.h"

namespace tracker {

/// A marked copy and what it tells.
struct RegistryMarking {
  /// Every line of the file after, in order and with its own line end, "!"
  /// before each line of a key header or value that the file before lacks
  /// (the same key path and value name, ASCII letter case aside), or holds with
  /// another value. A line of no key or value (a blank, a comment, a "#time="
  /// line) is never marked; another line of its own (such as "#class=...") is
  /// marked when the key before lacks it.
  std::string text;
  /// A line is marked, or a key or value of the file before is gone.
  bool changed = false;
};

/// Marks `after` against `before`; with `before` null (a file the
/// installation created) every key and value is marked and the file counts as
/// changed.
RegistryMarking markRegistryText(const std::string* before, std::string_view after);

/// The comparison's result for a registry file: reads the copy from before
/// (unless `created`) and the copy after whole, writes the marked copy into
/// `result` (open for writing) and returns whether the file changed. A file
/// that cannot be read leaves its DOS error as the pending I/O status and
/// counts as changed.
bool writeMarkedRegistry(const conkit::Text255& beforePath, bool created, const conkit::Text255& afterPath,
                         platform::TextFile& result);

}  // namespace tracker
