// What the unit tests of the file services do to host files behind the
// platform's back.
#pragma once
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace platform {

/// Takes every write permission from a host file or folder: a read-only
/// file, or a folder (a drive's root: a diskette with its tab open) that
/// refuses new entries.
inline void makeReadOnly(const std::string& host) {
  namespace fs = std::filesystem;
  fs::permissions(host, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

/// A small tmpfs mounted on a host folder for as long as it lives: a full
/// disk. Mounting needs root and the right to mount; `mounted` says whether
/// it was done (a test skips without it).
struct SmallTmpfs {
  std::string folder;
  bool mounted = false;
  SmallTmpfs(std::string folder, const std::string& size) : folder(std::move(folder)) {
    mounted = geteuid() == 0 && mount("tmpfs", this->folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  ~SmallTmpfs() {
    if (mounted) umount2(folder.c_str(), MNT_DETACH);
  }
};

}  // namespace platform
