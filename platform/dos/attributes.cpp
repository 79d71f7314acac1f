// DOS attributes kept on host files.
#include "platform/dos/attributes.h"

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"

namespace platform {

namespace {

constexpr const char* attributeKey = "user.DOSATTRIB";
constexpr const char* stampKey = "user.DOSATTRIB.stamp";
constexpr uint8_t storedBits = attrHidden | attrSystem | attrArchive;

// The stamp, archiveStampSize bytes, least significant first: its form
// byte, the attribute byte whose text user.DOSATTRIB holds, the mtime in
// nanoseconds (8 bytes), the inode number (8) and the size (6; sizes from
// 256 TiB up folded into them). 24 bytes is what ext4 still keeps in the inode
// beside user.DOSATTRIB: a longer stamp costs every marked file a block of
// its own. Stamps of another length or form (the decimal text stamps of
// earlier versions) fit no file, so such files read as changed.
constexpr char stampForm = 0x02;
using Stamp = std::array<char, archiveStampSize>;

void putLittleEndian(char* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

Stamp stampOf(const struct stat& st, uint8_t stored) {
  // Unsigned, so that a time far from 1970 wraps instead of overflowing.
  uint64_t mtime = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec);
  uint64_t size = static_cast<uint64_t>(st.st_size);
  Stamp stamp;
  stamp[0] = stampForm;
  stamp[1] = static_cast<char>(stored);
  putLittleEndian(&stamp[2], mtime, 8);
  putLittleEndian(&stamp[10], static_cast<uint64_t>(st.st_ino), 8);
  putLittleEndian(&stamp[18], size ^ (size >> 48), 6);
  return stamp;
}

// The text stored in user.DOSATTRIB for an attribute byte: "0x" and the
// byte in hexadecimal, as Samba writes it.
std::string attributeText(uint8_t attribute) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%x", attribute);
  return text;
}

// Whether the stamp read for the file fits it as it is now, with `text` the
// content of user.DOSATTRIB: the stamp names the text through its byte, so
// that attributes another tool wrote over ours no longer fit it.
bool stampFits(const std::string& stamp, const struct stat& st, const std::string& text) {
  if (stamp.size() != archiveStampSize || stamp[0] != stampForm) return false;
  uint8_t stored = static_cast<uint8_t>(stamp[1]);
  Stamp now = stampOf(st, stored);
  return std::equal(now.begin(), now.end(), stamp.begin()) && text == attributeText(stored);
}

// The value of an extended attribute; false when it is missing or the file
// system has none (both read as "nothing stored").
bool readXattr(const std::string& host, const char* key, std::string& value, int fd = -1) {
  char buffer[256];
  ssize_t length = fd >= 0 ? fgetxattr(fd, key, buffer, sizeof buffer - 1)
                           : getxattr(host.c_str(), key, buffer, sizeof buffer - 1);
  if (length < 0) return false;
  value.assign(buffer, static_cast<std::size_t>(length));
  return true;
}

// The attribute byte of a DOSATTRIB text: "0x" and hexadecimal digits, as
// Samba and Wine write it (a trailing NUL from other tools is allowed).
bool parseAttributeText(const std::string& text, uint8_t& attribute) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str() + 2, &end, 16);
  if (end == text.c_str() + 2) return false;
  attribute = static_cast<uint8_t>(value);
  return true;
}

// The attribute byte stored for the entry and the text it was read from;
// false when nothing readable is stored.
bool readStored(const std::string& host, std::string& text, uint8_t& stored, int fd = -1) {
  return readXattr(host, attributeKey, text, fd) && parseAttributeText(text, stored);
}

// Runs `write` with the owner's write bit set for the time: a user who is
// not root may not change the extended attributes of a read-only file.
// `mode` is the file's mode as it is now.
template <typename Write>
int withOwnerWrite(const std::string& host, mode_t mode, Write write) {
  bool lifted = !(mode & S_IWUSR) && geteuid() != 0 && chmod(host.c_str(), (mode & 07777) | S_IWUSR) == 0;
  int result = write();
  int saved = errno;
  if (lifted) chmod(host.c_str(), mode & 07777);
  errno = saved;
  return result;
}

// Writes the attribute byte and the stamp; 0, or the errno of the failure.
// The byte is whole (read-only and directory too, though they are read from
// the host), as Samba writes it, so that other tools see what DOS sees.
// `mode` is the file's mode as it is now. The stamp takes the file as it is
// after the first write, which on some file systems moves it to another inode
// (an overlay copies the file up); `before`, when given, is the file's stat
// from before the writes on a file system where they leave it as it is.
// `textFlags` go with the write of the text (XATTR_CREATE: only where no
// text is stored yet); `textWritten`, when given, tells whether that write
// was done, whatever came after it.
int writeStored(const std::string& host, uint8_t attribute, mode_t mode, const struct stat* before = nullptr,
                int textFlags = 0, bool* textWritten = nullptr) {
  std::string text = attributeText(attribute);
  return withOwnerWrite(host, mode, [&] {
    if (setxattr(host.c_str(), attributeKey, text.data(), text.size(), textFlags) != 0) return errno;
    if (textWritten) *textWritten = true;
    struct stat after;
    if (!before && stat(host.c_str(), &after) != 0) return errno;
    Stamp stamp = stampOf(before ? *before : after, attribute);
    if (setxattr(host.c_str(), stampKey, stamp.data(), stamp.size(), 0) != 0) return errno;
    return 0;
  });
}

