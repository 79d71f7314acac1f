#include "remover/entry_lookup.h"

#include <gtest/gtest.h>

#include "platform/dos/dir_search.h"
#include "remover/step_test_pc.h"

namespace remover {
namespace {

TEST(EntryLookup, FindsWhatASearchOfThePathFinds) {
  StepTestPc pc;
  pc.pc.write("C:\\WINDOWS\\SETUP.LOG", "12345");
  pc.pc.write("C:\\WINDOWS\\.HIDDEN", "x");
  pc.pc.write("C:\\WINDOWS\\SUB\\INNER.TXT", "inner");
  DirectoryEntries entries;
  readDirectoryEntries("C:\\WINDOWS", entries);
  EXPECT_TRUE(entries.indexed);

  for (const char* entry : {"SETUP.LOG", "setup.log", "SETUP.LOG.", ".HIDDEN", "SUB", "SUB\\INNER.TXT",
                            "sub\\inner.txt", "GONE.EXE", "SUB\\GONE.TXT", ""}) {
    platform::SearchRecord record;
    const bool found = platform::findFirstFile("C:\\WINDOWS\\" + std::string(entry), platform::attrAnyEntry,
                                               record) == 0;
    const FoundEntry looked = lookUpEntry(entries, entry);
    EXPECT_EQ(looked.exists, found) << entry;
    if (!found) continue;
    EXPECT_EQ(looked.attribute, record.attribute) << entry;
    EXPECT_EQ(looked.size, record.size) << entry;
  }

  forgetEntry(entries, "setup.LOG");
  EXPECT_FALSE(lookUpEntry(entries, "SETUP.LOG").exists) << "moved away";
}

TEST(EntryLookup, AMissingDirectoryHasNoEntries) {
  StepTestPc pc;
  DirectoryEntries entries;
  EXPECT_FALSE(readDirectoryEntries("C:\\NOWHERE", entries));
  EXPECT_FALSE(lookUpEntry(entries, "ANY.TXT").exists);
}

// A folder deep in a tree is read once too, whatever the length of its path.
TEST(EntryLookup, TellsWhetherTheFolderIsThere) {
  StepTestPc pc;
  const std::string deep = "C:\\Program Files\\" + std::string(60, 'v') + "\\Application\\data";
  pc.pc.write(deep + "\\TABLE.BIN", "table");
  pc.pc.makeFolder("C:\\EMPTY");
  pc.pc.write("C:\\A FILE", "x");
  struct Case {
    std::string folder;
    bool there;
    bool indexed;
  } cases[] = {
      {deep, true, true},
      {"C:\\EMPTY", true, true},
      {"C:\\NOWHERE", false, true},
      {"C:\\A FILE", false, true},
      {"C:\\" + std::string(252, 'x'), false, false},
  };
  for (const Case& c : cases) {
    DirectoryEntries entries;
    EXPECT_EQ(readDirectoryEntries(c.folder, entries), c.there) << c.folder;
    EXPECT_EQ(entries.indexed, c.indexed) << c.folder;
  }
  DirectoryEntries entries;
  readDirectoryEntries(deep, entries);
  EXPECT_EQ(lookUpEntry(entries, "table.bin").size, 5u);
}

}  // namespace
}  // namespace remover
