// DOS file services: handle input/output, delete, rename, make and remove
// directory, with DOS error codes (text files are text_file.h's).
//
// Read-only files are enforced by the platform itself: opening one for writing
// or deleting it fails with 5 even for root. Critical errors (drive not ready,
// write-protected) come back as 150 + the critical-error number while the
// program's own handlers are in force, and are put to the user as DOS does
// ("Abort, Retry, Fail?") while the system's are (swapInterruptVectors).
#pragma once
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace platform {

// ---- Handles and folders (int 21h 39h, 3Ah, 3Ch to 40h, 42h, 56h, 5Bh) ----

constexpr uint8_t openForReading = 0;
constexpr uint8_t openForWriting = 1;
constexpr uint8_t openForReadWrite = 2;

/// Opens an existing file; returns 0 and the handle, or the DOS error code.
uint16_t dosOpen(std::string_view path, uint8_t mode, uint16_t& handle);

/// Creates a file with the given attributes only where none is (service
/// 5Bh); returns 0 and the handle, open both ways even when the file is
/// read-only, or the DOS error code: 80 when the path names a file already,
/// which stays as it was.
uint16_t dosCreateNew(std::string_view path, uint8_t attribute, uint16_t& handle);

/// Creates a file without a name on the disk of the folder that `path` would
/// be in, for writing a copy that no one may see before it is whole: a kill
/// leaves nothing of it, and dosNameUnnamed gives it its name. The codes of
/// dosCreateNew for `path` (80 when it names a file already), and 1 where the
/// host cannot make such a file (then create one under a name of its own
/// instead). The file reads as archive only.
uint16_t dosCreateUnnamed(std::string_view path, uint16_t& handle);

/// Gives the file of a handle from dosCreateUnnamed the name `path` (in the
/// folder it was made for), never replacing an entry of that name: 80 when
/// there is one. With the verify flag on, the file is flushed to its disk
/// first. The handle stays open; a handle closed without a name takes its
/// file with it.
uint16_t dosNameUnnamed(uint16_t handle, std::string_view path);

/// Reads up to count bytes; done is the number read (0 at the end of the file).
uint16_t dosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);

/// Writes count bytes; done may be smaller (a full disk), which is no error here.
uint16_t dosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done);

/// The origins of dosSeek, as service 42h numbers them.
constexpr uint8_t seekFromStart = 0;
constexpr uint8_t seekFromHere = 1;
constexpr uint8_t seekFromEnd = 2;

/// Moves the file pointer (service 42h): `origin` seekFromStart (0),
/// seekFromHere (1) or seekFromEnd (2); `position` is where it stands afterwards
/// (4294967295 for positions of 4 GiB and more). 1 for another origin or a
/// position before the start, 6 for a handle not open.
uint16_t dosSeek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position);

/// The attribute byte of the open file, as getFileAttributes of its path
/// would read it, without walking the path again; 6 for a handle not open.
uint16_t getHandleAttributes(uint16_t handle, uint8_t& attribute);

/// Closes a handle; with the verify flag on, the file is flushed to its disk
/// first and a failed flush is reported.
uint16_t dosClose(uint16_t handle);

/// Closes a handle as dosClose does, except that the verify flag's flush is
/// left to the caller: a caller that writes many files in a row closes each
/// this way and then puts them all on their disk at once with flushDisk,
/// before it relies on any of them.
uint16_t dosCloseUnflushed(uint16_t handle);

/// Renames a file (service 56h): 0, 2 when `from` is missing, 5 when `to`
/// names an entry already (one made meanwhile too: nothing is ever replaced),
/// 17 across drives, 150 on a write-protected drive. The new name reaches
/// the disk with the next flush of its folder (flushFolder) or its disk.
uint16_t dosRename(std::string_view from, std::string_view to);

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

/// DOS write verification (service 2Eh).
void setVerifyFlag(bool on);
bool verifyFlag();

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

/// Creates a directory.
void makeDirectory(std::string_view path,
                   std::source_location where = std::source_location::current());

}  // namespace platform
