#include "remover/entry_lookup.h"

#include <gtest/gtest.h>

#include "platform/dos/dir_search.h"
#include "remover/step_test_pc.h"

namespace remover {
namespace {

TEST(EntryLookup, FindsWhatASearchOfThePathFindsUnderTheEntrysOwnName) {
  StepTestPc pc;
  pc.pc.write("C:\\WINDOWS\\SETUP.LOG", "12345");
  pc.pc.write("C:\\WINDOWS\\.HIDDEN", "x");
  pc.pc.write("C:\\WINDOWS\\SUB\\INNER.TXT", "inner");
  // Its key in the index is "DOT.", so the plain name "dot" misses there, while "DOT." ends in a
  // dot and goes to a search.
  pc.pc.write("C:\\WINDOWS\\dot.", "dot");
  DirectoryEntries entries;
  readDirectoryEntries("C:\\WINDOWS", entries);
  EXPECT_TRUE(entries.indexed);

  struct Case {
    const char* entry;
    bool exists;
  } cases[] = {
      {"SETUP.LOG", true}, {"setup.log", true}, {".HIDDEN", true}, {"SUB", true}, {"SUB\\INNER.TXT", true},
      {"sub\\inner.txt", true}, {"DOT.", true}, {".\\SETUP.LOG", true}, {"GONE.EXE", false},
      {"SUB\\GONE.TXT", false}, {"", false},
      // A search finds these by another name, which the move would not open.
      {"SETUP.LOG.", false}, {"dot", false}, {".\\dot", false}, {"SUB\\INNER.TXT.", false},
  };
  for (const Case& c : cases) {
    const FoundEntry looked = lookUpEntry(entries, c.entry);
    EXPECT_EQ(looked.exists, c.exists) << c.entry;
    if (!looked.exists) continue;
    platform::SearchRecord record;
    ASSERT_EQ(platform::findFirstFile("C:\\WINDOWS\\" + std::string(c.entry), platform::attrAnyEntry, record), 0);
    EXPECT_EQ(looked.attribute, record.attribute) << c.entry;
    EXPECT_EQ(looked.size, record.size) << c.entry;
  }

  // The file is still on the disk, so the miss below shows that the index answers; the name is
  // folded to upper case before it is erased.
  forgetEntry(entries, "setup.LOG");
  EXPECT_FALSE(lookUpEntry(entries, "SETUP.LOG").exists) << "moved away";
}

// A folder of a Linux drive may hold one name in several letter cases, which
// a DOS path cannot tell apart: each spelling says so.
TEST(EntryLookup, TellsANameTheFolderHoldsInMoreThanOneLetterCase) {
  StepTestPc pc;
  for (const char* name : {"Case.txt", "CASE.TXT", "case.txt", "ONE.TXT", "SUB\\Twin", "SUB\\TWIN", "SUB\\Single"})
    pc.pc.write(std::string("C:\\WINDOWS\\") + name, name);
  DirectoryEntries entries;
  readDirectoryEntries("C:\\WINDOWS", entries);
  struct Case {
    const char* entry;
    bool shared;
  } cases[] = {
      {"Case.txt", true}, {"CASE.TXT", true}, {"cAsE.tXt", true}, {"ONE.TXT", false}, {"one.txt", false},
      // Looked up one by one, by a search of the path.
      {"SUB\\Twin", true}, {"sub\\twin", true}, {"SUB\\Single", false}, {".\\case.txt", true},
  };
  for (const Case& c : cases) {
    const FoundEntry looked = lookUpEntry(entries, c.entry);
    EXPECT_TRUE(looked.exists) << c.entry;
    EXPECT_EQ(looked.sharedName, c.shared) << c.entry;
  }
}

TEST(EntryLookup, AMissingDirectoryHasNoEntries) {
  StepTestPc pc;
  DirectoryEntries entries;
  EXPECT_FALSE(readDirectoryEntries("C:\\NOWHERE", entries));
  // The failed read leaves indexed true and byName empty, so this finds nothing without a search.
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
  // The last folder has 3 + 252 = 255 characters; with the four of "\*.*" it would need 259, more
  // than a text holds, so indexed is false.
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
