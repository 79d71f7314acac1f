#include "common/copy_scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/copy_test_pc.h"
#include "platform/dos/dir_search.h"

namespace common {
namespace {

class CopyScratchTest : public FileCopyTest {};

/// The name alone of a path's scratch name.
std::string scratchNameOf(const std::string& path) {
  const std::string scratch = scratchOf(Text255(path)).str();
  return scratch.substr(scratch.rfind('\\') + 1);
}

TEST_F(CopyScratchTest, ClearCopyScratchErasesOnlyScratchCopies) {
  const std::string ofWin = scratchNameOf("A:\\WIN.001");
  const std::string lowered = ofWin.substr(0, 7) + ".~" + ofWin.substr(9, 8) + ".~partial";
  for (const std::string& name : {scratchNameOf("A:\\A.DLL"), lowered, scratchNameOf("A:\\B"), std::string("KEEP.DLL"),
                                  std::string("WIN.001"), std::string("NOMEINST.DAT"), std::string("RIPULO18.$$$"),
                                  std::string("TEMP.DAT"), std::string("C.PARTIAL"),
                                  // A user's names that only look like scratch copies.
                                  std::string("NOTES.TXT.~PARTIAL"), std::string("NOTES.TXT.~00000000.~PARTIAL"),
                                  std::string("A.DLL") + ofWin.substr(7)})
    pc.write("A:\\" + name, "x");
  platform::setFileAttributes("A:\\" + scratchNameOf("A:\\B"), platform::attrReadOnly | platform::attrHidden);
  pc.write("A:\\SUB\\" + scratchNameOf("A:\\D.DLL"), "x");
  clearCopyScratch("A:\\");
  std::vector<std::string> kept = {"A.DLL" + ofWin.substr(7), "C.PARTIAL", "KEEP.DLL", "NOMEINST.DAT",
                                   "NOTES.TXT.~00000000.~PARTIAL", "NOTES.TXT.~PARTIAL", "RIPULO18.$$$", "SUB",
                                   "TEMP.DAT", "WIN.001"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(namesIn(pc, 'A'), kept);
  EXPECT_TRUE(pc.exists("A:\\SUB\\" + scratchNameOf("A:\\D.DLL"))) << "only the folder given";
  clearCopyScratch("A:\\SUB");
  EXPECT_FALSE(pc.exists("A:\\SUB\\" + scratchNameOf("A:\\D.DLL")));
  pc.removeDrive('A');
  clearCopyScratch("A:\\");  // a drive not ready: nothing to do, nothing said
  EXPECT_TRUE(screenLines().empty());
}

// A scratch name is its destination's, marked: the same for every spelling
// of the name, another for another name, and a short one of its own for a
// destination too long to have one.
TEST_F(CopyScratchTest, TheScratchNameIsTheDestinationsMarked) {
  const std::string scratch = scratchOf(Text255("C:\\BACKUP\\WIN.001")).str();
  EXPECT_TRUE(scratch.starts_with("C:\\BACKUP\\WIN.001.~")) << scratch;
  EXPECT_TRUE(scratch.ends_with(".~PARTIAL")) << scratch;
  EXPECT_EQ(scratch.size(), std::string("C:\\BACKUP\\WIN.001").size() + scratchAddition);
  EXPECT_TRUE(isCopyScratch(scratch.substr(10)));
  EXPECT_EQ(scratchOf(Text255("c:\\backup\\win.001")).str().substr(18), scratch.substr(18)) << "any letter case";
  EXPECT_NE(scratchOf(Text255("C:\\BACKUP\\WIN.002")).str().substr(18), scratch.substr(18));
  const std::string tooLong = "A:\\" + std::string(240, 'L');
  EXPECT_EQ(scratchOf(Text255(tooLong)).str(), "A:\\" + scratchNameOf("A:\\~COPY"));
}

}  // namespace
}  // namespace common
