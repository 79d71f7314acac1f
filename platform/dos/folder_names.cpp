// Remembered folder listings, kept current by inotify.
//
// Why a remembered listing gives what a reading now would give:
// - The watch is placed on the very folder that is then read (through its
//   open descriptor), before the reading starts. Every entry made, removed or
//   renamed in it after that is reported, by whatever process, and the kernel
//   queues the notice before the call that made the change returns. The
//   notices that arrived during the reading are applied after it: for a name
//   they concern, the last one tells how the name stands, and a name they do
//   not concern was the same all through the reading, which then saw it
//   rightly.
// - Before a listing is used, the queue is read to its end. A change that was
//   complete before the lookup began is then in the listing; one still under
//   way is a race that a reading of the folder would lose just the same.
// - A lookup first finds which folder its path leads to now (device and
//   inode by stat, the caller's or its own), then reads the queue: a remembered folder that was
//   deleted cannot pass for a new one that got its inode number, because the
//   watch keeps the old inode until its removal notice is queued.
// - Notices can be lost only by an overflowing queue, which says so: then
//   every listing is forgotten. A folder that goes away, moves or is
//   unmounted is forgotten. Only local file systems are trusted, whose every
//   change passes through this kernel; a network or user-space file system
//   can change behind its back, and its folders are read at each lookup.
// - A forked child has the parent's notice queue, and reading it would take
//   notices from the parent: the child forgets everything and starts its own.
// Without inotify (or /proc, through which the open folder is watched) every
// lookup reads the folder.
#include "platform/dos/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/dos_names.h"

