#include "common/savings_names.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(SavingsNames, SuffixesHaveThreeDigits) {
  struct Case {
    int number;
    const char* suffix;
  } cases[] = {{0, "000"}, {1, "001"}, {4, "004"}, {9, "009"}, {10, "010"}, {34, "034"}, {42, "042"},
               {99, "099"}, {100, "100"}, {102, "102"}, {123, "123"}, {999, "999"}, {1000, "1000"}};
  for (const Case& c : cases) EXPECT_EQ(savingsSuffix(c.number), c.suffix) << c.number;
}

TEST(SavingsNames, FirstNumbersFollowOneAnother) {
  struct Case {
    long number;
    bool first;
    long next;
  } cases[] = {{0, false, 1},   {1, true, 4},      {2, false, 4},     {3, false, 4},      {4, true, 7},
               {996, false, 997}, {997, true, 1000}, {998, false, 1000}, {1000, false, 1003}};
  for (const Case& c : cases) {
    EXPECT_EQ(isFirstNumber(c.number), c.first) << c.number;
    EXPECT_EQ(firstNumberAfter(c.number), c.next) << c.number;
  }
}

}  // namespace
}  // namespace common
