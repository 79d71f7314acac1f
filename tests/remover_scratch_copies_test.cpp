// The scratch copies of a removal, end to end: a removal erases on A: only
// the scratch copies that a removal cut short left there, known by their
// marked names; a file of the user's that only looks like one stays.
#include <gtest/gtest.h>

#include <string>

#include "common/copy_scratch.h"
#include "tests/remover_store.h"

namespace e2e {
namespace {

TEST(RemoverScratchCopies, AUsersFileThatLooksLikeAScratchCopyStays) {
  Pc pc;
  record(pc, {});
  pc.write("A:\\NOTES.TXT.~PARTIAL", "the user's own");
  // What a removal cut short left.
  pc.write(common::scratchOf("A:\\OLD.DLL").str(), "cut");
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());

  EXPECT_EQ(pc.read("A:\\NOTES.TXT.~PARTIAL"), "the user's own") << result.output;
  EXPECT_EQ(pc.names("A:\\"),
            (Lines{"MYAPP.DLL", "MYAPP.HLP", "NOTES.TXT.~PARTIAL", "SETUP.LOG", "WIN.001", "WIN.003"}))
      << "the scratch copy a removal left is gone";
}

}  // namespace
}  // namespace e2e
