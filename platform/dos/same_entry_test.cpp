/*
 * Checks that sameEntry judges paths by the host entry they lead to and not by their spelling. A
 * small tree gets two further drive letters and a link, and a table of paths is compared with the
 * SAVE folder.
 */
#include "platform/dos/same_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/test_pc.h"

namespace platform {
namespace {

TEST(SameEntry, TellsOneFolderReachedInManyWaysFromTwoFolders) {
  TestPc pc;
  pc.makeFolder("C:\\VELTRANE\\SAVE");
  pc.makeFolder("C:\\VELTRANE\\BACKUP");
  pc.write("C:\\VELTRANE\\SAVE\\NOMEINST.DAT", "1 x\r\n");
  // D: is the same folder as C:; E: is C:\VELTRANE; a link inside C: leads to SAVE.
  pc.addDrive('D', pc.hostOf('C'));
  pc.addDrive('E', pc.hostOf('C') + "/VELTRANE");
  // The check uses stat, which follows links, so STORE yields the inode of SAVE.
  std::filesystem::create_directory_symlink(pc.hostOf('C') + "/VELTRANE/SAVE", pc.hostOf('C') + "/STORE");

  struct Case {
    const char* other;
    bool same;
  } cases[] = {
      {"C:\\VELTRANE\\SAVE", true},
      {"c:\\veltrane\\save", true},
      {"C:\\VELTRANE\\SAVE\\", true},
      {"C:/VELTRANE/SAVE/", true},
      {"C:\\VELTRANE\\BACKUP\\..\\SAVE", true},
      {"C:\\VELTRANE\\.\\SAVE", true},
      {"D:\\VELTRANE\\SAVE", true},
      {"E:\\SAVE", true},
      {"C:\\STORE", true},
      {"C:\\VELTRANE\\BACKUP", false},
      {"C:\\VELTRANE", false},
      {"C:\\VELTRANE\\SAVE\\NOMEINST.DAT", false},
      {"C:\\VELTRANE\\MISSING", false},
      {"Q:\\VELTRANE\\SAVE", false},  // a drive that is not ready
  };
  for (const Case& c : cases) {
    // Both argument orders are tried, so the path that cannot be resolved stands once on each
    // side.
    EXPECT_EQ(sameEntry("C:\\VELTRANE\\SAVE", c.other), c.same) << c.other;
    EXPECT_EQ(sameEntry(c.other, "C:\\VELTRANE\\SAVE"), c.same) << c.other;
  }
  EXPECT_TRUE(sameEntry("C:\\", "D:\\")) << "two letters on one root";
  // Equal spelling is not enough, since identify fails before anything is compared.
  EXPECT_FALSE(sameEntry("C:\\MISSING", "C:\\MISSING")) << "a missing entry is no entry";
}

}  // namespace
}  // namespace platform
