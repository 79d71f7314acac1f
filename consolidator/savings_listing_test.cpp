/*
 * Compares the listing, read once and split by suffix, with a separate directory search for each
 * suffix, and checks that a missing directory gives empty groups.
 */
#include "consolidator/savings_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consolidator/step_test_pc.h"
#include "platform/dos/dir_search.h"

namespace consolidator {
namespace {

// Each group holds what the search of its own pattern finds, in its order.
TEST(SavingsListing, EachGroupIsWhatItsSearchFinds) {
  StepTestPc t;
  for (const char* name : {"WIN.004", "win.005", "SYSTEM.004", "A.B.004", ".004", "WIN.0040", "WIN.04", "WIN.X04",
                           "004", "NOMEINST.DAT", "B.004.DAT", "Z.999", "z.004"})
    t.pc.write(std::string("C:\\SAVE\\") + name, "x");
  t.pc.makeFolder("C:\\SAVE\\OLD.004");
  SavingsListing listing;
  readSavingsListing("C:\\SAVE\\", listing);

  // 000 matches no file, and 040 would wrongly gain WIN.0040 if only the last three characters
  // were compared.
  for (const char* suffix : {"004", "005", "999", "000", "040"}) {
    std::vector<std::string> searched;
    platform::findAllNames(std::string("C:\\SAVE\\*.") + suffix, savingsFileMask, searched);
    EXPECT_EQ(namesWithSuffix(listing, suffix), searched) << suffix;
  }
  EXPECT_EQ(namesWithSuffix(listing, "004").size(), 5u) << "the folder OLD.004 is no savings file";
  // Five files in 004 and one each in 005 and 999; names such as WIN.04, WIN.X04, 004 and
  // B.004.DAT belong to no group.
  EXPECT_EQ(savingsFileCount(listing), 7u);
}

TEST(SavingsListing, AMissingDirectoryHasEmptyGroups) {
  StepTestPc t;
  SavingsListing listing;
  readSavingsListing("C:\\NOWHERE", listing);
  EXPECT_TRUE(namesWithSuffix(listing, "001").empty());
}

}  // namespace
}  // namespace consolidator