// The name of a host entry: its path's last component.
std::string_view lastComponent(const std::string& host) {
  std::size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? std::string_view(host) : std::string_view(host).substr(slash + 1);
}

}  // namespace

bool hiddenByName(std::string_view name) { return name.size() > 1 && name[0] == '.' && name != ".."; }

bool readOnlyOnHost(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

uint8_t attributesOf(const std::string& host, const struct stat& st) {
  bool nothingStored;
  return attributesOf(host, st, nothingStored);
}

uint8_t attributesOf(const std::string& host, const struct stat& st, bool& nothingStored) {
  bool directory = S_ISDIR(st.st_mode);
  uint8_t attribute = 0;
  if (directory) attribute |= attrDirectory;
  if (!directory && !S_ISREG(st.st_mode)) attribute |= attrDevice;
  if (readOnlyOnHost(st)) attribute |= attrReadOnly;
  if (hiddenByName(lastComponent(host))) attribute |= attrHidden;

  std::string text;
  uint8_t stored = 0;
  nothingStored = !readStored(host, text, stored);
  if (nothingStored) {
    if (!directory) attribute |= attrArchive;
    return attribute;
  }
  attribute |= stored & storedBits;
  if (!directory && !(stored & attrArchive)) {
    std::string stamp;
    if (!readXattr(host, stampKey, stamp) || !stampFits(stamp, st, text)) attribute |= attrArchive;
  }
  return attribute;
}

uint8_t storedHiddenAndSystem(const std::string& host) {
  std::string text;
  uint8_t stored = 0;
  if (!readStored(host, text, stored)) return 0;
  return stored & (attrHidden | attrSystem);
}

bool attributeWritesKeepFiles(const std::string& hostFolder) {
  struct statfs fs;
  if (statfs(hostFolder.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

uint16_t storeAttributes(const std::string& host, uint8_t attribute, bool writesKeepFile) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return dosErrorFromErrno(errno);
  return storeAttributes(host, attribute, st, writesKeepFile);
}

uint16_t storeAttributes(const std::string& host, uint8_t attribute, const struct stat& st, bool writesKeepFile) {
  mode_t mode = st.st_mode & 07777;
  mode_t wanted = (attribute & attrReadOnly) ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
  // Write bit first when it is granted, last when it is taken away, so that
  // the extended attributes can always be written in between.
  if (!(attribute & attrReadOnly) && wanted != mode && chmod(host.c_str(), wanted) != 0)
    return dosErrorFromErrno(errno);
  uint8_t whole = (attribute & (attrReadOnly | storedBits)) | (S_ISDIR(st.st_mode) ? attrDirectory : 0);
  // The hidden bit of a dot name is the name's: stored, it would hide the
  // file under every other name too, such as the one a dot-named link points
  // to. It stays stored only where it was.
  if ((whole & attrHidden) && hiddenByName(lastComponent(host))) {
    std::string text;
    uint8_t stored = 0;
    if (!readStored(host, text, stored) || !(stored & attrHidden)) whole &= ~attrHidden;
  }
  // Changing the mode leaves size, time and inode as they are.
  int failure = writeStored(host, whole, (attribute & attrReadOnly) ? mode : wanted, writesKeepFile ? &st : nullptr);
  if (failure != 0 && failure != ENOTSUP) return dosErrorFromErrno(failure);
  if ((attribute & attrReadOnly) && wanted != mode && chmod(host.c_str(), wanted) != 0)
    return dosErrorFromErrno(errno);
  return 0;
}

bool clearArchiveOfUnstored(const std::string& host, const struct stat& st, bool writesKeepFile, uint8_t& attribute) {
  // A pipe, socket or device takes no user attributes; what it reads is attributesOf's.
  if (!S_ISREG(st.st_mode)) return false;
  // What storeAttributes stores for such a file once its archive bit is
  // cleared: read-only as the mode says, and no hidden bit for a dot name.
  const uint8_t whole = readOnlyOnHost(st) ? attrReadOnly : 0;
  bool written = false;
  int failure = writeStored(host, whole, st.st_mode & 07777, writesKeepFile ? &st : nullptr, XATTR_CREATE, &written);
  if (!written) return false;
  // Without its stamp the text reads archive set, as after any failed write.
  attribute = whole | (hiddenByName(lastComponent(host)) ? attrHidden : 0) | (failure != 0 ? attrArchive : 0);
  return true;
}

void markArchive(const std::string& host, int fd) {
  std::string text;
  uint8_t stored = 0;
  // Without stored attributes a file reads archive set already.
  if (!readStored(host, text, stored, fd)) return;
  struct stat st;
  if (stored & attrArchive || stat(host.c_str(), &st) != 0) return;
  uint8_t whole = (stored & (attrHidden | attrSystem)) | attrArchive | (readOnlyOnHost(st) ? attrReadOnly : 0) |
                  (S_ISDIR(st.st_mode) ? attrDirectory : 0);
  writeStored(host, whole, st.st_mode);
}

}  // namespace platform
