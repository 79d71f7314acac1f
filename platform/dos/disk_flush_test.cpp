#include "platform/dos/disk_flush.h"

#include <gtest/gtest.h>

#include "platform/dos/dir_search.h"
#include "platform/dos/file_handles.h"
#include "platform/dos_errors.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

// A close that leaves the flush to one flush of the disk: the file is whole
// and marked all the same, and the flushes of a disk and of a folder answer
// for the path's drive.
TEST(DiskFlush, CloseUnflushedThenFlushTheDisk) {
  TestPc pc;
  pc.addDrive('B', pc.root + "/nowhere", false);
  setVerifyFlag(true);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateNew("A:\\LATER", attrArchive, handle), 0);
  ASSERT_EQ(dosWrite(handle, "abc", 3, done), 0);
  EXPECT_EQ(dosCloseUnflushed(handle), 0);
  EXPECT_EQ(dosCloseUnflushed(handle), errInvalidHandle);
  setVerifyFlag(false);
  EXPECT_EQ(pc.read("A:\\LATER"), "abc");
  uint8_t attribute = 0;
  ASSERT_EQ(getFileAttributes("A:\\LATER", attribute), 0);
  EXPECT_EQ(attribute, attrArchive);

  for (auto flush : {flushDisk, flushFolder}) {
    EXPECT_EQ(flush("A:\\LATER"), 0);
    EXPECT_EQ(flush("A:\\"), 0);
    EXPECT_EQ(flush("A:\\NOT.YET"), 0) << "a name still to be made";
    EXPECT_EQ(flush("A:\\NO\\SUCH"), errPathNotFound);
    EXPECT_EQ(flush("B:\\X"), errDriveNotReady);
  }
}

}  // namespace
}  // namespace platform
