// DOS file handles: open, create (also without a name), read, write, seek
// and close, and the verify flag of the closes, with DOS error codes (text
// files are text_file.h's, changes of directory entries dir_changes.h's,
// flushes disk_flush.h's).
//
// Read-only files are enforced by the platform itself: opening one for writing
// fails with 5 even for root. Critical errors (drive not ready,
// write-protected) come back as 150 + the critical-error number while the
// program's own handlers are in force, and are put to the user as DOS does
// ("Abort, Retry, Fail?") while the system's are (swapInterruptVectors).
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// ---- Handles (int 21h 2Eh, 3Ch to 40h, 42h, 5Bh) ----

constexpr uint8_t openForReading = 0;
constexpr uint8_t openForWriting = 1;
constexpr uint8_t openForReadWrite = 2;

/// Opens an existing file; returns 0 and the handle, or the DOS error code.
uint16_t dosOpen(std::string_view path, uint8_t mode, uint16_t& handle);

/// What dosOpenRegular found of the file it opened.
struct RegularFile {
  uint32_t size = 0;      ///< its size at the open (4294967295 for 4 GiB and more)
  bool readOnly = false;  ///< its read-only bit
};

/// Opens an existing regular file as dosOpen does, never waiting for what the
/// entry is: a pipe, socket or device in its place (one swapped in since the
/// entry was listed, say) is refused at once with 5, unread. `found` tells
/// the size and read-only bit of the file as it was opened.
uint16_t dosOpenRegular(std::string_view path, uint8_t mode, uint16_t& handle, RegularFile& found);

/// Creates a file with the given attributes only where none is (service
/// 5Bh); returns 0 and the handle, open both ways even when the file is
/// read-only, or the DOS error code: 80 when the path names a file already,
/// which stays as it was.
uint16_t dosCreateNew(std::string_view path, uint8_t attribute, uint16_t& handle);

/// Creates the file `name` (a name alone, spelled as given) in the folder
/// that `path` would be in, as dosCreateNew does, but only where `path`
/// names nothing: one look at the folder serves both. `pathTaken` tells
/// that `path` names an entry (80, nothing made); otherwise the codes of
/// dosCreateNew for the new file (80 when a file of exactly that name is
/// there, which stays as it was). For a copy written under a scratch name
/// beside its destination.
uint16_t dosCreateNewBeside(std::string_view path, std::string_view name, uint8_t attribute, uint16_t& handle,
                            bool& pathTaken);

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

/// Gives the file of `to` the date and time of the file of `from` (service
/// 57h's set with what its get gives for `from`), at the host's precision:
/// its modification time and its access time. 0, or the DOS code; 6 for a
/// handle not open. A write to `to` afterwards moves its time on again.
uint16_t dosCopyFileTime(uint16_t from, uint16_t to);

/// Closes a handle; with the verify flag on, the file is flushed to its disk
/// first and a failed flush is reported.
uint16_t dosClose(uint16_t handle);

/// Closes a handle as dosClose does, except that the verify flag's flush is
/// left to the caller: a caller that writes many files in a row closes each
/// this way and then puts them all on their disk at once with flushDisk,
/// before it relies on any of them.
uint16_t dosCloseUnflushed(uint16_t handle);

/// DOS write verification (service 2Eh).
void setVerifyFlag(bool on);
bool verifyFlag();

}  // namespace platform
