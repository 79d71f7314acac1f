/*
 * Checks the first run's marking on a test PC: files are written to its drive, directories are put
 * on the watch list, and the marking runs over them. What it did is read back from the files'
 * attribute bytes, the screen rows and spinnerIndex, which is shared state that goes on from one
 * directory to the next. Tests that go through markDirectories start with the index set to 1;
 * those that call markDirectory or advanceSpinner themselves depend on the value it has
 * beforehand.
 */
#include "tracker/marking.h"

#include <gtest/gtest.h>

#include "tracker/step_test_pc.h"

namespace tracker {
namespace {

using common::config;

TEST(Marking, ClearsTheArchiveBitOfFilesOnly) {
  StepTestPc pc;
  // The bytes combine read-only (0x01), hidden (0x02) and system (0x04) with archive (0x20). Only
  // 0x20 may go, so 0x26 must become 0x06.
  struct Case {
    const char* name;
    uint8_t before;
    uint8_t after;
  } cases[] = {
      {"C:\\WATCH\\RO.TXT", 0x21, 0x01},  {"C:\\WATCH\\HID.TXT", 0x22, 0x02},
      {"C:\\WATCH\\SYS.TXT", 0x26, 0x06}, {"C:\\WATCH\\PLAIN.TXT", 0x20, 0x00},
      {"C:\\WATCH\\CLEAR.TXT", 0x00, 0x00},
      {"C:\\WATCH\\SUB\\INNER.TXT", 0x20, 0x20},  // not recursive
  };
  for (const Case& c : cases) {
    pc.pc.write(c.name, "x");
    platform::setFileAttributes(c.name, c.before);
  }
  StepTestPc::watch(0, "C:\\WATCH", "WATCH");
  markDirectories();
  for (const Case& c : cases) EXPECT_EQ(StepTestPc::attributesOf(c.name), c.after) << c.name;
  EXPECT_EQ(StepTestPc::attributesOf("C:\\WATCH\\SUB"), platform::attrDirectory);
  EXPECT_EQ(platform::screenRowText(1).rfind("M56 C:\\WATCH....  ", 0), 0u)
      << platform::screenRowText(1);
  // The line end written after "OK." takes the cursor from row 1 to row 2.
  EXPECT_EQ(platform::cursorRow(), 2);
}

TEST(Marking, ATreeIsMarkedInEveryFolderButTheSavingsDirectory) {
  StepTestPc pc;
  const char* marked[] = {"C:\\WATCH\\TOP.TXT", "C:\\WATCH\\SUB\\INNER.TXT", "C:\\WATCH\\SUB\\DEEP\\ER\\X.BIN"};
  // OLD.001 lies inside the tree, but in the savings directory, which the walk leaves out; OUT.TXT
  // lies outside the tree.
  const char* unmarked[] = {"C:\\WATCH\\SAVE\\OLD.001", "C:\\OUTSIDE\\OUT.TXT"};
  for (const char* path : marked) pc.pc.write(path, "x");
  for (const char* path : unmarked) pc.pc.write(path, "x");
  common::config.saveDir = "C:\\WATCH\\SAVE";
  StepTestPc::watch(0, "C:\\WATCH", "WATCH");
  config.dirLists[0].tree = true;
  markDirectories();
  for (const char* path : marked) EXPECT_EQ(StepTestPc::attributesOf(path), 0) << path;
  // No attributes are set in this test: a file just written carries the archive bit, and these two
  // must still have it.
  for (const char* path : unmarked) EXPECT_EQ(StepTestPc::attributesOf(path), platform::attrArchive) << path;
  EXPECT_FALSE(markedListings[0].folder.known) << "a tree's list is always read again";
  EXPECT_EQ(platform::screenRowText(1).rfind("M56 C:\\WATCH....  ", 0), 0u) << platform::screenRowText(1);
}

TEST(Marking, ADriveRootIsJoinedWithoutADoubledBackslash) {
  for (const char* directory : {"C:\\", "C:\\WATCH\\"}) {
    StepTestPc pc;
    pc.pc.write("C:\\ROOT.TXT", "x");
    pc.pc.write("C:\\WATCH\\IN.TXT", "x");
    StepTestPc::watch(0, directory, "LIST");
    markDirectories();
    // The string_view compares characters; two plain pointers would compare addresses.
    const char* file = std::string_view(directory) == "C:\\" ? "C:\\ROOT.TXT" : "C:\\WATCH\\IN.TXT";
    EXPECT_EQ(StepTestPc::attributesOf(file), 0) << directory;
  }
}

TEST(Marking, TheSecondRunTouchesNothing) {
  StepTestPc pc;
  pc.pc.write("C:\\WATCH\\A.TXT", "x");
  StepTestPc::watch(0, "C:\\WATCH", "WATCH");
  config.nameAsked = true;
  // Any value but 1 would do: the index is reset before the check for a second run, so it must
  // change although nothing is marked.
  spinnerIndex = 7;
  markDirectories();
  EXPECT_EQ(StepTestPc::attributesOf("C:\\WATCH\\A.TXT"), 0x20);
  EXPECT_EQ(spinnerIndex, 1);
  EXPECT_EQ(StepTestPc::screen(), std::string(25, '\n'));
}

TEST(Marking, TheIndicatorStepsOncePerEntryAfterTheFirstAndOnceAtTheEnd) {
  // From index 1, n steps leave (n % 12) + 1. With 23 files there are 25 entries, so the index
  // ends at 2 and the last character drawn is the first of the twelve; 8 files give 10 steps,
  // index 11 and the tenth character.
  struct Case {
    int files;           // besides "." and ".."
    const char* folder;  // nullptr: the folder does not exist
    uint16_t index;      // spinnerIndex afterwards
    char lastDrawn;
  } cases[] = {
      {23, "C:\\WATCH", 2, '|'},  // 25 entries
      {0, "C:\\WATCH", 3, '|'},   // "." and ".."
      {8, "C:\\WATCH", 11, '\\'},
      {0, nullptr, 2, '|'},       // no entry at all: one step
  };
  for (const Case& c : cases) {
    StepTestPc pc;
    if (c.folder) pc.pc.makeFolder(c.folder);
    for (int i = 0; i < c.files; ++i) pc.pc.write("C:\\WATCH\\F" + std::to_string(i) + ".TXT", "x");
    StepTestPc::watch(0, "C:\\WATCH", "WATCH");
    spinnerIndex = 1;
    MarkedListing listing;
    // Called directly, since markDirectories would write "OK." over the last frame, which is read
    // below.
    markDirectory(config.dirLists[0], listing);
    EXPECT_EQ(spinnerIndex, c.index) << c.files;
    std::string row = platform::screenRowText(1);
    std::string header = "M56 C:\\WATCH....  ";
    // One character beyond the header, however many steps: each frame is drawn over the one
    // before.
    ASSERT_EQ(row.size(), header.size() + 1) << row;
    EXPECT_EQ(row.back(), c.lastDrawn) << c.files;
    EXPECT_EQ(platform::cellAttribute(static_cast<int>(header.size()) + 1, 1) & 0x0F, 0) << "black";
    EXPECT_EQ(platform::textAttribute() & 0x0F, 15);
  }
}

TEST(Marking, TheIndicatorGoesOnAcrossDirectories) {
  StepTestPc pc;
  pc.pc.makeFolder("C:\\ONE");
  pc.pc.makeFolder("C:\\TWO");
  StepTestPc::watch(0, "C:\\ONE", "ONE");
  StepTestPc::watch(1, "C:\\TWO", "TWO");
  markDirectories();
  EXPECT_EQ(spinnerIndex, 5);  // two steps for each empty folder
  EXPECT_EQ(platform::screenRowText(1), "M56 C:\\ONE....  OK.") << "the word over the indicator";
  EXPECT_EQ(platform::screenRowText(2), "M56 C:\\TWO....  OK.");
}

TEST(Marking, AdvanceSpinnerLeavesTheCursorAndWraps) {
  StepTestPc pc;
  platform::moveCursor(10, 3);
  std::string drawn;
  // Twelve steps draw the whole cycle, three of each character, and the thirteenth shows the wrap.
  // The expected text needs the index to be 1 at the start.
  for (int i = 0; i < 13; ++i) {
    advanceSpinner();
    EXPECT_EQ(platform::cursorColumn(), 10);
    EXPECT_EQ(platform::cursorRow(), 3);
    // Columns count from 1, so column 10 is at offset 9 of the row's text.
    drawn += platform::screenRowText(3).substr(9);
  }
  EXPECT_EQ(drawn, "|||///---\\\\\\|");
  EXPECT_EQ(spinnerIndex, 2);
}

}  // namespace
}  // namespace tracker
