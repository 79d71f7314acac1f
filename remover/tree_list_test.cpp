#include "remover/tree_list.h"

#include <gtest/gtest.h>

#include <string>

namespace remover {
namespace {

TEST(TreeList, EntryLinesKeepTheWholePathAndAFoldersBackslash) {
  struct Case {
    const char* path;
    const char* info;
    std::string line;
  } cases[] = {
      // Blanks are part of a tree's names: nothing is cut at them.
      {"C:\\Program Files\\Vendor\\", "(dir)", "C:\\Program Files\\Vendor\\      (dir)"},
      {"C:\\Program Files\\My App\\a b.txt", " (del)", "C:\\Program Files\\My...\\a b.txt (del)"},
      {"C:\\Program Files\\Vendor\\App\\data\\fonts\\font.ttf", "x", "C:\\Program Files\\V...\\font.ttf" "x"},
      // A folder is shortened by its own name, and keeps its backslash.
      {"C:\\Program Files\\Vendor\\App\\data\\fonts\\", "(dir)", "C:\\Program Files\\Ven...\\fonts\\" "(dir)"},
      {"C:\\P\\Vendor\\App\\data\\fonts\\", "(dir)", "C:\\P\\Vendor\\App\\data\\fonts\\   (dir)"},
      // A name too long for the column: as much as fits.
      {"C:\\T\\AVERYLONGFILENAMEOFMANYMANYLETTERS.TXT", "x", "C:\\...\\AVERYLONGFILENAMEOFMANY" "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(treeEntryLine(c.path, c.info), c.line) << c.path;
}

}  // namespace
}  // namespace remover
