// Known lines read beside a walk of a tree.
#include "platform/dos/known_lines.h"

#include "platform/dos/tree_order.h"

namespace platform {

void advance(KnownCursor& cursor) {
  cursor.previous.swap(cursor.line);
  cursor.have = cursor.next(cursor.line);
  // An equal line counts as out of order too; clearing have stops both loops below.
  if (cursor.have && compareInTreeOrder(cursor.previous, cursor.line) >= 0) cursor.inOrder = cursor.have = false;
}

bool passKnownUpTo(KnownCursor& cursor, std::string_view path) {
  while (cursor.have && compareInTreeOrder(cursor.line, path) < 0) advance(cursor);
  if (!cursor.have || cursor.line != path) return false;
  advance(cursor);
  return true;
}

void takeKnownFiles(KnownCursor& cursor, std::string_view prefix, NameSet& files) {
  clearNames(files);
  while (cursor.have && cursor.line.size() > prefix.size() && std::string_view(cursor.line).starts_with(prefix) &&
         cursor.line.find('\\', prefix.size()) == std::string::npos) {
    addName(files, std::string_view(cursor.line).substr(prefix.size()));
    advance(cursor);
  }
  // Until sealed, the cleared set has no slots and look-ups find nothing.
  sealNames(files);
}

}  // namespace platform
