// The length stamp of a program file: a 16-byte trailer, "VLTLEN18" and the
// file's whole length (trailer included) as 8 bytes, least significant first.
// The build appends it after linking (tools/stamp_length); a program compares
// it with its file's length at start, so that a file that grew or shrank
// (an infection, a truncated copy) is noticed.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {

constexpr char lengthStampMagic[8] = {'V', 'L', 'T', 'L', 'E', 'N', '1', '8'};
constexpr std::size_t lengthStampSize = 16;

inline std::array<unsigned char, lengthStampSize> makeLengthStamp(uint64_t length) {
  std::array<unsigned char, lengthStampSize> stamp{};
  std::memcpy(stamp.data(), lengthStampMagic, sizeof lengthStampMagic);
  for (int i = 0; i < 8; ++i) stamp[8 + i] = static_cast<unsigned char>(length >> (8 * i));
  return stamp;
}

/// The length that the file's trailer holds; false when it has none.
inline bool readLengthStamp(int fd, uint64_t& stampedLength) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(lengthStampSize)) return false;
  std::array<unsigned char, lengthStampSize> stamp{};
  off_t at = info.st_size - static_cast<off_t>(lengthStampSize);
  if (::pread(fd, stamp.data(), stamp.size(), at) != static_cast<ssize_t>(stamp.size()))
    return false;
  if (std::memcmp(stamp.data(), lengthStampMagic, sizeof lengthStampMagic) != 0) return false;
  stampedLength = 0;
  for (int i = 7; i >= 0; --i) stampedLength = (stampedLength << 8) | stamp[8 + i];
  return true;
}

/// True when the file has a trailer and it holds the file's length now.
inline bool lengthStampMatches(const char* hostPath) {
  int fd = ::open(hostPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint64_t stamped = 0;
  struct stat info {};
  bool matches = readLengthStamp(fd, stamped) && ::fstat(fd, &info) == 0 &&
                 stamped == static_cast<uint64_t>(info.st_size);
  ::close(fd);
  return matches;
}

/// Stamps the file: appends the trailer, or leaves it alone when it already
/// carries a matching one (stamping twice changes nothing). A trailer that no
/// longer matches is rewritten in place. False when the file cannot be written.
inline bool stampFileLength(const char* hostPath) {
  int fd = ::open(hostPath, O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool done = false;
  uint64_t stamped = 0;
  if (::fstat(fd, &info) == 0) {
    auto size = static_cast<uint64_t>(info.st_size);
    if (readLengthStamp(fd, stamped)) {
      auto stamp = makeLengthStamp(size);
      done = stamped == size || ::pwrite(fd, stamp.data(), stamp.size(),
                                         static_cast<off_t>(size - lengthStampSize)) ==
                                    static_cast<ssize_t>(stamp.size());
    } else {
      auto stamp = makeLengthStamp(size + lengthStampSize);
      done = ::pwrite(fd, stamp.data(), stamp.size(), static_cast<off_t>(size)) ==
             static_cast<ssize_t>(stamp.size());
    }
  }
  return ::close(fd) == 0 && done;
}

}  // namespace platform
