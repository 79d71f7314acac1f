// The entries of a watched tree's list file, read in tree order. The files
// of one folder come together, right after the folder's own line when the
// installation made it, so each folder is looked at once: whether it is
// still a folder of the tree (there, and reached through no symbolic link),
// and what it holds, in one reading. A folder that is gone gives its entries
// as gone; one reached through a link now is outside the tree, and its
// entries are refused unread.
#include "remover/tree_list.h"

#include <string>
#include <string_view>
#include <vector>

#include "conkit/line_list.h"
#include "conkit/text_format.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/text_file.h"
#include "remover/added_files.h"
#include "remover/added_folders.h"
#include "remover/entry_lookup.h"
#include "remover/removal.h"

namespace remover {

namespace {

/// What a folder of the list is now.
enum class FolderKind { ofTheTree, gone, outside };

/// The folder whose entries the scan is meeting.
struct CurrentFolder {
  bool entered = false;
  std::string part;  ///< its path below the watched directory, with its backslash ("" for the directory)
  FolderKind kind = FolderKind::ofTheTree;
  DirectoryEntries entries;
};

std::string_view withoutBackslash(std::string_view path) {
  return path.ends_with('\\') ? path.substr(0, path.size() - 1) : path;
}

void enterFolder(CurrentFolder& current, const Text255& directory, std::string_view part) {
  current.entered = true;
  current.part = part;
  const std::string_view below = withoutBackslash(part);
  const Text255 folder = below.empty() ? directory : directory + "\\" + below;
  if (below.empty() || platform::reachedWithoutLinks(directory, below)) {
    current.kind = readDirectoryEntries(folder, current.entries) ? FolderKind::ofTheTree : FolderKind::gone;
    return;
  }
  platform::SearchRecord record;
  const bool there = platform::findFirstFile(folder, platform::attrAnyEntry, record) == 0 &&
                     (record.attribute & platform::attrDirectory);
  current.kind = there ? FolderKind::outside : FolderKind::gone;
}

Text255 fieldOf(FolderKind kind) {
  if (kind == FolderKind::outside) return refusedField();
  return kind == FolderKind::gone ? Text255(" (del)") : Text255("(dir)");
}

}  // namespace

bool scanTreeListFile(const Text255& listPath, const Text255& directory, bool removeMode) {
  CurrentFolder current;
  // The folders of the list that are there, in tree order: erased once
  // their files have gone.
  std::vector<Text255> folders;
  const bool whole = scanListEntries(listPath, directory, true, [&](const Text255& entry, const Text255& fullPath) {
    const std::string_view path = entry.view();
    const std::size_t slash = path.find_last_of("\\/");
    const std::string_view part = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    const Text255 name(path.substr(part.size()));
    if (!current.entered || part != current.part) enterFolder(current, directory, part);

    if (name.length() == 0 && !part.empty()) {
      if (removeMode && current.kind == FolderKind::ofTheTree) folders.push_back(withoutBackslash(fullPath.view()));
      conkit::appendLine(treeEntryLine(fullPath, fieldOf(current.kind)), false);
      return true;
    }
    if (current.kind != FolderKind::ofTheTree) {
      conkit::appendLine(treeEntryLine(fullPath, current.kind == FolderKind::gone ? Text255(" (del)")
                                                                                  : refusedField()),
                         false);
      return true;
    }
    return scanEntry(current.entries, name, entry, fullPath, removeMode, true);
  });
  if (!whole || (removeMode && !showEntriesLeftInPlace())) return false;

  if (folders.empty()) return true;
  if (!settleMoves()) return false;
  eraseAddedFolders(folders);
  return true;
}

Text255 treeEntryLine(const Text255& fullPath, const Text255& info) {
  const std::string_view path = fullPath.view();
  Text255 column = fullPath;
  if (path.size() > static_cast<std::size_t>(pathColumn)) {
    // A folder's name is the part before its backslash, which stays at the end.
    column = path.ends_with('\\') ? fitPath(Text255(withoutBackslash(path)), pathColumn - 1) + "\\"
                                  : fitPath(fullPath, pathColumn);
  }
  while (column.length() < static_cast<std::size_t>(pathColumn)) column += ' ';
  return conkit::leftPart(column, pathColumn) + info;
}

}  // namespace remover
