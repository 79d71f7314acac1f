// DOS file handles (file_handles.h): the table of open handles over host file
// descriptors, and the one way a file of a DOS path is opened (file_open.h).
#include "platform/dos/file_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/attributes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/disk_flush.h"
#include "platform/dos_errors.h"
#include "platform/dos/drives.h"
#include "platform/dos/file_open.h"

namespace platform {

namespace {

// Handles 0 to 4 are the standard devices; files get 5 onwards.
constexpr uint16_t firstFileHandle = 5;
constexpr std::size_t maxOpenFiles = 250;

struct OpenHandle {
  OpenedFile file;
  uint8_t mode = openForReading;
  bool written = false;
  /// Made by a create: its archive bit was settled then (a new file has no
  /// attributes stored, an emptied one got its bit), and every write since
  /// moved it off its stamp.
  bool created = false;
  /// Made by dosCreateUnnamed and given no name yet.
  bool unnamed = false;
};

std::vector<OpenHandle> handles;
bool verifyOn = false;

OpenHandle* handleOf(uint16_t handle) {
  if (handle < firstFileHandle) return nullptr;
  std::size_t index = handle - firstFileHandle;
  if (index >= handles.size() || handles[index].file.fd < 0) return nullptr;
  return &handles[index];
}

uint16_t newHandle(const OpenedFile& file, uint8_t mode, uint16_t& handle) {
  std::size_t index = 0;
  while (index < handles.size() && handles[index].file.fd >= 0) ++index;
  if (index >= maxOpenFiles) {
    close(file.fd);
    return errTooManyOpenFiles;
  }
  if (index == handles.size()) handles.emplace_back();
  handles[index] = OpenHandle{file, mode, false};
  handle = static_cast<uint16_t>(firstFileHandle + index);
  return 0;
}

// Closes a handle, first putting a written file on its disk when `flush` says so.
uint16_t closeHandle(uint16_t handle, bool flush) {
  OpenHandle* open = handleOf(handle);
  if (!open) return errInvalidHandle;
  uint16_t code = 0;
  if (open->written && flush && !flushToDisk(open->file.fd, open->file.host)) code = dosErrorFromErrno(errno);
  // Marked while the handle still names the file: no walk along its path.
  if (open->written && !open->created) markArchive(open->file.host, open->file.fd);
  if (close(open->file.fd) != 0 && !code) code = dosErrorFromErrno(errno);
  open->file.fd = -1;
  return code;
}

}  // namespace

void ignoreFileSizeSignal() {
  static const bool ignored = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

uint16_t openHostFile(std::string_view path, OpenPurpose purpose, OpenedFile& file, struct stat* regularOnly) {
  const bool writing = purpose != OpenPurpose::read;
  const bool creating = purpose == OpenPurpose::create || purpose == OpenPurpose::createNew;
  int lookedAgain = 0;
  for (;;) {
    ResolvedPath resolved = resolvePath(path);
    uint16_t code = resolved.error;
    struct stat st;
    bool present = false;
    if (!code && resolved.exists) {
      present = resolved.entryKnown || stat(resolved.host.c_str(), &st) == 0;
      if (resolved.entryKnown) st = resolved.entry;
    }
    if (!code && present && S_ISDIR(st.st_mode)) code = errAccessDenied;
    if (!code && !present && !creating) code = errFileNotFound;
    if (!code && writing && present && readOnlyOnHost(st)) code = errAccessDenied;
    if (!code && writing && resolved.writeProtected) code = errWriteProtected;
    if (!code && present && purpose == OpenPurpose::createNew) code = errFileExists;
    // Where the folder had no entry at all the file is made exclusively: a
    // file made by us has no attributes stored yet, so it reads archive set
    // without a look.
    const bool fresh = creating && !resolved.exists;
    if (!code) {
      // An open for reading of a pipe waits for a writer; without waiting,
      // the look at the open file tells what it is.
      int flags = O_CLOEXEC | (regularOnly && !creating ? O_NONBLOCK : 0);
      switch (purpose) {
        case OpenPurpose::read:
          flags |= O_RDONLY;
          break;
        case OpenPurpose::write:
          flags |= O_WRONLY;
          break;
        case OpenPurpose::readWrite:
          flags |= O_RDWR;
          break;
        case OpenPurpose::create:
        case OpenPurpose::createNew:
          // A link that points nowhere is followed, and its target made.
          flags |= O_RDWR | O_CREAT | (fresh ? O_EXCL : O_TRUNC);
          break;
      }
      int fd = open(resolved.host.c_str(), flags, 0666);
      if (fd >= 0 && regularOnly && !creating) {
        // The entry may have been swapped since the path's look at it.
        if (fstat(fd, regularOnly) != 0 || !S_ISREG(regularOnly->st_mode)) {
          close(fd);
          return errAccessDenied;
        }
        // Reads and writes of the file go on as on any other open.
        fcntl(fd, F_SETFL, 0);
        st = *regularOnly;
      }
      if (fd >= 0) {
        file.fd = fd;
        file.host = resolved.host;
        file.regular = creating || S_ISREG(st.st_mode);
        if (creating && !fresh) markArchive(resolved.host);
        return 0;
      }
      // Made meanwhile by someone else: a create-new finds a file, a create
      // looks again (a few times: it empties what is there).
      if (fresh && errno == EEXIST && purpose == OpenPurpose::createNew) return errFileExists;
      if (fresh && errno == EEXIST && ++lookedAgain < 8) continue;
      code = dosErrorFromErrno(errno);
    }
    if (!isCriticalError(code) || !retryAfterCriticalError(code, resolved.drive, writing)) return code;
  }
}

namespace {

// Opens an existing file for a DOS access mode (its low three bits), with
// openHostFile's `regularOnly`.
uint16_t openExisting(std::string_view path, uint8_t mode, uint16_t& handle, struct stat* regularOnly) {
  mode &= 0x07;
  if (mode > openForReadWrite) return errInvalidAccess;
  const OpenPurpose purpose = mode == openForReading  ? OpenPurpose::read
                              : mode == openForWriting ? OpenPurpose::write
                                                       : OpenPurpose::readWrite;
  OpenedFile file;
  const uint16_t code = openHostFile(path, purpose, file, regularOnly);
  if (code) return code;
  return newHandle(file, mode, handle);
}

}  // namespace

uint16_t dosOpen(std::string_view path, uint8_t mode, uint16_t& handle) {
  return openExisting(path, mode, handle, nullptr);
}

uint16_t dosOpenRegular(std::string_view path, uint8_t mode, uint16_t& handle, RegularFile& found) {
  struct stat st;
  const uint16_t code = openExisting(path, mode, handle, &st);
  if (code) return code;
  found.size = st.st_size > off_t{0xFFFFFFFF} ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  found.readOnly = readOnlyOnHost(st);
  return 0;
}

namespace {

// Hands out the handle of a file that a create-new has just made, with its
// attributes.
uint16_t newlyCreated(const OpenedFile& file, uint8_t attribute, uint16_t& handle) {
  // The handle stays writable even when the new file is read-only, as in DOS.
  if (attribute & (attrReadOnly | attrHidden | attrSystem))
    storeAttributes(file.host, (attribute & (attrReadOnly | attrHidden | attrSystem)) | attrArchive);
  const uint16_t code = newHandle(file, openForReadWrite, handle);
  if (!code) handles[handle - firstFileHandle].written = handles[handle - firstFileHandle].created = true;
  return code;
}

}  // namespace

uint16_t dosCreateNew(std::string_view path, uint8_t attribute, uint16_t& handle) {
  OpenedFile file;
  const uint16_t code = openHostFile(path, OpenPurpose::createNew, file);
  if (code) return code;
  return newlyCreated(file, attribute, handle);
}

uint16_t dosCreateNewBeside(std::string_view path, std::string_view name, uint8_t attribute, uint16_t& handle,
                            bool& pathTaken) {
  pathTaken = false;
  for (;;) {
    ResolvedPath resolved = resolvePath(path);
    uint16_t code = resolved.error;
    if (!code && resolved.exists) {
      pathTaken = true;
      return errFileExists;
    }
    if (!code && resolved.writeProtected) code = errWriteProtected;
    if (!code) {
      OpenedFile file;
      file.host = hostFolderOf(resolved.host) + "/" + cp437ToUtf8(name);
      file.regular = true;
      file.fd = open(file.host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (file.fd >= 0) return newlyCreated(file, attribute, handle);
      if (errno == EEXIST) return errFileExists;
      code = dosErrorFromErrno(errno);
    }
    if (!isCriticalError(code) || !retryAfterCriticalError(code, resolved.drive, true)) return code;
  }
}

uint16_t dosCreateUnnamed(std::string_view path, uint16_t& handle) {
  // The name is given through the handle's entry in /proc; without /proc
  // (a chroot) there is no way to name the file.
  static const bool namable = access("/proc/self/fd", X_OK) == 0;
  if (!namable) return errInvalidFunction;
  for (;;) {
    ResolvedPath resolved = resolvePath(path);
    uint16_t code = resolved.error;
    // The codes of a create-new, in its order.
    struct stat st;
    if (!code && resolved.exists) {
      // A link to nowhere is a create's to follow: no unnamed file for it.
      if (!resolved.entryKnown && stat(resolved.host.c_str(), &st) != 0) return errInvalidFunction;
      if (resolved.entryKnown) st = resolved.entry;
      if (S_ISDIR(st.st_mode) || readOnlyOnHost(st)) code = errAccessDenied;
    }
    if (!code && resolved.writeProtected) code = errWriteProtected;
    if (!code && resolved.exists) code = errFileExists;
    if (!code) {
      const int fd = open(hostFolderOf(resolved.host).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
      if (fd >= 0) {
        OpenedFile file;
        file.fd = fd;
        file.host = resolved.host;
        file.regular = true;
        code = newHandle(file, openForReadWrite, handle);
        if (code) return code;
        OpenHandle& open = handles[handle - firstFileHandle];
        open.written = open.created = open.unnamed = true;
        return 0;
      }
      // A file system without unnamed files says so in one of these ways.
      if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return errInvalidFunction;
      code = dosErrorFromErrno(errno);
    }
    if (!isCriticalError(code) || !retryAfterCriticalError(code, resolved.drive, true)) return code;
  }
}

uint16_t dosNameUnnamed(uint16_t handle, std::string_view path) {
  OpenHandle* open = handleOf(handle);
  if (!open || !open->unnamed) return errInvalidHandle;
  // The name goes on the disk only after the data it names.
  if (verifyOn && fsync(open->file.fd) != 0) return dosErrorFromErrno(errno);
  ResolvedPath resolved = resolvePath(path);
  if (resolved.error) return resolved.error;
  if (resolved.exists) return errFileExists;
  const std::string entry = "/proc/self/fd/" + std::to_string(open->file.fd);
  if (linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, resolved.host.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return errno == EEXIST ? errFileExists : dosErrorFromErrno(errno);
  open->unnamed = false;
  open->file.host = resolved.host;
  return 0;
}

uint16_t dosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  OpenHandle* open = handleOf(handle);
  if (!open) return errInvalidHandle;
  if (open->mode == openForWriting) return errAccessDenied;
  char* bytes = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t got = read(open->file.fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done ? 0 : dosErrorFromErrno(errno);
    if (got == 0) break;
    done = static_cast<uint16_t>(done + got);
    // A regular file gives less only at its end: asking again would only
    // read nothing, and the caller's next read says so anyway.
    if (open->file.regular) break;
  }
  return 0;
}

uint16_t dosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  OpenHandle* open = handleOf(handle);
  if (!open) return errInvalidHandle;
  if (open->mode == openForReading) return errAccessDenied;
  ignoreFileSizeSignal();
  open->written = true;
  int fd = open->file.fd;
  if (count == 0) {
    // A write of nothing sets the file's end at the file pointer, as in DOS.
    off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0 || ftruncate(fd, here) != 0) return dosErrorFromErrno(errno);
    return 0;
  }
  const char* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t put = write(fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      // A full disk (or the file-size limit) is a short count, not an error.
      if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) return 0;
      return done ? 0 : dosErrorFromErrno(errno);
    }
    done = static_cast<uint16_t>(done + put);
  }
  return 0;
}

