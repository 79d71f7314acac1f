#include "common/move_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/copy_test_pc.h"
#include "common/file_copy.h"
#include "platform/dos/file_handles.h"
#include "platform/test_pc.h"

namespace common {
namespace {

/// The moves of a batch: each copied under its scratch name, none named and
/// no source erased until the batch settles.
class MoveBatchTest : public FileCopyTest {
 protected:
  void SetUp() override {
    FileCopyTest::SetUp();
    platform::setVerifyFlag(true);
    for (const char* name : {"ONE.DLL", "TWO.DLL", "THREE.DLL"}) pc.write(std::string("C:\\SRC\\") + name, name);
    openMoveBatch();
  }
  void TearDown() override {
    closeMoveBatch();
    platform::setVerifyFlag(false);
  }
  uint16_t move(const std::string& name) {
    return copyFile("C:\\SRC\\" + name, "A:\\" + name, true, "english", false);
  }
};

TEST_F(MoveBatchTest, SourcesGoOnlyOnceTheBatchIsSettled) {
  for (const char* name : {"ONE.DLL", "TWO.DLL", "THREE.DLL"}) EXPECT_EQ(move(name), 255) << name;
  EXPECT_EQ(namesIn(pc, 'A'), (std::vector<std::string>{scratchPath("ONE.DLL"), scratchPath("THREE.DLL"),
                                                        scratchPath("TWO.DLL")}));
  EXPECT_TRUE(pc.exists("C:\\SRC\\ONE.DLL"));
  EXPECT_FALSE(moveBatchFull());
  EXPECT_EQ(settleMoveBatch(), 255);
  EXPECT_EQ(namesIn(pc, 'A'), (std::vector<std::string>{"ONE.DLL", "THREE.DLL", "TWO.DLL"}));
  EXPECT_EQ(pc.read("A:\\TWO.DLL"), "TWO.DLL");
  for (const char* name : {"ONE.DLL", "TWO.DLL", "THREE.DLL"}) EXPECT_FALSE(pc.exists(std::string("C:\\SRC\\") + name));
  EXPECT_EQ(settleMoveBatch(), 255) << "nothing left to do";
}

// The record of a settling holds the moves it finished and those of a
// settling that a copy started itself, each once.
TEST_F(MoveBatchTest, ASettlingNamesTheMovesItFinished) {
  pc.write("C:\\OTHER\\ONE.DLL", "another ONE");
  EXPECT_EQ(move("ONE.DLL"), 255);
  EXPECT_EQ(copyFile("C:\\OTHER\\ONE.DLL", "A:\\ONE.DLL", true, "english", false), 254);
  EXPECT_EQ(move("TWO.DLL"), 255);
  std::vector<SettledMove> settled;
  EXPECT_EQ(settleMoveBatch(settled), 255);
  std::vector<std::string> moved;
  for (const SettledMove& done : settled) moved.push_back(done.source + " " + done.destination);
  EXPECT_EQ(moved, (std::vector<std::string>{"C:\\SRC\\ONE.DLL A:\\ONE.DLL", "C:\\SRC\\TWO.DLL A:\\TWO.DLL"}));
  settled.clear();
  EXPECT_EQ(settleMoveBatch(settled), 255);
  EXPECT_TRUE(settled.empty());
}

TEST_F(MoveBatchTest, AClosedBatchLeavesItsUnsettledMovesUndone) {
  EXPECT_EQ(move("ONE.DLL"), 255);
  closeMoveBatch();
  EXPECT_EQ(namesIn(pc, 'A'), std::vector<std::string>{});
  EXPECT_EQ(pc.read("C:\\SRC\\ONE.DLL"), "ONE.DLL");
}

// A file found there already with the same content is a move done (a run
// stopped after its copy); a name taken by another file after the copy was
// made stays as it is, and the move is made again at the next settling.
TEST_F(MoveBatchTest, WhatIsThereAlreadyIsComparedAndNeverOverwritten) {
  pc.write("A:\\ONE.DLL", "ONE.DLL");
  EXPECT_EQ(move("ONE.DLL"), 255);
  EXPECT_EQ(move("TWO.DLL"), 255);
  EXPECT_EQ(move("THREE.DLL"), 255);
  pc.write("A:\\TWO.DLL", "someone else's");
  platform::resetConsoleForTests();
  EXPECT_EQ(settleMoveBatch(), 254);
  EXPECT_EQ(screenLines(), std::vector<std::string>{"Destination file (\"A:\\TWO.DLL\") already exists."});
  EXPECT_EQ(pc.read("A:\\TWO.DLL"), "someone else's");
  EXPECT_EQ(pc.read("C:\\SRC\\TWO.DLL"), "TWO.DLL");
  EXPECT_FALSE(pc.exists("C:\\SRC\\ONE.DLL"));
  EXPECT_FALSE(pc.exists("C:\\SRC\\THREE.DLL"));
  EXPECT_EQ(namesIn(pc, 'A'), (std::vector<std::string>{"ONE.DLL", "THREE.DLL", "TWO.DLL"}));

  // Settled again, the move is tried again, and its source stays.
  platform::resetConsoleForTests();
  EXPECT_EQ(settleMoveBatch(), 254);
  EXPECT_EQ(screenLines(), std::vector<std::string>{"Destination file (\"A:\\TWO.DLL\") already exists."});
  // Once the name is free, the retry moves the file.
  std::filesystem::remove(pc.hostPath("A:\\TWO.DLL"));
  EXPECT_EQ(settleMoveBatch(), 255);
  EXPECT_EQ(pc.read("A:\\TWO.DLL"), "TWO.DLL");
  EXPECT_FALSE(pc.exists("C:\\SRC\\TWO.DLL"));
}

// Two sources of one name (two watched folders may add the same name): the
// second meets the first at its place, whole, and is refused.
TEST_F(MoveBatchTest, ASecondMoveToTheSameNameMeetsTheFirst) {
  pc.write("C:\\OTHER\\ONE.DLL", "another ONE");
  EXPECT_EQ(move("ONE.DLL"), 255);
  EXPECT_EQ(copyFile("C:\\OTHER\\ONE.DLL", "a:\\one.dll", true, "english", false), 254);
  EXPECT_EQ(settleMoveBatch(), 255);
  EXPECT_EQ(pc.read("A:\\ONE.DLL"), "ONE.DLL");
  EXPECT_FALSE(pc.exists("C:\\SRC\\ONE.DLL"));
  EXPECT_EQ(pc.read("C:\\OTHER\\ONE.DLL"), "another ONE");
}

// A copy made again by a settling (after a diskette was changed, say) finds
// its folders made again too.
TEST_F(MoveBatchTest, ACopyMadeAgainMakesItsFoldersAgain) {
  EXPECT_EQ(copyFile("C:\\SRC\\ONE.DLL", "A:\\Vendor\\App\\ONE.DLL", true, "english", false, true), 255);
  EXPECT_EQ(copyFile("C:\\SRC\\TWO.DLL", "A:\\Vendor\\App\\TWO.DLL", true, "english", false, true), 255);
  // The other diskette already holds a file named as one of those.
  platform::removeTestFolder(pc.hostOf('A'));
  std::filesystem::create_directory(pc.hostOf('A'));
  pc.write("A:\\Vendor\\App\\TWO.DLL", "the other diskette's own");
  EXPECT_EQ(settleMoveBatch(), 254);
  std::filesystem::remove_all(pc.hostPath("A:\\Vendor"));
  EXPECT_EQ(settleMoveBatch(), 255);
  EXPECT_EQ(pc.read("A:\\Vendor\\App\\ONE.DLL"), "ONE.DLL");
  EXPECT_EQ(pc.read("A:\\Vendor\\App\\TWO.DLL"), "TWO.DLL");
  EXPECT_FALSE(pc.exists("C:\\SRC\\ONE.DLL"));
  EXPECT_FALSE(pc.exists("C:\\SRC\\TWO.DLL"));
}

}  // namespace
}  // namespace common
