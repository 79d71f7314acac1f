// Directory search and file attributes with DOS rules.
//
// Attributes: directory as the host says; read-only exactly when the owner
// lacks write permission; hidden, system and archive in the extended attribute
// user.DOSATTRIB ("0x" + hex, as Samba and Wine keep it) with a stamp of the
// file (size, mtime in ns, inode, the stored text) in user.DOSATTRIB.stamp, so
// that a change by any program sets the archive bit again. A dot name reads as hidden. An
// entry that is no file and no folder carries the device bit. Without
// extended attributes hidden and system read clear and archive reads set.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/name_set.h"

namespace platform {

constexpr uint8_t attrReadOnly = 0x01;
constexpr uint8_t attrHidden = 0x02;
constexpr uint8_t attrSystem = 0x04;
constexpr uint8_t attrVolumeLabel = 0x08;
constexpr uint8_t attrDirectory = 0x10;
constexpr uint8_t attrArchive = 0x20;
/// A pipe, a socket or a device node: an entry that is neither a file nor a
/// folder, and that no copy may open (a pipe waits for its writer). DOS
/// marks its character devices with this bit; no mask decides on it.
constexpr uint8_t attrDevice = 0x40;
constexpr uint8_t attrAnyEntry = 0x3F;

/// One entry found by a search, and the state of that search.
struct SearchRecord {
  uint8_t attribute = 0;
  uint32_t size = 0;  ///< 4294967295 for files of 4 GiB and more
  std::string name;   ///< code page 437, as the host spells it
  // Search state: the entries still to come, in order.
  struct Entry {
    std::string name;
    uint8_t attribute;
    uint32_t size;
  };
  std::vector<Entry> pending;
  std::size_t next = 0;
};

/// The code of the last search or attribute call: 0 found/done, else its DOS
/// code (2 file not found, 3 path not found, 18 no more files, 150 drive
/// write-protected, 152 drive not ready, ...).
extern uint16_t lastDosError;

/// Resolves a DOS path to read from, putting a critical error (drive not
/// ready) to the user while the system's handlers are in force.
ResolvedPath resolveForReading(std::string_view path);

/// DOS wildcard match of a name against a pattern (split at the last dot; "*"
/// takes the rest of its part, "?" one character or none at a part's end,
/// "*.*" matches every name), ignoring letter case.
bool matchesPattern(std::string_view name, std::string_view pattern);

/// Starts a search: pattern with wildcards in its last component (the whole
/// pattern counts, whatever its length), attribute mask (hidden, system and directory entries only
/// when their bit is in it). Order: "." and ".." first (not in a drive's root,
/// and only when directories are asked for), then by upper-case name byte by
/// byte. Fills the record with the first entry; returns and sets lastDosError.
/// A failed start ends any earlier search of the record.
uint16_t findFirstFile(std::string_view pattern, uint8_t mask, SearchRecord& record);

/// As findFirstFile, and every entry found whose archive bit reads set ("."
/// and ".." aside) has it cleared as setFileAttributes would clear it (the
/// other bits kept), by the threads that read the folder, as they read it:
/// the host name the search found and the stat it took serve the write. The
/// record shows each entry as it is afterwards: archive clear, or still set
/// where the write failed or the drive takes no writes.
uint16_t findFirstFileClearingArchive(std::string_view pattern, uint8_t mask, SearchRecord& record);

/// Clears the archive bits of the entries a search for the pattern and mask
/// finds, as findFirstFileClearingArchive does (the folder read whole first,
/// its entries then written in the order of their inodes), and hands each
/// entry to `take` in search order with its attribute byte as it is
/// afterwards ("." and ".." as directories). No entry is kept as a record of its own: a
/// folder of a million entries costs some twenty bytes a name while it is
/// read, instead of a record each. Returns the code findFirstFile would, and
/// sets lastDosError; entries are handed only when it is 0.
uint16_t clearArchiveBits(std::string_view pattern, uint8_t mask,
                          const std::function<void(std::string_view name, uint8_t attribute)>& take);

/// The next entry of the search; leaves the record unchanged and returns 18 at
/// the end.
uint16_t findNextFile(SearchRecord& record);

/// The names findFirstFile and findNextFile would give for the pattern and
/// mask, in the same order, without reading each entry's size and archive
/// state (for listings that need only names). Returns the code findFirstFile
/// would, and sets lastDosError; the names are empty unless it is 0.
/// Names in `known` (DOS names as an earlier listing of the folder gave them)
/// are taken as what their entry type and name say, without a read of their
/// stored hidden and system bits: for a caller that needs those bits only for
/// the names not in it (the list may then hold such a name that has become
/// hidden or system since).
uint16_t findAllNames(std::string_view pattern, uint8_t mask, std::vector<std::string>& names,
                      const NameSet* known = nullptr);

/// As findAllNames, each name handed to `take` in turn instead of kept: a
/// listing of a million names then holds none of them at once. Names are
/// handed only when the code is 0. With `known` in the order this search
/// gives (as an earlier listing of the folder wrote it), its names cost
/// neither a copy nor a sort. `unnamed`, when given, receives the entries
/// the search cannot give as their names have no DOS form (ReadOptions).
/// `added`, when given with `known`, receives the names handed that `known`
/// lacks, in their order.
uint16_t findAllNames(std::string_view pattern, uint8_t mask, const std::function<void(std::string_view)>& take,
                      const NameSet* known = nullptr, std::vector<std::string>* unnamed = nullptr,
                      std::vector<std::string>* added = nullptr);

/// What the host keeps of a folder that moves whenever an entry is made,
/// removed or renamed in it: which folder it is, and its modification and
/// change times. Two states of a folder taken at two moments are equal when
/// its entries have stayed as they were, and differ after such a change;
/// only a change in the same tick of the host's clock as the first state may
/// go unseen, on kernels that keep coarse folder times (newer ones, on the
/// common local file systems, give the next change of a folder whose times
/// have been looked at a time of its own). Writes of its entries' attributes
/// leave it as it is wherever they leave the entries in place.
struct FolderState {
  bool known = false;  ///< the folder could be looked at
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modified = 0;  ///< nanoseconds
  int64_t changed = 0;   ///< nanoseconds
  bool operator==(const FolderState&) const = default;
};

/// The state of the folder at the DOS path `path` (a drive's root too); not
/// known when it is missing, is no folder or its drive is not ready, which
/// is not put to the user.
FolderState folderStateOf(std::string_view path);

/// Reads the attribute byte of a file or directory; returns and sets lastDosError.
uint16_t getFileAttributes(std::string_view path, uint8_t& attribute);

/// Writes the attribute byte (read-only, hidden, system, archive; the directory
/// and volume bits are ignored); returns and sets lastDosError.
uint16_t setFileAttributes(std::string_view path, uint8_t attribute);

}  // namespace platform
