// Drive letters over host folders and DOS paths over host paths.
#include "platform/dos/drives.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_errors.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/folder_names.h"

namespace platform {

namespace {

// The prefix folder and its dosdevices folder, read again after reloadDrives.
std::string prefixFolder;
std::string deviceFolder;
bool deviceFolderKnown = false;

const std::string& dosDevices() {
  if (!deviceFolderKnown) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix && *prefix) {
      prefixFolder = prefix;
    } else {
      const char* home = std::getenv("HOME");
      prefixFolder = std::string(home ? home : "") + "/.wine";
    }
    deviceFolder = prefixFolder + "/dosdevices";
    deviceFolderKnown = true;
  }
  return deviceFolder;
}

std::string realPathOf(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return {};
  return buffer;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host entry of `folder` that the DOS name `name` matches: its exact
// spelling first, then any entry equal but for ASCII letter case. Empty when
// nothing matches. `folderStat`, when given, is the folder's stat made during
// this resolution; `exactStat` gets the lstat of an exact match (a mode of 0
// otherwise).
std::string findEntry(const std::string& folder, const struct stat* folderStat, const std::string& name,
                      struct stat& exactStat) {
  std::string exact = cp437ToUtf8(name);
  if (lstat((folder + "/" + exact).c_str(), &exactStat) == 0) return exact;
  exactStat.st_mode = 0;
  return caseVariantIn(folder, folderStat, name);
}

std::string joinHost(const std::string& root, const std::vector<std::string>& parts) {
  std::string host = root == "/" ? std::string() : root;
  for (const std::string& part : parts) host += "/" + part;
  return host.empty() ? "/" : host;
}

// The DOS components of a path, separators "\" and "/", empty ones dropped.
std::vector<std::string> splitDosPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The drive roots worked out so far, by letter. Working a root out anew
// takes a readlink of every component of the link and of its target, and
// every path resolution needs its drive's root. A remembered root is used
// while the link still leads to the folder it led to and the remembered path
// still names that folder (the same device and inode both ways): two stats,
// which also see a link that was replaced or a folder on the way that moved.
struct KnownRoot {
  bool known = false;
  std::string root;
  dev_t device = 0;
  ino_t inode = 0;
  /// Its file system was mounted for writing when last asked. Only this is
  /// remembered: a file system remounted read-only since refuses the write
  /// itself with the same "write-protected", and a read-only one is asked
  /// again each time, so that a retry sees it made writable.
  bool mountWritable = false;
};
KnownRoot knownRoots[26];

bool sameFolder(const struct stat& st, const KnownRoot& known) {
  return S_ISDIR(st.st_mode) && st.st_dev == known.device && st.st_ino == known.inode;
}

std::string linkOf(char letter) { return dosDevices() + "/" + static_cast<char>(letter - 'A' + 'a') + ":"; }

// What driveRoot gives, through the remembered root while it holds; the stat
// of the root comes back in rootStat (when the root is not empty).
std::string currentRoot(char letter, struct stat& rootStat) {
  KnownRoot& known = knownRoots[letter - 'A'];
  struct stat viaLink;
  if (known.known && stat(linkOf(letter).c_str(), &viaLink) == 0 && sameFolder(viaLink, known) &&
      stat(known.root.c_str(), &rootStat) == 0 && sameFolder(rootStat, known))
    return known.root;
  known = KnownRoot();
  std::string root = driveRoot(letter);
  if (root.empty() || stat(root.c_str(), &rootStat) != 0) return {};
  known.known = true;
  known.root = root;
  known.device = rootStat.st_dev;
  known.inode = rootStat.st_ino;
  return root;
}

bool rootWriteProtected(char letter, const std::string& root, const struct stat& rootStat) {
  if (!(rootStat.st_mode & S_IWUSR)) return true;
  KnownRoot& known = knownRoots[letter - 'A'];
  if (known.known && known.root == root && known.mountWritable) return false;
  struct statvfs vfs;
  const bool readOnly = statvfs(root.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
  if (known.known && known.root == root) known.mountWritable = !readOnly;
  return readOnly;
}

// The folders of the last few absolute paths, each reached from its drive's
// root through exact names only: most calls name entries of one or two
// folders (a copy from one folder into another), and walking there again
// costs a look at every component. A remembered folder is used while the
// drive's link still leads to the root it was found under and its host path
// still names the same folder (device and inode): a folder renamed, replaced
// or moved, or a link on the way changed, shows as another inode or none.
// Only exact names are remembered: an entry that appears later in the
// exact spelling of a name matched in another case would win over it.
struct KnownFolder {
  bool known = false;
  std::string key;   ///< drive letter and the DOS names as given, "C\SAVE"
  std::string root;  ///< the drive's root it was found under
  std::string host;
  dev_t device = 0;
  ino_t inode = 0;
};
constexpr std::size_t knownFolderCount = 4;
KnownFolder knownFolders[knownFolderCount];
std::size_t nextKnownFolder = 0;

// The key of the folder part of names (all but the last) on `drive`.
std::string folderKey(char drive, const std::vector<std::string>& names) {
  std::string key(1, drive);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    key += '\\';
    key += names[i];
  }
  return key;
}

// The remembered folder for `key` while it holds, its stat in folderStat and
// the stat of its drive's root in rootStat; null otherwise.
const KnownFolder* knownFolderFor(const std::string& key, struct stat& rootStat, struct stat& folderStat) {
  for (KnownFolder& folder : knownFolders) {
    if (!folder.known || folder.key != key) continue;
    const char letter = key[0];
    const KnownRoot& root = knownRoots[letter - 'A'];
    if (root.known && root.root == folder.root && stat(linkOf(letter).c_str(), &rootStat) == 0 &&
        sameFolder(rootStat, root) && stat(folder.host.c_str(), &folderStat) == 0 && S_ISDIR(folderStat.st_mode) &&
        folderStat.st_dev == folder.device && folderStat.st_ino == folder.inode)
      return &folder;
    folder.known = false;
    return nullptr;
  }
  return nullptr;
}

void rememberFolder(std::string key, const std::string& root, const std::string& host, const struct stat& st) {
  KnownFolder& folder = knownFolders[nextKnownFolder];
  nextKnownFolder = (nextKnownFolder + 1) % knownFolderCount;
  folder.known = true;
  folder.key = std::move(key);
  folder.root = root;
  folder.host = host;
  folder.device = st.st_dev;
  folder.inode = st.st_ino;
}

void forgetFolders() {
  for (KnownFolder& folder : knownFolders) folder = KnownFolder();
}

// The last component of a resolution: `name` in the host folder `folder`
// whose stat is folderStat, as resolvePath gives it.
void resolveLast(ResolvedPath& result, const std::string& folder, const struct stat* folderStat,
                 const std::string& name) {
  struct stat entryStat;
  std::string entry = findEntry(folder, folderStat, name, entryStat);
  result.exists = !entry.empty();
  if (result.exists && entryStat.st_mode != 0 && !S_ISLNK(entryStat.st_mode)) {
    result.entryKnown = true;
    result.entry = entryStat;
  }
  result.host = (folder == "/" ? std::string() : folder) + "/" + (entry.empty() ? cp437ToUtf8(name) : entry);
}

// A DOS path taken apart: its drive (the current one when it names none),
// whether it starts at the root, and its names as given.
struct PathParts {
  char drive = 'C';
  bool hasDrive = false;
  bool absolute = false;
  std::string current;  ///< the current directory, when the path needs it
  std::vector<std::string> given;
};

PathParts partsOf(std::string_view dosPath) {
  PathParts parts;
  std::string_view rest = dosPath;
  parts.hasDrive = rest.size() >= 2 && rest[1] == ':';
  if (parts.hasDrive) rest.remove_prefix(2);
  parts.absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if (!parts.hasDrive || !parts.absolute) parts.current = currentDirectory();
  parts.drive = parts.hasDrive ? upperAscii(dosPath[0]) : parts.current[0];
  parts.given = splitDosPath(rest);
  return parts;
}

// The DOS names of the path in the order walked from the root of `drive`: a
// relative path begins at the current directory of the current drive, or at
// the root of another drive.
std::vector<std::string> namesFrom(PathParts& parts, char drive) {
  std::vector<std::string> names;
  if (!parts.absolute && drive == parts.current[0]) names = splitDosPath(std::string_view(parts.current).substr(2));
  for (std::string& name : parts.given) names.push_back(std::move(name));
  return names;
}

// Resolves the last name in the folder remembered for `key` while it holds;
// false when none does.
bool resolveInKnownFolder(ResolvedPath& result, const std::string& key, const std::string& name) {
  struct stat rootStat, folderStat;
  const KnownFolder* folder = knownFolderFor(key, rootStat, folderStat);
  if (!folder) return false;
  result.writeProtected = rootWriteProtected(result.drive, folder->root, rootStat);
  resolveLast(result, folder->host, &folderStat, name);
  return true;
}

// Walks the names from the drive's root `root`, whose stat is rootStat, as
// resolvePath gives the outcome. `key`, when given, is the key of the folder
// of the last name: the folder is remembered under it when every folder on
// the way was an exact match.
void walkNames(ResolvedPath& result, const std::string& root, const struct stat& rootStat,
               const std::vector<std::string>& names, std::optional<std::string> key) {
  std::vector<std::string> hostParts;
  std::string folder = root;
  // The stat of `folder` while it is known: the lstat of an entry that is no
  // link already tells what a stat would.
  struct stat folderStat = rootStat;
  bool folderKnown = true;
  // Every folder on the way is an exact match: the last one may be remembered.
  bool exactWay = key.has_value();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    bool last = i + 1 == names.size();
    if (name == ".") continue;
    if (name == "..") {
      if (hostParts.empty()) {
        result.error = errPathNotFound;
        return;
      }
      hostParts.pop_back();
      folder = joinHost(root, hostParts);
      folderKnown = false;
      continue;
    }
    if (last) {
      if (exactWay) rememberFolder(std::move(*key), root, folder, folderStat);
      resolveLast(result, folder, folderKnown ? &folderStat : nullptr, name);
      return;
    }
    struct stat entryStat;
    std::string entry = findEntry(folder, folderKnown ? &folderStat : nullptr, name, entryStat);
    if (entry.empty()) {
      result.error = errPathNotFound;
      return;
    }
    if (entryStat.st_mode == 0) exactWay = false;
    hostParts.push_back(entry);
    folder = joinHost(root, hostParts);
    folderKnown = S_ISDIR(entryStat.st_mode) || stat(folder.c_str(), &entryStat) == 0;
    if (!folderKnown || !S_ISDIR(entryStat.st_mode)) {
      result.error = errPathNotFound;
      return;
    }
    folderStat = entryStat;
  }
  // The path ends at a folder reached through "." or "..", or at the root.
  result.host = folder;
  result.exists = true;
  result.isRoot = hostParts.empty();
}

}  // namespace

