// DOS attributes of host entries: read-only from the owner's write bit,
// hidden, system and archive from the extended attribute user.DOSATTRIB, with
// a stamp of the file (size, mtime in ns, inode, the stored text) in
// user.DOSATTRIB.stamp, so that a change made by any program, or attributes
// stored by another tool, read as archive set again.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// The length of the stamp in user.DOSATTRIB.stamp: short enough for ext4 to
/// keep it in the inode beside user.DOSATTRIB, so marking a file allocates
/// no disk block.
constexpr std::size_t archiveStampSize = 24;

/// True when the entry named `name` (a name alone, without its folder) reads
/// hidden whatever is stored: the name begins with a dot, as Wine shows such
/// names, and is neither "." nor "..".
bool hiddenByName(std::string_view name);

/// The attribute byte of the host entry `host`, whose stat (links followed)
/// is `st`. A name beginning with a dot reads hidden (hiddenByName); an entry
/// that is neither a regular file nor a folder has the device bit.
uint8_t attributesOf(const std::string& host, const struct stat& st);

/// As attributesOf; `nothingStored` tells whether no attribute text was
/// stored for the entry (a file then reads archive set).
uint8_t attributesOf(const std::string& host, const struct stat& st, bool& nothingStored);

/// For a file (links followed) with the stat `st` that may have no
/// attributes stored yet, as every file of a folder never marked: stores the
/// attributes storeAttributes would store once its archive bit is cleared,
/// in a write that does nothing where attributes are stored already, so that
/// no read is needed first. True when that write was done, with `attribute`
/// the byte as it reads then (archive set only when the stamp could not be
/// written); false when nothing was written (attributes stored, no extended
/// attributes on the file system, a directory, or the write failed): the
/// caller reads and stores them as usual. `writesKeepFile` as for
/// storeAttributes.
bool clearArchiveOfUnstored(const std::string& host, const struct stat& st, bool writesKeepFile, uint8_t& attribute);

/// The hidden and system bits stored for the host entry `host` (links
/// followed), as attributesOf reads them; 0 when nothing is stored. Neither
/// the dot-name rule nor a stat: for listings that need only to know which
/// entries a mask leaves out.
uint8_t storedHiddenAndSystem(const std::string& host);

/// Stores the read-only, hidden, system and archive bits; 0 or a DOS code.
/// Without extended attributes only read-only is kept, and that is success.
/// `writesKeepFile`, as attributeWritesKeepFiles says it for the file's
/// folder, saves a stat.
uint16_t storeAttributes(const std::string& host, uint8_t attribute, bool writesKeepFile = false);

/// The same for a file whose stat (links followed) has just been read as `st`.
uint16_t storeAttributes(const std::string& host, uint8_t attribute, const struct stat& st, bool writesKeepFile);

/// True when writing extended attributes on the file system of the host
/// folder leaves its files' inode, size and time as they are (the local
/// file systems that are known to; an overlay, for one, moves a file to an
/// inode of its own at its first change).
bool attributeWritesKeepFiles(const std::string& hostFolder);

/// Gives a file that the platform created or wrote its archive bit. `fd`,
/// when given, is the file open on `host`: the look at what is stored then
/// goes through it instead of the path.
void markArchive(const std::string& host, int fd = -1);

/// True when the owner lacks write permission (the DOS read-only bit).
bool readOnlyOnHost(const struct stat& st);

}  // namespace platform