namespace platform {

namespace {

// A few folders are enough for a program that works in a handful at a time.
// A folder is remembered up to entryLimit entries, since a removal of that
// many files looks up names in it and in its folder of A: once a file, and
// reading it whole each time would make the removal quadratic; past that it is
// read at each lookup rather than held in memory. The remembered entries of all
// folders together stay within entryBudget (about 150 bytes each): the least
// used folders go first.
constexpr std::size_t folderLimit = 8;
constexpr std::size_t entryLimit = rememberedEntryLimit;
constexpr std::size_t entryBudget = 2 * entryLimit;

constexpr uint32_t watchedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t folderGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

struct RememberedFolder {
  int watch = -1;
  dev_t device = 0;
  ino_t inode = 0;
  /// Host names by the upper-case form of their DOS names.
  std::unordered_map<std::string, std::vector<std::string>> byUpperName;
  std::size_t entries = 0;
  uint64_t lastUse = 0;
};

struct Notices {
  int queue = -1;  ///< the inotify descriptor, -1 when there is none
  bool started = false;
  std::vector<RememberedFolder> folders;
  uint64_t uses = 0;
};

std::mutex lock;
Notices notices;

// The file systems whose every change passes through this kernel.
bool noticesComplete(const struct statfs& fs) {
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

void forgetAll() {
  if (notices.queue >= 0) close(notices.queue);
  notices.queue = -1;
  notices.started = false;
  notices.folders.clear();
}

void lockForFork() { lock.lock(); }
void unlockAfterFork() { lock.unlock(); }
void startAfresh() {
  forgetAll();
  lock.unlock();
}

bool startNotices() {
  if (!notices.started) {
    static const bool forkHandled = pthread_atfork(lockForFork, unlockAfterFork, startAfresh) == 0;
    notices.started = true;
    notices.queue = forkHandled ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
  }
  return notices.queue >= 0;
}

void addName(RememberedFolder& folder, std::string_view hostName) {
  std::string dosName;
  if (hostName == "." || hostName == ".." || !dosNameOf(hostName, dosName)) return;
  std::vector<std::string>& names = folder.byUpperName[upperAsciiText(dosName)];
  if (std::find(names.begin(), names.end(), hostName) != names.end()) return;
  names.emplace_back(hostName);
  ++folder.entries;
}

void removeName(RememberedFolder& folder, std::string_view hostName) {
  std::string dosName;
  if (!dosNameOf(hostName, dosName)) return;
  auto found = folder.byUpperName.find(upperAsciiText(dosName));
  if (found == folder.byUpperName.end()) return;
  std::vector<std::string>& names = found->second;
  auto name = std::find(names.begin(), names.end(), hostName);
  if (name == names.end()) return;
  names.erase(name);
  --folder.entries;
  if (names.empty()) folder.byUpperName.erase(found);
}

std::vector<RememberedFolder>::iterator folderWatched(int watch) {
  return std::find_if(notices.folders.begin(), notices.folders.end(),
                      [&](const RememberedFolder& folder) { return folder.watch == watch; });
}

// Takes a folder out of the memory; its watch goes too unless it is gone.
void dropFolder(std::vector<RememberedFolder>::iterator folder, bool removeWatch) {
  if (removeWatch) inotify_rm_watch(notices.queue, folder->watch);
  notices.folders.erase(folder);
}

void dropLeastUsed() {
  dropFolder(std::min_element(notices.folders.begin(), notices.folders.end(),
                              [](const RememberedFolder& a, const RememberedFolder& b) { return a.lastUse < b.lastUse; }),
             true);
}

std::size_t rememberedEntries() {
  std::size_t entries = 0;
  for (const RememberedFolder& folder : notices.folders) entries += folder.entries;
  return entries;
}

// Applies one notice; false when the listings cannot be trusted any more.
bool applyNotice(const inotify_event& notice) {
  if (notice.mask & IN_Q_OVERFLOW) return false;
  auto folder = folderWatched(notice.wd);
  if (folder == notices.folders.end()) return true;  // a folder already dropped
  if (notice.mask & folderGone) {
    dropFolder(folder, !(notice.mask & IN_IGNORED));
    return true;
  }
  const std::string_view name(notice.name, strnlen(notice.name, notice.len));
  if (notice.mask & (IN_CREATE | IN_MOVED_TO)) addName(*folder, name);
  if (notice.mask & (IN_DELETE | IN_MOVED_FROM)) removeName(*folder, name);
  if (folder->entries > entryLimit) dropFolder(folder, true);
  return true;
}

// Reads the queue to its end and brings the listings up to date.
void readNotices() {
  alignas(inotify_event) char buffer[16384];
  while (notices.queue >= 0) {
    ssize_t got = read(notices.queue, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    if (got <= 0) {
      forgetAll();
      return;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
      if (!applyNotice(*notice)) {
        forgetAll();
        return;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
    }
    // A read gives every notice queued that fits: with room left for the
    // longest one, the queue was empty when it was read.
    if (static_cast<std::size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) return;
  }
}

RememberedFolder* folderAt(const struct stat& st) {
  for (RememberedFolder& folder : notices.folders)
    if (folder.device == st.st_dev && folder.inode == st.st_ino) return &folder;
  return nullptr;
}

std::string smallestVariant(const RememberedFolder& folder, const std::string& key) {
  auto found = folder.byUpperName.find(key);
  if (found == folder.byUpperName.end() || found->second.empty()) return {};
  return *std::min_element(found->second.begin(), found->second.end());
}

// Reads the folder whole: into `into` when given, else only for the variant.
std::string readVariant(DIR* dir, const std::string& key, RememberedFolder* into) {
  std::string found;
  std::string dosName;
  while (dirent* entry = readdir(dir)) {
    std::string_view hostName = entry->d_name;
    if (hostName == "." || hostName == "..") continue;
    // Past the limit the folder will not be remembered: no use filling it.
    if (into && into->entries <= entryLimit) addName(*into, hostName);
    if (!dosNameOf(hostName, dosName) || upperAsciiText(dosName) != key) continue;
    // Readdir order is arbitrary: among several case variants the bytewise
    // smallest wins, so the choice does not change between calls.
    if (found.empty() || hostName < found) found = hostName;
  }
  closedir(dir);
  return found;
}

std::string readVariant(const std::string& path, const std::string& key) {
  DIR* dir = opendir(path.c_str());
  return dir ? readVariant(dir, key, nullptr) : std::string();
}

// Reads the folder and remembers it where its notices are complete.
std::string readAndRemember(const std::string& path, const struct stat& st, const std::string& key) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat opened;
  struct statfs fs;
  int watch = -1;
  // A folder that is not the one the lookup found is only read.
  if (fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
      fstatfs(fd, &fs) == 0 && noticesComplete(fs)) {
    char opening[40];
    std::snprintf(opening, sizeof opening, "/proc/self/fd/%d", fd);
    watch = inotify_add_watch(notices.queue, opening, watchedChanges);
  }
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    if (watch >= 0) inotify_rm_watch(notices.queue, watch);
    return {};
  }
  if (watch < 0) return readVariant(dir, key, nullptr);

  // The same watch comes back for a folder watched already: its old listing goes.
  auto same = folderWatched(watch);
  if (same != notices.folders.end()) dropFolder(same, false);
  if (notices.folders.size() >= folderLimit) dropLeastUsed();
  RememberedFolder folder;
  folder.watch = watch;
  folder.device = st.st_dev;
  folder.inode = st.st_ino;
  folder.lastUse = ++notices.uses;
  const std::string found = readVariant(dir, key, &folder);
  if (folder.entries > entryLimit) {
    inotify_rm_watch(notices.queue, watch);
    return found;
  }
  while (!notices.folders.empty() && rememberedEntries() + folder.entries > entryBudget) dropLeastUsed();
  notices.folders.push_back(std::move(folder));
  // What changed while the folder was read.
  readNotices();
  const RememberedFolder* remembered = folderAt(st);
  return remembered ? smallestVariant(*remembered, key) : found;
}

}  // namespace

std::string caseVariantIn(const std::string& folder, const struct stat* folderStat, std::string_view dosName) {
  const std::string key = upperAsciiText(dosName);
  std::lock_guard<std::mutex> hold(lock);
  struct stat st;
  if (folderStat)
    st = *folderStat;
  else if (stat(folder.c_str(), &st) != 0)
    return {};
  if (!S_ISDIR(st.st_mode) || !startNotices()) return readVariant(folder, key);
  readNotices();
  if (notices.queue < 0) return readVariant(folder, key);
  if (RememberedFolder* remembered = folderAt(st)) {
    remembered->lastUse = ++notices.uses;
    return smallestVariant(*remembered, key);
  }
  return readAndRemember(folder, st, key);
}

void forgetFolderNames() {
  std::lock_guard<std::mutex> hold(lock);
  forgetAll();
}

std::size_t rememberedFolderCount() {
  std::lock_guard<std::mutex> hold(lock);
  return notices.folders.size();
}

}  // namespace platform
