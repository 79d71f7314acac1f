// DOS changes of directory entries: rename, make and remove directory with
// their codes given back, and delete, replace and make directory under the
// I/O status rules, with DOS error codes.
//
// Read-only files are enforced by the platform itself: deleting one fails
// with 5 even for root. Critical errors (drive not ready, write-protected)
// come back as 150 + the critical-error number while the program's own
// handlers are in force, and are put to the user as DOS does ("Abort,
// Retry, Fail?") while the system's are (swapInterruptVectors).
#pragma once
#include <cstdint>
#include <source_location>
#include <string_view>

namespace platform {

// ---- Folders (int 21h 39h, 3Ah, 56h) ----

/// Renames a file (service 56h): 0, 2 when `from` is missing, 5 when `to`
/// names an entry already (one made meanwhile too: nothing is ever replaced),
/// 17 across drives, 150 on a write-protected drive. The new name reaches
/// the disk with the next flush of its folder (flushFolder) or its disk.
uint16_t dosRename(std::string_view from, std::string_view to);

/// Renames the file `from` to `name` (a name alone) in the folder it is in,
/// the name spelled as given: 0, 2 when `from` is missing, 3 when its folder
/// is, 5 when an entry of exactly that name is there (nothing is ever
/// replaced), 150 on a write-protected drive. Unlike dosRename it looks for
/// no entry whose name differs in letter case only: for a caller whose own
/// look at the name found none (a copy named once it is whole).
uint16_t dosRenameInFolder(std::string_view from, std::string_view name);

/// Creates a directory (service 39h) as makeDirectory does, its code given
/// back rather than left as the I/O status: 0, 5 when the path names an
/// entry already, 3 when a folder on the way is missing, 150 on a
/// write-protected drive.
uint16_t dosMakeDirectory(std::string_view path);

/// Removes an empty directory (service 3Ah), its code given back rather
/// than left as the I/O status: 0; 3 when it is missing or is no directory
/// (a file, or a symbolic link, which is never followed here); 5 when it
/// holds any entry (hidden and system ones too), is read-only or is a
/// drive's root; 16 when it is the current directory; 150 on a
/// write-protected drive.
uint16_t dosRemoveDirectory(std::string_view path);

/// True when `root` + "\" + `below` names a folder reached from the folder
/// `root` through folders of their own: none of the names of `below` (the
/// last one too) is missing, a file or a symbolic link, and none is "..".
/// An empty `below` is `root` itself, whatever it is reached through. A walk
/// of a folder tree never passes a link, so an entry listed below a place
/// that has become one since is outside the tree. False as well when the
/// drive is not ready, which is not put to the user.
bool reachedWithoutLinks(std::string_view root, std::string_view below);
// ---- Delete, replace, make directory: under the I/O status rules ----

/// Deletes a file; a read-only file fails with 5.
void deleteFile(std::string_view path,
                std::source_location where = std::source_location::current());

/// Puts the complete file `from` in the place of `to` in one step: at every
/// moment `to` names either its old content or the whole new one, and `from`
/// is gone afterwards. A missing `to` is simply created; a `to` that is a
/// symbolic link stays a link and its target is replaced. Fails with 2 when
/// `from` is missing, 5 when either is a directory or `to` is read-only, 17
/// across drives.
void replaceFile(std::string_view from, std::string_view to,
                 std::source_location where = std::source_location::current());

/// As replaceFile, except that the name as given (its case included) becomes
/// the new file: a `to` that is a symbolic link is replaced itself and its
/// target is left as it was, and an entry that `to` matched in another case
/// is removed once the new file has its name.
void replaceEntry(std::string_view from, std::string_view to,
                  std::source_location where = std::source_location::current());

/// Creates a directory.
void makeDirectory(std::string_view path,
                   std::source_location where = std::source_location::current());

}  // namespace platform
