#include "common/copy_scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/copy_test_pc.h"
#include "platform/dos/dir_search.h"

namespace common {
namespace {

class CopyScratchTest : public FileCopyTest {};

TEST_F(CopyScratchTest, ClearCopyScratchErasesOnlyScratchCopies) {
  for (const char* name : {"A.DLL.~PARTIAL", "WIN.001.~partial", "B.~PARTIAL", "KEEP.DLL", "WIN.001", "NOMEINST.DAT",
                           "RIPULO18.$$$", "TEMP.DAT", "C.PARTIAL"})
    pc.write(std::string("A:\\") + name, "x");
  platform::setFileAttributes("A:\\B.~PARTIAL", platform::attrReadOnly | platform::attrHidden);
  pc.write("A:\\SUB\\D.DLL.~PARTIAL", "x");
  clearCopyScratch("A:\\");
  EXPECT_EQ(namesIn(pc, 'A'), (std::vector<std::string>{"C.PARTIAL", "KEEP.DLL", "NOMEINST.DAT", "RIPULO18.$$$",
                                                        "SUB", "TEMP.DAT", "WIN.001"}));
  EXPECT_TRUE(pc.exists("A:\\SUB\\D.DLL.~PARTIAL")) << "only the folder given";
  clearCopyScratch("A:\\SUB");
  EXPECT_FALSE(pc.exists("A:\\SUB\\D.DLL.~PARTIAL"));
  pc.removeDrive('A');
  clearCopyScratch("A:\\");  // a drive not ready: nothing to do, nothing said
  EXPECT_TRUE(screenLines().empty());
}

}  // namespace
}  // namespace common
