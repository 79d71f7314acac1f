#include "platform/dos/tree_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

NameSet setOf(const std::vector<std::string>& lines) {
  NameSet set;
  for (const std::string& line : lines) addName(set, line);
  sealNames(set);
  return set;
}

TEST(TreeOrder, PathsPartByPart) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"A", "B", -1},           {"a", "B", -1},           {"B", "A\\", -1},       {"A\\", "A\\X", -1},
      {"A\\X", "A\\B\\", -1},   {"A\\B\\Z", "A\\C\\", -1}, {"A\\B\\", "A-B\\", -1}, {"Z", "A\\", -1},
      {"A\\", "A\\", 0},        {"AB\\", "A\\B", 1},      {"A\\B\\", "A\\B", 1},
      // Past a common beginning: a part that differs in letter case only,
      // a file and a folder that begin alike, a file and a folder of one name.
      {"D\\AB", "D\\ab", -1},   {"A\\B\\Z", "A\\b\\Y", -1}, {"DIR\\FILEA", "DIR\\FILE\\", -1},
      {"A\\B", "A\\B\\C", -1},  {"A\\B.TXT", "A\\B", 1},
      // Beginnings longer than a word of eight bytes, the first byte that
      // differs in the first, second or third word.
      {"D0000000\\D0000001\\F0000123.TXT", "D0000000\\D0000001\\F0000124.TXT", -1},
      {"D0000000\\D0000001\\F0000123.TXT", "D0000000\\D0000001\\F0000123.TXT", 0},
      {"D0000000\\D0000001\\", "D0000000\\D0000001\\D0000002\\", -1},
      {"LONGFOLDER\\sub\\B", "LONGFOLDER\\SUB\\A", 1},
      {"LONGFOLDER\\SUB\\Z", "LONGFOLDER\\SUA\\", 1},
      {"LONGFOLDERS\\", "LONGFOLDER\\X", 1},
      {"LONG\\FOLDER\\", "LONG\\FOLDERFILE", 1},
  };
  for (const Case& c : cases) {
    int order = compareInTreeOrder(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " ~ " << c.b;
    order = compareInTreeOrder(c.b, c.a);
    EXPECT_EQ((order > 0) - (order < 0), -c.order) << c.b << " ~ " << c.a;
  }
  EXPECT_TRUE(inTreeOrder(setOf({"A-FILE", "b.dll", "Empty\\", "Vendor\\", "Vendor\\README", "Vendor\\App\\",
                                 "Vendor\\App\\APP.EXE"})));
  EXPECT_FALSE(inTreeOrder(setOf({"A\\X", "A\\"})));
  EXPECT_FALSE(inTreeOrder(setOf({"X", "X"})));
}

}  // namespace
}  // namespace platform
