// The one way the platform's file services open a host file for a DOS path:
// the path resolved, the drive's critical errors settled, read-only and
// write-protection enforced.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class OpenPurpose {
  read,       ///< an existing file, for reading
  write,      ///< an existing file, for writing
  readWrite,  ///< an existing file, both ways
  create,     ///< created, or an existing one emptied; opened both ways
  createNew,  ///< created only where no file is (80 otherwise); opened both ways
};

struct OpenedFile {
  int fd = -1;
  std::string host;
  /// A regular file: a read that gives fewer bytes than asked is at its end.
  bool regular = false;
};

/// Opens the file of a DOS path; 0, or the DOS code (2 missing file, 3 missing
/// folder, 5 a directory or a read-only file opened for writing, 80 a file
/// that createNew finds, 150 a write-protected drive, 152 a drive not ready).
/// A created or emptied file gets the archive bit. With `regularOnly`, an
/// existing file is opened without waiting for what it is (a pipe without a
/// writer would hold the open), and is kept only when it is a regular file
/// (5 otherwise); `regularOnly` then holds its stat as the open found it.
uint16_t openHostFile(std::string_view path, OpenPurpose purpose, OpenedFile& file,
                      struct stat* regularOnly = nullptr);

/// The host descriptor of an open DOS handle, for a service that moves its
/// data itself: 0 and `fd`, 6 for a handle not open, 5 when its mode refuses
/// reading (or, with `writing`, writing). A handle taken for writing counts
/// as written: its close flushes it under the verify flag.
uint16_t hostFileOf(uint16_t handle, bool writing, int& fd);

/// Ignores SIGXFSZ, so that a write beyond the file-size limit fails with
/// EFBIG (a short write) instead of ending the process.
void ignoreFileSizeSignal();

}  // namespace platform
