// The lines of an earlier listing of a tree, read one by one beside a walk
// of the tree as it is now: both go in tree order (platform/dos/tree_order.h),
// so that the walk finds each of its paths among the lines by passing the
// lines before it, and never holds more of them than one folder's files.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/name_set.h"

namespace platform {

/// Where a walk stands in the known lines: the first line it has not passed.
struct KnownCursor {
  /// Gives the next line; false after the last.
  const std::function<bool(std::string& line)>& next;
  std::string line;
  bool have = false;  ///< there is such a line
  std::string previous;
  bool inOrder = true;  ///< every line so far came after the one before it
};

/// Goes on to the next known line (call it once first, for the first line).
/// A line that does not come after the one before it ends the lines, with
/// inOrder false: the lines cannot be merged with a walk.
void advance(KnownCursor& cursor);

/// Passes the known lines before `path` in tree order; true when the next
/// one is `path` itself, which is passed too.
bool passKnownUpTo(KnownCursor& cursor, std::string_view path);

/// The known files of the folder at `prefix` ("" for the root) into `files`,
/// by their names in it, sealed, passing them: the lines from the cursor on
/// that name files directly in the folder. In tree order they follow the
/// folder's own line, before any other line.
void takeKnownFiles(KnownCursor& cursor, std::string_view prefix, NameSet& files);

}  // namespace platform
