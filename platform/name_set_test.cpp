/*
 * Checks the name table from the outside: names are added, the set is sealed, and only then are
 * look-ups by name expected to find them. Each test builds its own set, so none depends on
 * another.
 */
#include "platform/name_set.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(NameSet, AnswersForWhatWasAddedAndNothingElse) {
  NameSet set;
  EXPECT_FALSE(containsName(set, "A")) << "empty and not sealed";
  for (const char* name : {"A.TXT", "AB.TXT", "", "a.txt", "A.TXT", "WITH BLANK", "\x85"}) addName(set, name);
  sealNames(set);
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"A.TXT", true},  {"AB.TXT", true},  {"", true},        {"a.txt", true},  {"WITH BLANK", true},
      {"\x85", true},   {"A.TX", false},   {"A.TXT ", false}, {"B.TXT", false}, {"WITH  BLANK", false},
  };
  for (const Case& c : cases) EXPECT_EQ(containsName(set, c.name), c.found) << c.name;
  clearNames(set);
  EXPECT_FALSE(containsName(set, "A.TXT"));
}

TEST(NameSet, PlacesOfTheNames) {
  NameSet set;
  // The second "B" keeps index 2 in the text, while the table points only to index 0 for that
  // name.
  for (const char* name : {"B", "A", "B", ""}) addName(set, name);
  sealNames(set);
  EXPECT_EQ(nameCount(set), 4u);
  EXPECT_EQ(nameIndex(set, "B"), 0u) << "the first of a name added twice";
  EXPECT_EQ(nameIndex(set, "A"), 1u);
  EXPECT_EQ(nameIndex(set, ""), 3u);
  EXPECT_EQ(nameIndex(set, "C"), noName);
  EXPECT_EQ(nameAt(set, 2), "B");
  EXPECT_EQ(nameAt(set, 3), "");
}

TEST(NameSet, ALargeSet) {
  NameSet set;
  // 25,000 names go in, so sealNames doubles the table from 16 up to 65,536 slots.
  for (int i = 0; i < 50000; i += 2) addName(set, "F" + std::to_string(i) + ".TXT");
  sealNames(set);
  for (int i = 0; i < 50000; ++i) EXPECT_EQ(containsName(set, "F" + std::to_string(i) + ".TXT"), i % 2 == 0) << i;
}

}  // namespace
}  // namespace platform
