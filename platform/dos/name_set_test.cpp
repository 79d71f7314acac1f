/*
 * Exercises the name set through its public functions: names are added, the set is sealed, and
 * look-ups are compared with known answers. Sealing has to follow the last addName, since it
 * builds the table the look-ups probe. Batched look-ups are held against single ones as well.
 */
#include "platform/dos/name_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(NameSet, AnswersForWhatWasAddedAndNothingElse) {
  NameSet set;
  // With no slots yet, nameIndex returns noName before it probes.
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
  for (const char* name : {"B", "A", "B", ""}) addName(set, name);
  sealNames(set);
  EXPECT_EQ(nameCount(set), 4u);
  // Sealing stops at the equal name already in the table, so the second B gets no slot but still
  // counts and keeps place 2.
  EXPECT_EQ(nameIndex(set, "B"), 0u) << "the first of a name added twice";
  EXPECT_EQ(nameIndex(set, "A"), 1u);
  EXPECT_EQ(nameIndex(set, ""), 3u);
  EXPECT_EQ(nameIndex(set, "C"), noName);
  EXPECT_EQ(nameAt(set, 2), "B");
  // The ends are 1, 2, 3, 3, so the last name is an empty range.
  EXPECT_EQ(nameAt(set, 3), "");
}

// Names looked up together get the answers each gets alone, in an empty set
// too.
TEST(NameSet, NamesLookedUpTogether) {
  NameSet set;
  std::string_view none[] = {"A"};
  uint32_t indexes[namesAtOnce];
  nameIndexes(set, none, 1, indexes);
  EXPECT_EQ(indexes[0], noName);
  for (int i = 0; i < 3000; i += 3) addName(set, "F" + std::to_string(i) + ".TXT");
  // A repeat at place 1000; look-ups must still give 0.
  addName(set, "F0.TXT");
  sealNames(set);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("F" + std::to_string(i) + ".TXT");
  for (std::size_t at = 0; at < names.size(); at += namesAtOnce) {
    // 3000 names make 93 full batches and a last one of 24.
    std::size_t count = std::min(namesAtOnce, names.size() - at);
    std::string_view views[namesAtOnce];
    for (std::size_t k = 0; k < count; ++k) views[k] = names[at + k];
    nameIndexes(set, views, count, indexes);
    for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(indexes[k], nameIndex(set, views[k])) << views[k];
  }
  EXPECT_EQ(nameIndex(set, "F3.TXT"), 1u);
  EXPECT_EQ(nameIndex(set, "F4.TXT"), noName);
}

TEST(NameSet, ALargeSet) {
  NameSet set;
  // 25000 names give 65536 slots, with 15 index bits and 17 hash bits in each.
  for (int i = 0; i < 50000; i += 2) addName(set, "F" + std::to_string(i) + ".TXT");
  sealNames(set);
  for (int i = 0; i < 50000; ++i) EXPECT_EQ(containsName(set, "F" + std::to_string(i) + ".TXT"), i % 2 == 0) << i;
}

}  // namespace
}  // namespace platform
