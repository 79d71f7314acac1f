/*
 * Checks the naming and numbering rules of the savings store with tables of cases, each row
 * pairing an input with its expected results. The loops stream the input into every expectation,
 * so a failure names its row. The tests work on strings and numbers alone and share no state, so
 * they need no set-up and no order.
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

TEST(SavingsNames, FirstNumbersFollowOneAnother) {
  // The rows crowd both ends of the range. 1000 leaves remainder 1 like a first number but lies
  // above 997, so it is not one; firstNumberAfter(997) still gives 999 / 3 * 3 + 1 = 1000, so the
  // caller must test the limit.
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

TEST(SavingsNames, ConfigurationFilesByBaseNameOrWholePath) {
  // Either a backslash or a colon alone is enough for a whole path; a dot is not.
  struct Case {
    const char* configured;
    bool wholePath;
    const char* file;       // with the Windows directory C:\WINDOWS
    const char* savedName;  // before the suffix
  } cases[] = {
      {"WIN", false, "C:\\WINDOWS\\WIN.ini", "WIN"},
      {"system", false, "C:\\WINDOWS\\system.ini", "system"},
      {"Z:\\home\\u\\.wine\\system.reg", true, "Z:\\home\\u\\.wine\\system.reg", "system.reg"},
      {"Z:\\home\\u\\.wine\\user.reg", true, "Z:\\home\\u\\.wine\\user.reg", "user.reg"},
      {"C:\\WINDOWS\\SYSTEM.INI", true, "C:\\WINDOWS\\SYSTEM.INI", "SYSTEM.INI"},
      {"A:APP.CFG", true, "A:APP.CFG", "APP.CFG"},
      {"\\ROOT.INI", true, "\\ROOT.INI", "ROOT.INI"},
      {"dotted.name", false, "C:\\WINDOWS\\dotted.name.ini", "dotted.name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isWholePathEntry(c.configured), c.wholePath) << c.configured;
    EXPECT_EQ(configFilePath("C:\\WINDOWS", c.configured), c.file) << c.configured;
    EXPECT_EQ(savingsBaseOf(c.configured), c.savedName) << c.configured;
  }
  // The registry's copies and SYSTEM.INI's are apart.
  EXPECT_NE(savingsName(savingsBaseOf("Z:\\w\\system.reg"), "001"), savingsName(savingsBaseOf("system"), "001"));
}

}  // namespace
}  // namespace common
