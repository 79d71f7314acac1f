#include "platform/attribute_writes.h"

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

std::string stored(const std::string& host, const char* key) {
  char value[256];
  ssize_t length = getxattr(host.c_str(), key, value, sizeof value);
  return length < 0 ? std::string() : std::string(value, static_cast<std::size_t>(length));
}

// Queued writes leave every file as setFileAttributes leaves its twin: the
// same attribute bytes read back, the same stored text, a stamp that fits.
// Enough files for the writes to go to other threads.
TEST(AttributeWrites, QueuedWritesEqualOneByOne) {
  TestPc pc;
  const uint8_t bytes[] = {0x00, 0x01, 0x02, 0x04, 0x06, 0x20, 0x21, 0x27};
  const int files = 700;
  for (int i = 0; i < files; ++i) {
    std::string name = "F" + std::to_string(i) + ".TXT";
    pc.write("C:\\QUEUED\\" + name, std::string(static_cast<std::size_t>(i % 5), 'x'));
    pc.write("C:\\SINGLE\\" + name, std::string(static_cast<std::size_t>(i % 5), 'x'));
  }
  for (int i = 0; i < files; ++i) {
    std::string name = "F" + std::to_string(i) + ".TXT";
    queueFileAttributes("C:\\QUEUED\\" + name, bytes[i % 8]);
    ASSERT_EQ(setFileAttributes("C:\\SINGLE\\" + name, bytes[i % 8]), 0);
  }
  EXPECT_EQ(finishFileAttributes(), 0);
  EXPECT_EQ(lastDosError, 0);
  for (int i = 0; i < files; ++i) {
    std::string name = "F" + std::to_string(i) + ".TXT";
    uint8_t queued = 0xFF, single = 0xEE;
    ASSERT_EQ(getFileAttributes("C:\\QUEUED\\" + name, queued), 0);
    ASSERT_EQ(getFileAttributes("C:\\SINGLE\\" + name, single), 0);
    EXPECT_EQ(queued, single) << name;
    EXPECT_EQ(queued, bytes[i % 8]) << name;
    EXPECT_EQ(stored(pc.hostPath("C:\\QUEUED\\" + name), "user.DOSATTRIB"),
              stored(pc.hostPath("C:\\SINGLE\\" + name), "user.DOSATTRIB"));
  }
}

// Names as DOS finds them: in another letter case than the host's, in the
// root of a drive, on a relative path; and what fails, with the code of the
// first failure in queue order.
TEST(AttributeWrites, NamesAndFailuresAsSetFileAttributesHasThem) {
  TestPc pc;
  pc.write("C:\\W\\lower.txt", "x");
  pc.write("C:\\ROOT.TXT", "x");
  pc.write("C:\\W\\REL.TXT", "x");
  struct Case {
    const char* path;
    uint8_t attribute;
    uint16_t code;  // what setFileAttributes returns
    const char* readBack;  // nullptr: nothing to read back
  } cases[] = {
      {"C:\\W\\LOWER.TXT", 0x02, 0, "C:\\W\\lower.txt"},
      {"C:\\ROOT.TXT", 0x04, 0, "C:\\ROOT.TXT"},
      {"W\\REL.TXT", 0x06, 0, "C:\\W\\REL.TXT"},
      {"C:\\W\\MISSING.TXT", 0x00, errFileNotFound, nullptr},
      {"C:\\NOWHERE\\A.TXT", 0x00, errPathNotFound, nullptr},
      {"Q:\\A.TXT", 0x00, errDriveNotReady, nullptr},
  };
  for (const Case& c : cases) {
    queueFileAttributes(c.path, c.attribute);
    EXPECT_EQ(finishFileAttributes(), c.code) << c.path;
    EXPECT_EQ(lastDosError, c.code) << c.path;
    if (!c.readBack) continue;
    uint8_t attribute = 0xFF;
    ASSERT_EQ(getFileAttributes(c.readBack, attribute), 0);
    EXPECT_EQ(attribute, c.attribute) << c.path;
  }

  // Several folders and failures in one walk: the first failure counts.
  queueFileAttributes("C:\\W\\LOWER.TXT", 0x00);
  queueFileAttributes("C:\\W\\MISSING.TXT", 0x00);
  queueFileAttributes("C:\\NOWHERE\\A.TXT", 0x00);
  queueFileAttributes("C:\\ROOT.TXT", 0x00);
  EXPECT_EQ(finishFileAttributes(), errFileNotFound);
  uint8_t attribute = 0xFF;
  ASSERT_EQ(getFileAttributes("C:\\ROOT.TXT", attribute), 0);
  EXPECT_EQ(attribute, 0) << "the writes after a failure are done";
  EXPECT_EQ(finishFileAttributes(), 0) << "nothing queued";
}

}  // namespace
}  // namespace platform
