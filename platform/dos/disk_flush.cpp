// Putting what was written on its disk (disk_flush.h).
#include "platform/dos/disk_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/dos/drives.h"

namespace platform {

namespace {

// Opens the host folder and puts it on its disk with `flush`: fsync for the
// entries made, renamed or removed in it, syncfs for everything written to
// its file system. 0 when done (a file system that cannot flush a folder
// counts as done); otherwise the errno of the flush, or of the open when
// `opened` is false.
int flushHostFolder(const std::string& folder, int (*flush)(int), bool& opened) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  opened = fd >= 0;
  if (!opened) return errno;
  const int failure = flush(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
  close(fd);
  return failure;
}

// Flushes the folder that holds the entry of a DOS path (a drive's root
// itself for the root) as flushHostFolder does with `flush`; 0 or the DOS
// code.
uint16_t flushFolderOf(std::string_view path, int (*flush)(int)) {
  ResolvedPath resolved = resolvePath(path);
  if (resolved.error) return resolved.error;
  const std::string folder = resolved.isRoot ? resolved.host : hostFolderOf(resolved.host);
  bool opened = false;
  const int failure = flushHostFolder(folder, flush, opened);
  return failure ? dosErrorFromErrno(failure) : 0;
}

}  // namespace

std::string hostFolderOf(const std::string& host) {
  const std::size_t slash = host.find_last_of('/');
  return slash == 0 ? "/" : host.substr(0, slash);
}

bool syncFolderOf(const std::string& host) {
  bool opened = false;
  const int failure = flushHostFolder(hostFolderOf(host), fsync, opened);
  if (failure == 0 || !opened) return true;
  errno = failure;
  return false;
}

bool flushToDisk(int fd, const std::string& host) {
  if (fsync(fd) != 0) return false;
  // A new file is only safe once its folder is on the disk too.
  return syncFolderOf(host);
}

uint16_t flushDisk(std::string_view path) { return flushFolderOf(path, syncfs); }

uint16_t flushFolder(std::string_view path) { return flushFolderOf(path, fsync); }

}  // namespace platform