void reloadDrives() {
  deviceFolderKnown = false;
  for (KnownRoot& known : knownRoots) known = KnownRoot();
  forgetFolders();
}

const std::string& winePrefixFolder() {
  dosDevices();
  return prefixFolder;
}

std::string driveRoot(char letter) {
  letter = upperAscii(letter);
  if (letter < 'A' || letter > 'Z') return {};
  std::string entry = linkOf(letter);
  struct stat st;
  if (lstat(entry.c_str(), &st) != 0) return letter == 'Z' ? "/" : std::string();
  std::string root = realPathOf(entry);
  if (root.empty() || !isDirectory(root)) return {};
  return root;
}

ResolvedPath resolvePath(std::string_view dosPath) {
  ResolvedPath result;
  // A DOS path ends at its first NUL byte (ASCIIZ); what follows would reach
  // the host's calls, which end it there too, past the checks made here.
  PathParts parts = partsOf(dosPath.substr(0, dosPath.find('\0')));
  result.drive = parts.drive;
  const bool driveLetter = result.drive >= 'A' && result.drive <= 'Z';

  // A folder remembered from an earlier absolute path: only its entry is
  // looked up. Paths with "." or ".." take the whole way.
  bool plain = parts.hasDrive && parts.absolute && driveLetter && parts.given.size() >= 2;
  for (const std::string& name : parts.given)
    if (name == "." || name == "..") plain = false;
  std::optional<std::string> key;
  if (plain) {
    key = folderKey(result.drive, parts.given);
    if (resolveInKnownFolder(result, *key, parts.given.back())) return result;
  }

  struct stat rootStat;
  std::string root = driveLetter ? currentRoot(result.drive, rootStat) : std::string();
  if (root.empty()) {
    result.error = errDriveNotReady;
    return result;
  }
  result.writeProtected = rootWriteProtected(result.drive, root, rootStat);
  walkNames(result, root, rootStat, namesFrom(parts, result.drive), std::move(key));
  return result;
}

std::string dosPathOf(const std::string& hostPath) {
  std::string real = realPathOf(hostPath);
  if (real.empty()) real = hostPath;
  // The longest root wins; among equals the first letter; Z: when none holds it.
  char bestDrive = 'Z';
  std::size_t bestLength = 0;
  bool found = false;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string root = driveRoot(letter);
    if (root.empty()) continue;
    bool inside = root == "/" || real == root ||
                  (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                   real[root.size()] == '/');
    std::size_t length = root == "/" ? 0 : root.size();
    if (inside && (!found || length > bestLength)) {
      bestDrive = letter;
      bestLength = length;
      found = true;
    }
  }
  std::string dos;
  dos += bestDrive;
  dos += ":";
  std::string dosName;
  for (const std::string& part : splitDosPath(std::string_view(real).substr(bestLength))) {
    dos += "\\";
    dos += dosNameOf(part, dosName) ? dosName : part;
  }
  if (dos.size() == 2) dos += "\\";
  return dos;
}

std::string currentDirectory() {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return "C:\\";
  return dosPathOf(buffer);
}

char currentDrive() { return currentDirectory()[0]; }

}  // namespace platform
