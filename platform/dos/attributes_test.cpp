#include "platform/dos/attributes.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dir_search.h"

namespace platform {
namespace {

std::string storedValue(const std::string& host, const char* key) {
  char value[256];
  ssize_t length = getxattr(host.c_str(), key, value, sizeof value);
  return length < 0 ? std::string() : std::string(value, static_cast<std::size_t>(length));
}

struct TempFile {
  std::string path;
  TempFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "attributes-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    path = pattern;
  }
  ~TempFile() { std::filesystem::remove(path); }
};

uint64_t littleEndian(const std::string& bytes, std::size_t at, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The stamp is 24 bytes: the form, the attribute byte stored beside it, the
// mtime in nanoseconds, the inode and the size, least significant first.
TEST(Attributes, StampNamesTimeInodeSizeAndTheStoredByte) {
  TempFile file;
  std::ofstream(file.path, std::ios::binary) << "twelve bytes";
  struct timespec times[2] = {{1700000000, 123456789}, {1700000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.path.c_str(), times, 0), 0);
  ASSERT_EQ(storeAttributes(file.path, attrHidden), 0);
  struct stat st;
  ASSERT_EQ(stat(file.path.c_str(), &st), 0);
  std::string stamp = storedValue(file.path, "user.DOSATTRIB.stamp");
  ASSERT_EQ(stamp.size(), archiveStampSize);
  EXPECT_EQ(stamp[0], 0x02);
  EXPECT_EQ(stamp[1], 0x02) << "the byte whose text is 0x2";
  EXPECT_EQ(littleEndian(stamp, 2, 8), 1700000000000000005u);
  EXPECT_EQ(littleEndian(stamp, 10, 8), static_cast<uint64_t>(st.st_ino));
  EXPECT_EQ(littleEndian(stamp, 18, 6), 12u);
  EXPECT_EQ(storedValue(file.path, "user.DOSATTRIB"), "0x2");
  EXPECT_EQ(attributesOf(file.path, st), attrHidden);

  // Before 1970 the time is negative; the stamp still fits the file.
  times[1] = {-2, 0};
  ASSERT_EQ(utimensat(AT_FDCWD, file.path.c_str(), times, 0), 0);
  ASSERT_EQ(storeAttributes(file.path, 0), 0);
  ASSERT_EQ(stat(file.path.c_str(), &st), 0);
  EXPECT_EQ(storedValue(file.path, "user.DOSATTRIB.stamp").size(), archiveStampSize);
  EXPECT_EQ(attributesOf(file.path, st), 0);
}

// A stamp that does not fit the file and its stored text reads as a change:
// the decimal stamps of earlier versions above all, which named the file as
// it is and still read archive set, never clear.
TEST(Attributes, AStampThatDoesNotFitReadsArchiveSet) {
  TempFile file;
  std::ofstream(file.path, std::ios::binary) << "twelve bytes";
  ASSERT_EQ(storeAttributes(file.path, attrSystem), 0);
  struct stat st;
  ASSERT_EQ(stat(file.path.c_str(), &st), 0);
  const std::string good = storedValue(file.path, "user.DOSATTRIB.stamp");
  ASSERT_EQ(attributesOf(file.path, st), attrSystem);
  long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  auto changed = [&good](std::size_t at, char byte) {
    std::string stamp = good;
    stamp[at] = byte;
    return stamp;
  };
  struct Case {
    const char* what;
    std::string stamp;
    std::string text;  // user.DOSATTRIB
  } cases[] = {
      {"an earlier version's stamp of this very file",
       "12:" + std::to_string(mtime) + ":" + std::to_string(st.st_ino) + ":0x4", "0x4"},
      {"cut short", good.substr(0, archiveStampSize - 1), "0x4"},
      {"one byte more", good + '\0', "0x4"},
      {"another form", changed(0, 0x03), "0x4"},
      {"another stored byte", changed(1, 0x06), "0x4"},
      {"another time", changed(2, static_cast<char>(good[2] ^ 1)), "0x4"},
      {"another inode", changed(10, static_cast<char>(good[10] ^ 1)), "0x4"},
      {"another size", changed(18, static_cast<char>(good[18] ^ 1)), "0x4"},
      {"the same byte in another tool's text", good, "0x04"},
      {"the same byte, capital X", good, "0X4"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(setxattr(file.path.c_str(), "user.DOSATTRIB", c.text.data(), c.text.size(), 0), 0);
    ASSERT_EQ(setxattr(file.path.c_str(), "user.DOSATTRIB.stamp", c.stamp.data(), c.stamp.size(), 0), 0);
    EXPECT_EQ(attributesOf(file.path, st), attrSystem | attrArchive) << c.what;
  }
  // And back to the stamp as written: clear again.
  ASSERT_EQ(setxattr(file.path.c_str(), "user.DOSATTRIB", "0x4", 3, 0), 0);
  ASSERT_EQ(setxattr(file.path.c_str(), "user.DOSATTRIB.stamp", good.data(), good.size(), 0), 0);
  EXPECT_EQ(attributesOf(file.path, st), attrSystem);
}

// On a file system whose attribute writes leave the file as it is, the stat
// taken before them makes the same stamp as one taken after.
TEST(Attributes, TheStatBeforeTheWritesMakesTheSameStamp) {
  TempFile file;
  std::ofstream(file.path, std::ios::binary) << "some bytes";
  std::string folder = std::filesystem::path(file.path).parent_path().string();
  if (!attributeWritesKeepFiles(folder)) GTEST_SKIP() << "not a file system known to keep files as they are";
  for (uint8_t attribute : {0x00, 0x01, 0x06}) {
    ASSERT_EQ(storeAttributes(file.path, attribute, true), 0);
    std::string before = storedValue(file.path, "user.DOSATTRIB.stamp");
    ASSERT_EQ(storeAttributes(file.path, attribute, false), 0);
    EXPECT_EQ(storedValue(file.path, "user.DOSATTRIB.stamp"), before) << int(attribute);
    struct stat st;
    ASSERT_EQ(stat(file.path.c_str(), &st), 0);
    EXPECT_EQ(attributesOf(file.path, st), attribute);
  }
  EXPECT_FALSE(attributeWritesKeepFiles(folder + "/no such folder"));
}

// With the archive bit stored, the stamp does not matter.
TEST(Attributes, StoredArchiveReadsSetWhateverTheStamp) {
  TempFile file;
  ASSERT_EQ(storeAttributes(file.path, attrArchive | attrSystem), 0);
  ASSERT_EQ(setxattr(file.path.c_str(), "user.DOSATTRIB.stamp", "junk", 4, 0), 0);
  struct stat st;
  ASSERT_EQ(stat(file.path.c_str(), &st), 0);
  EXPECT_EQ(attributesOf(file.path, st), attrArchive | attrSystem);
  ASSERT_EQ(storeAttributes(file.path, attrSystem), 0);
  ASSERT_EQ(setxattr(file.path.c_str(), "user.DOSATTRIB.stamp", "junk", 4, 0), 0);
  EXPECT_EQ(attributesOf(file.path, st), attrArchive | attrSystem);
}

// A file with nothing stored gets what storeAttributes stores once its
// archive bit is cleared, without a read first; a file with attributes
// stored, or a directory, is left to the caller as it is.
TEST(Attributes, AFileWithNothingStoredIsMarkedInOneWrite) {
  const std::filesystem::path folder = std::filesystem::path(TempFile().path + ".d");
  std::filesystem::create_directory(folder);
  struct Case {
    const char* name;
    mode_t mode;
    const char* storedBefore;  ///< nullptr: nothing
    bool written;
    uint8_t reads;  ///< the byte as it reads afterwards
    const char* storedAfter;
  } cases[] = {
      {"PLAIN.TXT", 0644, nullptr, true, 0, "0x0"},
      {"RO.TXT", 0444, nullptr, true, attrReadOnly, "0x1"},
      {".dot", 0644, nullptr, true, attrHidden, "0x0"},
      {"MARKED.TXT", 0644, "0x22", false, attrHidden | attrArchive, "0x22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string host = (folder / c.name).string();
    std::ofstream(host) << "x";
    if (c.storedBefore) {
      ASSERT_EQ(setxattr(host.c_str(), "user.DOSATTRIB", c.storedBefore, 4, 0), 0);
    }
    ASSERT_EQ(chmod(host.c_str(), c.mode), 0);
    struct stat st;
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    uint8_t attribute = 0xFF;
    EXPECT_EQ(clearArchiveOfUnstored(host, st, false, attribute), c.written);
    if (c.written) {
      EXPECT_EQ(attribute, c.reads);
    }
    EXPECT_EQ(attributesOf(host, st), c.reads);
    EXPECT_EQ(storedValue(host, "user.DOSATTRIB"), c.storedAfter);
    EXPECT_FALSE(clearArchiveOfUnstored(host, st, false, attribute)) << "stored by now";
    struct stat after;
    ASSERT_EQ(stat(host.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
  }
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  uint8_t attribute = 0;
  EXPECT_FALSE(clearArchiveOfUnstored(folder.string(), st, false, attribute));
  EXPECT_EQ(storedValue(folder.string(), "user.DOSATTRIB"), "");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform
