// Whether two DOS paths lead to one and the same file or directory on the
// host: the same folder may be reached through another letter case, "." and
// "..", a trailing backslash, two drive letters on one folder or a symbolic
// link inside a drive.
#pragma once
#include <string_view>

namespace platform {

/// True when both paths name existing entries and those are one entry (the
/// same device and inode, links followed). False when either is missing or
/// its drive is not ready.
bool sameEntry(std::string_view a, std::string_view b);

}  // namespace platform
