/*
 * Checks the zero padding of savings suffixes on both sides of each change in length: 9 and 10, 99
 * and 100, 999 and 1000.
 */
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

}  // namespace
}  // namespace common
