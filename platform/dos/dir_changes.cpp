// DOS changes of directory entries (dir_changes.h). Each change is made once
// by a procedure that gives its code back, and made again while the user
// retries a critical error.
#include "platform/dos/dir_changes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/attributes.h"
#include "platform/dos/disk_flush.h"
#include "platform/dos_errors.h"
#include "platform/dos/drives.h"
#include "platform/dos/file_open.h"
#include "platform/io_status.h"

namespace platform {

namespace {

// As DOS, a change looks at the directory first: a missing file or a
// read-only one is reported before the write that a protected disk refuses.
uint16_t deleteOnce(std::string_view path, char& drive) {
  ResolvedPath resolved = resolvePath(path);
  drive = resolved.drive;
  if (resolved.error) return resolved.error;
  struct stat st;
  if (!resolved.exists) return errFileNotFound;
  // The resolution's own look serves an entry that is no link; a link is
  // deleted itself, and what it shows decides: a folder (DOS deletes no
  // folder) or a read-only file is refused.
  if (resolved.entryKnown) {
    st = resolved.entry;
  } else {
    if (lstat(resolved.host.c_str(), &st) != 0) return errFileNotFound;
    struct stat target;
    if (stat(resolved.host.c_str(), &target) == 0) st = target;
  }
  if (S_ISDIR(st.st_mode) || readOnlyOnHost(st)) return errAccessDenied;
  if (resolved.writeProtected) return errWriteProtected;
  if (unlink(resolved.host.c_str()) != 0) return dosErrorFromErrno(errno);
  return 0;
}

// Renames a host entry where nothing of the new name is, as one step: the
// look at the target before it cannot see a file that appears in between, so
// the kernel is asked to refuse such a name itself. A file system without
// that refusal gets a link under the new name (refused as well by a name
// there) and the old name's removal; one without links (FAT) has the look
// alone.
uint16_t renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return errAccessDenied;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return dosErrorFromErrno(errno);
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 0;
  }
  if (errno == EEXIST) return errAccessDenied;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return dosErrorFromErrno(errno);
  if (rename(from.c_str(), to.c_str()) != 0) return dosErrorFromErrno(errno);
  return 0;
}

uint16_t renameOnce(std::string_view from, std::string_view to, char& drive) {
  ResolvedPath source = resolvePath(from);
  drive = source.drive;
  if (source.error) return source.error;
  if (!source.exists || source.isRoot) return errFileNotFound;
  ResolvedPath target = resolvePath(to);
  if (target.error) {
    drive = target.drive;
    return target.error;
  }
  if (target.drive != source.drive) return errNotSameDevice;
  if (target.exists) return errAccessDenied;
  if (source.writeProtected) return errWriteProtected;
  return renameWithoutReplacing(source.host, target.host);
}

uint16_t renameInFolderOnce(std::string_view from, std::string_view name, char& drive) {
  ResolvedPath source = resolvePath(from);
  drive = source.drive;
  if (source.error) return source.error;
  if (!source.exists || source.isRoot) return errFileNotFound;
  if (source.writeProtected) return errWriteProtected;
  return renameWithoutReplacing(source.host, hostFolderOf(source.host) + "/" + cp437ToUtf8(name));
}

// The file that a host path finally names: symbolic links followed (a link
// that points nowhere gives the path it points at, which the replacement then
// creates).
std::string finalHostTarget(std::string host) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return host;
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t length = readlink(host.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return host;
    std::string next(target.data(), static_cast<std::size_t>(length));
    if (next.empty() || next[0] != '/') next = host.substr(0, host.find_last_of('/') + 1) + next;
    host = next;
  }
  return host;
}

// Copies a host file beside `target` and renames the copy over it: the way
// to replace a file that lies on another host file system than its source.
uint16_t replaceAcrossFileSystems(const std::string& source, const std::string& target) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return dosErrorFromErrno(errno);
  std::string scratch = target + ".$$$XXXXXX";
  int out = mkstemp(scratch.data());
  if (out < 0) {
    int saved = errno;
    close(in);
    return dosErrorFromErrno(saved);
  }
  // The copy takes what a rename would have kept: the source's permissions
  // (mkstemp makes 0600) and its stored DOS attributes.
  struct stat sourceStat;
  if (fstat(in, &sourceStat) == 0) fchmod(out, sourceStat.st_mode & 07777);
  char attributeText[64];
  ssize_t attributeLength = fgetxattr(in, "user.DOSATTRIB", attributeText, sizeof attributeText);
  if (attributeLength > 0) fsetxattr(out, "user.DOSATTRIB", attributeText, static_cast<std::size_t>(attributeLength), 0);
  ignoreFileSizeSignal();
  uint16_t code = 0;
  char bytes[1 << 16];
  for (;;) {
    ssize_t got = read(in, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) code = dosErrorFromErrno(errno);
      break;
    }
    ssize_t put = 0;
    while (put < got) {
      ssize_t now = write(out, bytes + put, static_cast<std::size_t>(got - put));
      if (now < 0 && errno == EINTR) continue;
      if (now < 0) {
        code = errno == ENOSPC || errno == EFBIG || errno == EDQUOT ? errDiskWrite : dosErrorFromErrno(errno);
        break;
      }
      put += now;
    }
    if (code) break;
  }
  close(in);
  if (!code && fsync(out) != 0) code = dosErrorFromErrno(errno);
  if (close(out) != 0 && !code) code = dosErrorFromErrno(errno);
  if (!code && rename(scratch.c_str(), target.c_str()) != 0) code = dosErrorFromErrno(errno);
  if (code) {
    unlink(scratch.c_str());
    return code;
  }
  unlink(source.c_str());
  return 0;
}

// The host path of `to` under its last name as given, its case included, in
// the folder where the resolution found it.
std::string hostPathAsGiven(const std::string& resolvedHost, std::string_view to) {
  const std::size_t nameStart = to.find_last_of("\\/:");
  const std::string_view name = nameStart == std::string_view::npos ? to : to.substr(nameStart + 1);
  return resolvedHost.substr(0, resolvedHost.find_last_of('/') + 1) + cp437ToUtf8(name);
}

