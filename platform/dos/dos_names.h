// Host file names as DOS names: which a DOS name can express, and how a screen
// shows one that it cannot.
#pragma once
#include <string>
#include <string_view>

namespace platform {

/// The DOS (code page 437) form of a host file name; false when DOS cannot
/// express it (a "\", a control character, more than 255 characters, not
/// UTF-8, or a character that code page 437 lacks). Such entries are invisible.
bool dosNameOf(std::string_view hostName, std::string& dosName);

/// A host file name as a screen can show it: each character that code page
/// 437 holds as itself, and each byte of one that it lacks, of a control
/// character, of a backslash (which would read as a folder's end) or of no
/// character at all, as "<" + two hex digits + ">" ("caf<E9>.txt",
/// "two<0A>lines").
std::string shownDosName(std::string_view hostName);

}  // namespace platform
