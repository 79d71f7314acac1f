// What the unit tests of the file services do to host files behind the
// platform's back.
#pragma once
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

}  // namespace platform
