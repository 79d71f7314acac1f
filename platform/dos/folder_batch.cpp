// Reading the entries of one batch of a folder's listing.
#include "platform/dos/folder_batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/dos/attributes.h"

namespace platform {

namespace {

uint32_t dosSize(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return 0;
  if (st.st_size >= 0x100000000LL) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(st.st_size);
}

// True when the known names hold the entry: `key` is the caller's buffer.
bool isKnown(const FolderReading& reading, std::string_view dosName, bool directory, std::string& key) {
  if (!reading.known || !reading.known->set) return false;
  key.assign(reading.known->prefix);
  key.append(dosName);
  if (directory && reading.options.walking) key += '\\';
  return containsName(*reading.known->set, key);
}

// True for an entry that is neither a regular file nor a folder.
bool isDevice(mode_t mode) { return !S_ISDIR(mode) && !S_ISREG(mode); }

// Whether the entry is a folder, and one of its own when walking, or a
// device (a pipe, a socket, a device node): an entry of unknown type is
// looked at without following a link first. False when it cannot be looked at.
bool typeOf(const FolderReading& reading, std::string_view hostName, uint8_t type, bool& directory,
            bool& ownFolder, bool& device) {
  directory = type == DT_DIR;
  ownFolder = directory;
  device = type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK;
  if (!needsStat(type)) return true;
  const std::string name(hostName);
  struct stat st;
  if (reading.options.walking && type == DT_UNKNOWN) {
    if (fstatat(reading.folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(st.st_mode)) {
      directory = ownFolder = S_ISDIR(st.st_mode);
      device = isDevice(st.st_mode);
      return true;
    }
  }
  if (fstatat(reading.folderFd, name.c_str(), &st, 0) != 0) return false;
  directory = S_ISDIR(st.st_mode);
  device = isDevice(st.st_mode);
  ownFolder = false;
  return true;
}

// The attribute bits that decide whether the mask leaves the entry out:
// directory (and device) from the entry type (a stat only when that is not enough), hidden
// from a dot name, then hidden and system as stored, read only when the mask
// leaves one of them out and the entry is not out already. Returns what the
// entry was found to be.
uint8_t readFilterBits(const FolderReading& reading, std::string_view hostName, std::string_view dosName,
                       uint8_t type, std::string& host, std::string& key, uint8_t& attribute) {
  bool directory, ownFolder, device;
  if (!typeOf(reading, hostName, type, directory, ownFolder, device)) return entryMissing;
  attribute = directory ? attrDirectory : device ? attrDevice : 0;
  if (hiddenByName(hostName)) attribute |= attrHidden;
  const bool bitsLeft = directory && reading.options.walking && reading.options.folderBitsLeft;
  if ((attribute & maskedBits & ~reading.mask) == 0 && (~reading.mask & (attrHidden | attrSystem)) && !bitsLeft &&
      !isKnown(reading, dosName, directory, key)) {
    host += hostName;
    attribute |= storedHiddenAndSystem(host);
  }
  return ownFolder && reading.options.walking ? entryOwnFolder : entryFound;
}

// Clears the archive bit of an entry the mask keeps, reading it first unless
// the guess says it has nothing stored; `attribute` is the byte as it reads
// afterwards. Returns whether the entry bears the guess out: a file that had
// nothing stored, found so by the write or by the read alone.
bool clearArchiveOf(const FolderReading& reading, const std::string& host, const struct stat& st, bool guessUnstored,
                    uint8_t& attribute) {
  // A dot name is hidden by itself: where the mask leaves hidden entries out,
  // such a file is neither written nor kept, whatever is stored.
  const std::size_t nameStart = host.find_last_of('/') + 1;  // 0 for a name alone
  const bool outByName = !(reading.mask & attrHidden) && hiddenByName(std::string_view(host).substr(nameStart));
  const bool tried = guessUnstored && !outByName && !S_ISDIR(st.st_mode);
  if (tried && clearArchiveOfUnstored(host, st, reading.writesKeepFiles, attribute)) return true;
  bool nothingStored = false;
  attribute = attributesOf(host, st, nothingStored);
  // Written here, by the thread that has just read the entry, with the stat
  // it has just taken; an entry the mask leaves out is not written.
  if ((attribute & attrArchive) && (attribute & maskedBits & ~reading.mask) == 0 &&
      storeAttributes(host, static_cast<uint8_t>(attribute & ~attrArchive), st, reading.writesKeepFiles) == 0)
    attribute = static_cast<uint8_t>(attribute & ~attrArchive);
  // A write that found nothing to create where nothing is stored (a file
  // system without extended attributes) speaks against the guess as well.
  return nothingStored && !tried && !S_ISDIR(st.st_mode);
}

}  // namespace

void readEntries(const FolderReading& reading, Batch& batch, bool inFolder) {
  std::size_t count = batch.size();
  batch.attributes.assign(count, 0);
  const bool sizes = reading.options.details && reading.options.sizes;
  if (sizes) batch.sizes.assign(count, 0);
  batch.found.assign(count, entryMissing);
  std::string host = inFolder ? std::string() : reading.prefix + "/";
  std::string key;
  std::size_t stem = host.size();
  std::size_t files = 0;
  std::size_t unstored = 0;
  const bool guessUnstored = reading.mostlyUnstored.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < count; ++i) {
    host.resize(stem);
    if (!reading.options.details) {
      batch.found[i] = readFilterBits(reading, batch.hostName(i), batch.dosName(i), batch.types[i], host, key,
                                      batch.attributes[i]);
      continue;
    }
    host += batch.hostName(i);
    struct stat st;
    if (fstatat(reading.folderFd, host.c_str() + stem, &st, 0) != 0) continue;
    uint8_t found = entryFound;
    if (reading.options.walking) {
      bool directory, ownFolder, device;
      if (!typeOf(reading, batch.hostName(i), batch.types[i], directory, ownFolder, device)) continue;
      if (ownFolder) found = entryOwnFolder;
    }
    uint8_t attribute;
    if (reading.options.clearArchive) {
      files += !S_ISDIR(st.st_mode);
      unstored += clearArchiveOf(reading, host, st, guessUnstored, attribute);
    } else {
      attribute = attributesOf(host, st);
    }
    batch.attributes[i] = attribute;
    if (sizes) batch.sizes[i] = dosSize(st);
    batch.found[i] = found;
  }
  // The files of a folder never marked have no attributes stored: their
  // write then needs no read first, and a read would cost each file one more
  // call. Where most files were marked before, the read comes first, as a
  // write that finds attributes stored would be a call in vain.
  if (files > 0) reading.mostlyUnstored.store(unstored * 2 > files, std::memory_order_relaxed);
}

}  // namespace platform
