// Entry identity by device and inode, after the DOS paths are resolved.
#include "platform/dos/same_entry.h"

#include <sys/stat.h>

#include "platform/dos/drives.h"

namespace platform {

namespace {

bool identify(std::string_view dosPath, struct stat& st) {
  const ResolvedPath resolved = resolvePath(dosPath);
  return resolved.error == 0 && resolved.exists && stat(resolved.host.c_str(), &st) == 0;
}

}  // namespace

bool sameEntry(std::string_view a, std::string_view b) {
  struct stat first, second;
  if (!identify(a, first) || !identify(b, second)) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform
