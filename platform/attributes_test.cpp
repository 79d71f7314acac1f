#include "platform/attributes.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dir_search.h"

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

// The stamp is "size:mtime-in-ns:inode:" and the stored text, in decimal, so
// that stamps written by earlier versions and by this one read alike.
TEST(Attributes, StampNamesSizeTimeInodeAndText) {
  TempFile file;
  std::ofstream(file.path, std::ios::binary) << "twelve bytes";
  struct timespec times[2] = {{1700000000, 123456789}, {1700000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.path.c_str(), times, 0), 0);
  ASSERT_EQ(storeAttributes(file.path, attrHidden), 0);
  struct stat st;
  ASSERT_EQ(stat(file.path.c_str(), &st), 0);
  EXPECT_EQ(storedValue(file.path, "user.DOSATTRIB.stamp"),
            "12:1700000000000000005:" + std::to_string(st.st_ino) + ":0x2");
  EXPECT_EQ(attributesOf(file.path, st), attrHidden);

  // Before 1970 the time is negative; the stamp still fits the file.
  times[1] = {-2, 0};
  ASSERT_EQ(utimensat(AT_FDCWD, file.path.c_str(), times, 0), 0);
  ASSERT_EQ(storeAttributes(file.path, 0), 0);
  ASSERT_EQ(stat(file.path.c_str(), &st), 0);
  EXPECT_EQ(storedValue(file.path, "user.DOSATTRIB.stamp"), "12:-2000000000:" + std::to_string(st.st_ino) + ":0x0");
  EXPECT_EQ(attributesOf(file.path, st), 0);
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

}  // namespace
}  // namespace platform