// Through a link, the link's final target takes the new content; otherwise
// the name as given does, and an entry the name matched in another case (a
// file or a link) goes once the new file is in place.
uint16_t replaceOnce(std::string_view from, std::string_view to, bool throughLink, char& drive) {
  ResolvedPath source = resolvePath(from);
  drive = source.drive;
  if (source.error) return source.error;
  struct stat st;
  if (!source.exists || source.isRoot || stat(source.host.c_str(), &st) != 0) return errFileNotFound;
  if (S_ISDIR(st.st_mode)) return errAccessDenied;
  ResolvedPath target = resolvePath(to);
  if (target.error) {
    drive = target.drive;
    return target.error;
  }
  if (target.drive != source.drive) return errNotSameDevice;
  if (target.isRoot) return errAccessDenied;
  if (target.exists && stat(target.host.c_str(), &st) == 0 &&
      (S_ISDIR(st.st_mode) || readOnlyOnHost(st)))
    return errAccessDenied;
  if (source.writeProtected) return errWriteProtected;
  // The new content must be on the disk before its name is: a crash right
  // after the rename must not leave the name on an empty file.
  int fd = open(source.host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  std::string host = throughLink ? finalHostTarget(target.host) : hostPathAsGiven(target.host, to);
  if (rename(source.host.c_str(), host.c_str()) != 0) {
    if (errno != EXDEV) return dosErrorFromErrno(errno);
    uint16_t code = replaceAcrossFileSystems(source.host, host);
    if (code) return code;
  }
  if (!throughLink && target.exists && host != target.host) unlink(target.host.c_str());
  markArchive(host);
  syncFolderOf(host);
  return 0;
}

uint16_t makeDirectoryOnce(std::string_view path, char& drive) {
  ResolvedPath resolved = resolvePath(path);
  drive = resolved.drive;
  if (resolved.error) return resolved.error;
  if (resolved.exists) return errAccessDenied;
  if (resolved.writeProtected) return errWriteProtected;
  if (mkdir(resolved.host.c_str(), 0777) != 0) return dosErrorFromErrno(errno);
  return 0;
}

uint16_t removeDirectoryOnce(std::string_view path, char& drive) {
  ResolvedPath resolved = resolvePath(path);
  drive = resolved.drive;
  if (resolved.error) return resolved.error;
  if (!resolved.exists) return errPathNotFound;
  if (resolved.isRoot) return errAccessDenied;
  // The entry itself, not what a link shows: a link is no directory to remove.
  struct stat st;
  if (lstat(resolved.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return errPathNotFound;
  if (readOnlyOnHost(st)) return errAccessDenied;
  struct stat current;
  if (stat(".", &current) == 0 && current.st_dev == st.st_dev && current.st_ino == st.st_ino)
    return errCurrentDirectory;
  if (resolved.writeProtected) return errWriteProtected;
  if (rmdir(resolved.host.c_str()) != 0)
    return errno == ENOTEMPTY || errno == EEXIST ? errAccessDenied : dosErrorFromErrno(errno);
  return 0;
}

// Runs a change that gives its code back, again as long as the user retries
// a critical error.
template <typename Change>
uint16_t retryingCriticalErrors(Change change) {
  for (;;) {
    char drive = 'C';
    const uint16_t code = change(drive);
    if (!isCriticalError(code) || !retryAfterCriticalError(code, drive, true)) return code;
  }
}

// Runs a change until it succeeds, fails, or the user stops retrying.
template <typename Change>
void runChange(const std::source_location& where, Change change) {
  ioCheckPending(where);
  const uint16_t code = retryingCriticalErrors(change);
  if (code != 0) ioFailed(code, where);
}

}  // namespace

uint16_t dosRename(std::string_view from, std::string_view to) {
  return retryingCriticalErrors([&](char& drive) { return renameOnce(from, to, drive); });
}

uint16_t dosRenameInFolder(std::string_view from, std::string_view name) {
  return retryingCriticalErrors([&](char& drive) { return renameInFolderOnce(from, name, drive); });
}

uint16_t dosMakeDirectory(std::string_view path) {
  return retryingCriticalErrors([&](char& drive) { return makeDirectoryOnce(path, drive); });
}

uint16_t dosRemoveDirectory(std::string_view path) {
  return retryingCriticalErrors([&](char& drive) { return removeDirectoryOnce(path, drive); });
}
void deleteFile(std::string_view path, std::source_location where) {
  runChange(where, [&](char& drive) { return deleteOnce(path, drive); });
}

void replaceFile(std::string_view from, std::string_view to, std::source_location where) {
  runChange(where, [&](char& drive) { return replaceOnce(from, to, true, drive); });
}

void replaceEntry(std::string_view from, std::string_view to, std::source_location where) {
  runChange(where, [&](char& drive) { return replaceOnce(from, to, false, drive); });
}

void makeDirectory(std::string_view path, std::source_location where) {
  runChange(where, [&](char& drive) { return makeDirectoryOnce(path, drive); });
}

bool reachedWithoutLinks(std::string_view root, std::string_view below) {
  // The names of `below` that take a step down; the resolution's host path
  // ends with the host entries they matched, one for each.
  std::size_t steps = 0;
  std::size_t start = 0;
  while (start <= below.size()) {
    std::size_t end = below.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = below.size();
    const std::string_view name = below.substr(start, end - start);
    if (name == "..") return false;
    if (!name.empty() && name != ".") ++steps;
    start = end + 1;
  }
  std::string path(root);
  if (steps > 0) {
    path += '\\';
    path += below;
  }
  ResolvedPath resolved = resolvePath(path);
  if (resolved.error || !resolved.exists) return false;
  std::string host = resolved.host;
  for (; steps > 0; --steps) {
    struct stat st;
    if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    host.resize(host.find_last_of('/'));
  }
  return true;
}

}  // namespace platform
