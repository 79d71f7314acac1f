// Walks of a folder tree, folder by folder, for its listing and its marking.
#include "platform/dos/tree_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dir_search.h"
#include "platform/dos/folder_read.h"
#include "platform/dos_errors.h"

namespace platform {

namespace {

// A folder to be walked, as its parent's reading found it.
struct Subfolder {
  std::string hostName;
  std::string name;
  uint8_t attribute;
};

// One walk of a tree.
struct Walk {
  bool marking;
  bool clearing;
  std::size_t longest;
  const NameSet* known;
  bool knownOrdered;
  const std::function<void(std::string_view path, uint8_t attribute)>& take;
  uint32_t leftOut = 0;
  /// The folders entered, by device and inode: each is walked once.
  std::set<std::pair<dev_t, ino_t>> visited;
};

bool isFolderLine(std::string_view line) { return !line.empty() && line.back() == '\\'; }

// The known names of the folder at `prefix`: when the known lines are in tree
// order, its files are the lines after its own and before the next folder's.
KnownNames knownOf(const Walk& walk, std::string_view prefix) {
  KnownNames names;
  names.set = walk.known;
  names.prefix = prefix;
  if (!walk.known || !walk.knownOrdered) return names;
  uint32_t first = 0;
  if (!prefix.empty()) {
    const uint32_t at = nameIndex(*walk.known, prefix);
    if (at == noName) return names;  // a folder new since: none of its names is known
    first = at + 1;
  }
  uint32_t last = first;
  while (last < nameCount(*walk.known) && !isFolderLine(nameAt(*walk.known, last))) ++last;
  names.ordered = true;
  names.first = first;
  names.last = last;
  return names;
}

// Walks the folder open as `fd` (host path `host`) whose path in the tree is
// `prefix` ("" for the root, else ending in a backslash).
void walkFolder(Walk& walk, int fd, const std::string& host, const std::string& prefix) {
  const KnownNames known = knownOf(walk, prefix);
  ReadOptions options;
  options.walking = true;
  options.details = walk.marking;
  options.clearArchive = walk.clearing;
  const uint8_t mask = walk.marking ? attrAnyEntry : static_cast<uint8_t>(attrArchive | attrDirectory);
  std::vector<Subfolder> subfolders;
  std::string path;
  readFolderEntries(host, fd, "*.*", mask, options, walk.known ? &known : nullptr, [&](const FolderEntry& entry) {
    const bool folder = entry.attribute & attrDirectory;
    if (folder && entry.ownFolder && !(entry.attribute & (attrHidden | attrSystem))) {
      subfolders.push_back({std::string(entry.hostName), std::string(entry.name), entry.attribute});
      return;
    }
    // A link to a folder, or a hidden or system folder, is no part of the
    // tree's list; the marking meets it as a search would.
    if (folder && !walk.marking) return;
    path.assign(prefix);
    path.append(entry.name);
    if (folder) path += '\\';
    if (path.size() > walk.longest) {
      ++walk.leftOut;
      return;
    }
    walk.take(path, entry.attribute);
  });
  for (const Subfolder& subfolder : subfolders) {
    path = prefix + subfolder.name + '\\';
    if (path.size() > walk.longest) {
      ++walk.leftOut;
      continue;
    }
    // Opened without following a link: one put in a folder's place since its
    // reading leads nowhere.
    const int child = openat(fd, subfolder.hostName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) continue;
    struct stat st;
    if (fstat(child, &st) == 0 && walk.visited.insert({st.st_dev, st.st_ino}).second) {
      walk.take(path, subfolder.attribute);
      walkFolder(walk, child, (host == "/" ? "" : host) + "/" + subfolder.hostName, path);
    }
    close(child);
  }
}

uint16_t walkTree(std::string_view directory, std::string_view leftAlone, Walk& walk) {
  // The folder left alone counts as met already.
  if (!leftAlone.empty()) {
    const ResolvedPath alone = resolvePath(leftAlone);
    struct stat st;
    if (!alone.error && alone.exists && stat(alone.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      walk.visited.insert({st.st_dev, st.st_ino});
  }
  std::string folderPath(directory);
  if (!folderPath.empty() && folderPath.back() == ':') folderPath += '.';
  const ResolvedPath root = resolveForReading(folderPath);
  if (root.error) return lastDosError = root.error;
  walk.clearing = walk.marking && !root.writeProtected;
  const int fd = root.exists ? open(root.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (fd < 0) return lastDosError = errPathNotFound;
  struct stat st;
  if (fstat(fd, &st) == 0) walk.visited.insert({st.st_dev, st.st_ino});
  walkFolder(walk, fd, root.host, "");
  close(fd);
  return lastDosError = 0;
}

// The next part of a path from `at` on: up to and with its backslash, or the rest.
std::string_view nextPart(std::string_view path, std::size_t& at) {
  const std::size_t end = path.find('\\', at);
  const std::size_t stop = end == std::string_view::npos ? path.size() : end + 1;
  std::string_view part = path.substr(at, stop - at);
  at = stop;
  return part;
}

}  // namespace

uint16_t findAllTreeNames(std::string_view directory, std::size_t longest,
                          const std::function<void(std::string_view path)>& take, const NameSet* known,
                          uint32_t& leftOut, std::string_view leftAlone) {
  const std::function<void(std::string_view, uint8_t)> takePath = [&](std::string_view path, uint8_t) {
    take(path);
  };
  Walk walk{false, false, longest, known, known && inTreeOrder(*known), takePath, 0, {}};
  const uint16_t code = walkTree(directory, leftAlone, walk);
  leftOut = walk.leftOut;
  return code;
}

uint16_t clearArchiveBitsInTree(std::string_view directory, std::size_t longest,
                                const std::function<void(std::string_view path, uint8_t attribute)>& take,
                                uint32_t& leftOut, std::string_view leftAlone) {
  Walk walk{true, false, longest, nullptr, false, take, 0, {}};
  const uint16_t code = walkTree(directory, leftAlone, walk);
  leftOut = walk.leftOut;
  return code;
}

int compareInTreeOrder(std::string_view a, std::string_view b) {
  std::size_t atA = 0, atB = 0;
  for (;;) {
    if (atA == a.size() || atB == b.size()) return (atA == a.size() ? 0 : 1) - (atB == b.size() ? 0 : 1);
    std::string_view partA = nextPart(a, atA);
    std::string_view partB = nextPart(b, atB);
    const bool folderA = isFolderLine(partA), folderB = isFolderLine(partB);
    if (folderA != folderB) return folderA ? 1 : -1;
    if (folderA) {
      partA.remove_suffix(1);
      partB.remove_suffix(1);
    }
    if (int order = compareInSearchOrder(partA, partB)) return order;
  }
}

bool inTreeOrder(const NameSet& lines) {
  for (uint32_t i = 1; i < nameCount(lines); ++i)
    if (compareInTreeOrder(nameAt(lines, i - 1), nameAt(lines, i)) >= 0) return false;
  return true;
}

}  // namespace platform
