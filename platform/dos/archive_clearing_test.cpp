#include "platform/dos/archive_clearing.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dir_search.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, uint8_t>>;

// A folder of every kind of entry a watched folder may hold: `files` plain
// files made in an order that is neither their names' nor their hashes' (so
// that their inodes come in another order again), a fifth of them with
// attributes stored (when `stored`), read-only ones, dot names, folders, links
// to a file and to nowhere, a pipe, a name DOS cannot hold and one beyond ASCII.
void fillFolder(const TestPc& pc, const std::string& folder, int files, bool stored) {
  const std::string dos = "C:\\" + folder + "\\";
  for (int k = 0; k < files; ++k) {
    const int i = static_cast<int>((static_cast<long>(k) * 7919) % files);
    const std::string name = (i % 97 == 5 ? ".F" : "F") + std::to_string(i) + (i % 3 ? ".TXT" : "");
    pc.write(dos + name, std::string(static_cast<std::size_t>(i % 5), 'x'));
    if (i % 41 == 3) chmod(pc.hostPath(dos + name).c_str(), 0444);
    const uint8_t bytes[] = {attrArchive, 0, attrHidden, attrSystem | attrArchive, attrReadOnly};
    if (stored && i % 5 == 0) {
      ASSERT_EQ(setFileAttributes(dos + name, bytes[(i / 5) % 5]), 0);
    }
  }
  const std::string host = pc.hostPath("C:\\" + folder) + "/";
  ASSERT_EQ(setxattr((host + "F1.TXT").c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);  // hidden, no stamp
  pc.makeFolder(dos + "SUB");
  pc.makeFolder(dos + "HIDSUB");
  ASSERT_EQ(setFileAttributes(dos + "HIDSUB", attrHidden), 0);
  fs::create_symlink(host + "F2.TXT", host + "LINK.TXT");
  fs::create_symlink(host + "GONE.TXT", host + "DANGLING.TXT");
  ASSERT_EQ(mkfifo((host + "PIPE").c_str(), 0644), 0);
  std::ofstream(host + "BACK\\SLASH").put('x');
  pc.write(dos + "caf\xc3\xa9.txt", "x");  // café
}

// What readFolderEntries hands and clears for the folder: the yardstick.
Entries byFolderReading(const std::string& host, uint8_t mask, bool clear) {
  ReadOptions options;
  options.details = true;
  options.clearArchive = clear;
  options.sizes = false;
  Entries entries;
  EXPECT_TRUE(readFolderEntries(host, -1, "*.*", mask, options, nullptr, [&](const FolderEntry& entry) {
    entries.emplace_back(std::string(entry.name), entry.attribute);
  }));
  return entries;
}

Entries byInodeOrder(const std::string& host, uint8_t mask, bool clear) {
  Entries entries;
  EXPECT_TRUE(clearArchiveBitsInInodeOrder(host, "*.*", mask, clear, [&](const FolderEntry& entry) {
    entries.emplace_back(std::string(entry.name), entry.attribute);
  }));
  return entries;
}

// Two folders made alike, one cleared by the folder reading and one in the
// order of its inodes, give the same entries in the same order with the same
// bytes, and read the same afterwards: in a folder of a few entries (this
// thread alone) and in one of many batches (threads), of files never marked
// and of files with attributes stored, with every mask and without writes (a
// write-protected drive).
TEST(ArchiveClearing, ClearsAndHandsOnAsTheFolderReadingDoes) {
  struct Case {
    int files;
    bool stored;
    uint8_t mask;
    bool clear;
  };
  const Case cases[] = {
      {20, false, attrAnyEntry, true},  {20, true, attrArchive, true},    {3000, false, attrAnyEntry, true},
      {3000, true, attrAnyEntry, true}, {3000, true, attrArchive, true},  {3000, true, attrAnyEntry, false},
      {3000, false, attrDirectory | attrHidden, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + " files, stored " + std::to_string(c.stored) + ", mask " +
                 std::to_string(c.mask) + ", clear " + std::to_string(c.clear));
    TestPc pc;
    fillFolder(pc, "ONE", c.files, c.stored);
    fillFolder(pc, "TWO", c.files, c.stored);
    const Entries expected = byFolderReading(pc.hostPath("C:\\ONE"), c.mask, c.clear);
    const Entries got = byInodeOrder(pc.hostPath("C:\\TWO"), c.mask, c.clear);
    ASSERT_EQ(got, expected);
    ASSERT_GT(got.size(), static_cast<std::size_t>(c.files / 2));

    SearchRecord one, two;
    uint16_t a = findFirstFile("C:\\ONE\\*.*", attrAnyEntry, one), b = findFirstFile("C:\\TWO\\*.*", attrAnyEntry, two);
    for (; a == 0 && b == 0; a = findNextFile(one), b = findNextFile(two)) {
      ASSERT_EQ(two.name, one.name);
      EXPECT_EQ(two.attribute, one.attribute) << one.name;
    }
    EXPECT_EQ(a, b);
  }
}

TEST(ArchiveClearing, AFolderThatCannotBeReadHandsNothing) {
  TestPc pc;
  pc.write("C:\\FILE.TXT", "x");
  for (const char* folder : {"C:\\MISSING", "C:\\FILE.TXT"}) {
    bool handed = false;
    EXPECT_FALSE(clearArchiveBitsInInodeOrder(pc.hostPath(folder), "*.*", attrAnyEntry, true,
                                              [&](const FolderEntry&) { handed = true; }))
        << folder;
    EXPECT_FALSE(handed) << folder;
  }
}

}  // namespace
}  // namespace platform
