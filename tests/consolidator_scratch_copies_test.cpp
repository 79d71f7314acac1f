// TIDY!'s scratch copies, end to end: a transfer erases in the destination
// only the scratch copies that a transfer cut short left there, known by
// their marked names; a file of the user's that only looks like one stays.
#include <gtest/gtest.h>

#include <string>

#include "common/copy_scratch.h"
#include "tests/consolidator_store.h"

namespace e2e {
namespace {

TEST(ConsolidatorScratchCopies, AUsersFileThatLooksLikeAScratchCopyStays) {
  Pc pc;
  makeBackupDir(pc);
  writeStore(pc, saveDir, "1 First\r\n", {"WIN.001", "WINDIR.003"});
  pc.write("C:\\BACKUP\\NOTES.TXT.~PARTIAL", "the user's own");
  pc.write(common::scratchOf("C:\\BACKUP\\WIN.003").str(), "cut by a kill");

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

  Files expected = storeFiles("1 First\r\n", {{"WIN.001", "WIN.001"}, {"WINDIR.003", "WINDIR.003"}});
  expected["NOTES.TXT.~PARTIAL"] = "the user's own";
  EXPECT_EQ(filesIn(pc, backupDir), expected) << result.output;
}

}  // namespace
}  // namespace e2e
