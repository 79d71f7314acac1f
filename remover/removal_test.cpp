#include "remover/removal.h"

#include <gtest/gtest.h>

#include "common/copy_scratch.h"
#include "common/file_copy.h"
#include "platform/console/console.h"
#include "platform/dos/file_handles.h"
#include "remover/step_test_pc.h"

namespace remover {
namespace {

/// The scratch name of a move to the path, as the copy makes it.
std::string scratchPath(const std::string& path) { return common::scratchOf(Text255(path)).str(); }

TEST(Removal, FileNameOf) {
  EXPECT_EQ(fileNameOf("C:\\VELTRANE\\SAVE\\WIN.007"), "WIN.007");
  EXPECT_EQ(fileNameOf("C:\\WIN.INI"), "WIN.INI");
  EXPECT_EQ(fileNameOf("C:\\DIR\\"), "");
}

TEST(Removal, ASourceGoneSinceTheListWasReadIsNotRetried) {
  StepTestPc pc;
  common::copyStatus = 0;  // no copy yet in this run
  platform::feedKeysForTests("<Esc>");
  EXPECT_TRUE(moveToDiskette("C:\\WINDOWS\\GONE.EXE", "a:\\GONE.EXE"));
  EXPECT_FALSE(userStopped);
}

TEST(Removal, AFailedMoveAsksAndEscStops) {
  StepTestPc pc;
  pc.pc.write("C:\\WINDOWS\\SETUP.LOG", "new");
  pc.pc.write("A:\\SETUP.LOG", "the diskette's own");
  platform::feedKeysForTests("x<Esc>");  // a retry, then Esc
  EXPECT_FALSE(moveToDiskette("C:\\WINDOWS\\SETUP.LOG", "a:\\SETUP.LOG"));
  EXPECT_TRUE(userStopped);
  EXPECT_TRUE(removeRequested) << "set by the question; the driver drops it";
  EXPECT_EQ(pc.pc.read("A:\\SETUP.LOG"), "the diskette's own");
  EXPECT_EQ(pc.pc.read("C:\\WINDOWS\\SETUP.LOG"), "new");
}

// The moves of a removal gather in a batch; a failure first settles the
// moves before it, so that the question waits with them done.
TEST(Removal, AFailedMoveWaitsWithTheMovesBeforeItDone) {
  StepTestPc pc;
  platform::setVerifyFlag(true);
  pc.pc.write("C:\\WINDOWS\\ONE.DLL", "one");
  pc.pc.write("C:\\WINDOWS\\TWO.DLL", "two");
  pc.pc.write("A:\\TWO.DLL", "the diskette's own");
  pc.pc.write(scratchPath("A:\\OLD.DLL"), "left by a removal cut short");
  startMoves();
  EXPECT_FALSE(pc.pc.exists(scratchPath("A:\\OLD.DLL")));
  EXPECT_TRUE(moveToDiskette("C:\\WINDOWS\\ONE.DLL", "a:\\ONE.DLL"));
  EXPECT_TRUE(pc.pc.exists("C:\\WINDOWS\\ONE.DLL")) << "its source waits for the batch";
  platform::feedKeysForTests("<Esc>");
  EXPECT_FALSE(moveToDiskette("C:\\WINDOWS\\TWO.DLL", "a:\\TWO.DLL"));
  EXPECT_TRUE(userStopped);
  EXPECT_EQ(pc.pc.read("A:\\ONE.DLL"), "one");
  EXPECT_FALSE(pc.pc.exists("C:\\WINDOWS\\ONE.DLL"));
  EXPECT_EQ(pc.pc.read("A:\\TWO.DLL"), "the diskette's own");
  EXPECT_EQ(pc.pc.read("C:\\WINDOWS\\TWO.DLL"), "two");
  endMoves();
  platform::setVerifyFlag(false);
}

// A removal cut short may leave scratch copies in the folders of A: that a
// tree's files go to: the first move of the next removal into such a folder
// erases them, and folders it does not move into are left as they are.
TEST(Removal, TheFirstMoveIntoAFolderOfAClearsItsScratchCopies) {
  StepTestPc pc;
  pc.pc.write("C:\\PROGS\\Vendor\\App\\app.exe", "app");
  pc.pc.write("C:\\PROGS\\Vendor\\App\\two.dll", "two");
  pc.pc.write(scratchPath("A:\\Vendor\\App\\old.dll"), "left by a removal cut short");
  pc.pc.write(scratchPath("A:\\Other\\gone.dll"), "in a folder this removal does not reach");
  startMoves();
  EXPECT_TRUE(moveToDiskette("C:\\PROGS\\Vendor\\App\\app.exe", "a:\\Vendor\\App\\app.exe", true));
  EXPECT_FALSE(pc.pc.exists(scratchPath("A:\\Vendor\\App\\old.dll")));
  EXPECT_TRUE(pc.pc.exists(scratchPath("A:\\Vendor\\App\\app.exe"))) << "the batch's own copy, not yet named";
  EXPECT_TRUE(moveToDiskette("C:\\PROGS\\Vendor\\App\\two.dll", "a:\\VENDOR\\APP\\two.dll", true));
  EXPECT_TRUE(pc.pc.exists(scratchPath("A:\\Vendor\\App\\app.exe"))) << "a second move there leaves it alone";
  EXPECT_TRUE(settleMoves());
  EXPECT_EQ(pc.pc.read("A:\\Vendor\\App\\app.exe"), "app");
  EXPECT_EQ(pc.pc.read("A:\\Vendor\\App\\two.dll"), "two");
  EXPECT_TRUE(pc.pc.exists(scratchPath("A:\\Other\\gone.dll")));
  endMoves();
}

TEST(Removal, ForgettingErasesTheAddedFilesListsWhateverSuffixWasLeft) {
  struct Case {
    const char* answer;
    bool forgotten;
  } cases[] = {{"<Esc>x" "Y", true}, {"N", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    StepTestPc pc;
    common::config.dirCount = 1;
    common::config.dirLists[0] = {"C:\\WINDOWS", "WINDIR"};
    for (const char* name : {"NOMEINST.DAT", "WINDIR.003", "WIN.001", "WIN.003"})
      pc.pc.write(std::string("C:\\SAVE\\") + name, "1 App\r\n");
    chosenLine = "1 App";
    chosenOccurrence = 1;
    installNumber = 1;
    platform::feedKeysForTests(c.answer);
    forgetInstallation();
    EXPECT_EQ(pc.pc.exists("C:\\SAVE\\WINDIR.003"), !c.forgotten);
    EXPECT_EQ(pc.pc.exists("C:\\SAVE\\NOMEINST.DAT"), !c.forgotten);
    EXPECT_TRUE(pc.pc.exists("C:\\SAVE\\WIN.001")) << "the saved copies stay";
    EXPECT_TRUE(pc.pc.exists("C:\\SAVE\\WIN.003"));
  }
}

}  // namespace
}  // namespace remover
