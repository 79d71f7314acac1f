/*
 * Two tables of directories as a user might type them: the first checks only the text that pathIn
 * joins, the second asks directoryExists about folders, a file and drives of a temporary PC.
 */
#include "consolidator/store_paths.h"

#include <gtest/gtest.h>

#include "platform/io_status.h"
#include "platform/test_pc.h"

namespace consolidator {
namespace {

TEST(StorePaths, NamesFollowOneBackslash) {
  struct Case {
    const char* directory;
    const char* path;
  } cases[] = {
      {"C:\\SAVE", "C:\\SAVE\\NOMEINST.DAT"},
      {"C:\\SAVE\\", "C:\\SAVE\\NOMEINST.DAT"},
      {"D:\\", "D:\\NOMEINST.DAT"},
      {"C:/SAVE/", "C:/SAVE\\NOMEINST.DAT"},
      {"BACKUP", "BACKUP\\NOMEINST.DAT"},
      {"..\\BACKUP\\", "..\\BACKUP\\NOMEINST.DAT"},
  };
  // Only a slash at the end gives way to the backslash: C:/SAVE/ keeps its inner one.
  for (const Case& c : cases) EXPECT_EQ(pathIn(c.directory, "NOMEINST.DAT"), c.path) << c.directory;
}

TEST(StorePaths, AnEmptyFolderAndAnEmptyRootExist) {
  platform::TestPc pc;
  platform::resetIoStatus();
  pc.makeFolder("C:\\EMPTY");
  pc.write("C:\\FULL\\X.001", "x");
  // D: stays without entries, the empty root that must still count as existing.
  pc.addDrive('D');
  struct Case {
    const char* directory;
    bool exists;
  } cases[] = {
      {"C:\\EMPTY", true}, {"C:\\EMPTY\\", true}, {"C:\\FULL", true},  {"D:\\", true},
      {"C:\\MISSING", false}, {"C:\\FULL\\X.001", false}, {"Q:\\", false},
  };
  for (const Case& c : cases) EXPECT_EQ(directoryExists(c.directory), c.exists) << c.directory;
}

}  // namespace
}  // namespace consolidator