uint16_t hostFileOf(uint16_t handle, bool writing, int& fd) {
  OpenHandle* open = handleOf(handle);
  if (!open) return errInvalidHandle;
  if (open->mode == (writing ? openForReading : openForWriting)) return errAccessDenied;
  open->written = open->written || writing;
  fd = open->file.fd;
  return 0;
}

uint16_t dosSeek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position) {
  OpenHandle* open = handleOf(handle);
  if (!open) return errInvalidHandle;
  if (origin > seekFromEnd) return errInvalidFunction;
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  const off_t at = lseek(open->file.fd, offset, whence);
  if (at < 0) return errno == EINVAL ? errInvalidFunction : dosErrorFromErrno(errno);
  position = at > off_t{0xFFFFFFFF} ? 0xFFFFFFFFu : static_cast<uint32_t>(at);
  return 0;
}

uint16_t getHandleAttributes(uint16_t handle, uint8_t& attribute) {
  OpenHandle* open = handleOf(handle);
  if (!open) return errInvalidHandle;
  struct stat st;
  if (fstat(open->file.fd, &st) != 0) return dosErrorFromErrno(errno);
  attribute = attributesOf(open->file.host, st);
  return 0;
}

uint16_t dosCopyFileTime(uint16_t from, uint16_t to) {
  OpenHandle* source = handleOf(from);
  OpenHandle* target = handleOf(to);
  if (!source || !target) return errInvalidHandle;
  struct stat st;
  if (fstat(source->file.fd, &st) != 0) return dosErrorFromErrno(errno);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(target->file.fd, times) != 0) return dosErrorFromErrno(errno);
  return 0;
}

uint16_t dosClose(uint16_t handle) { return closeHandle(handle, verifyOn); }

uint16_t dosCloseUnflushed(uint16_t handle) { return closeHandle(handle, false); }

void setVerifyFlag(bool on) { verifyOn = on; }
bool verifyFlag() { return verifyOn; }

}  // namespace platform
