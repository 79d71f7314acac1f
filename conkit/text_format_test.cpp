/*
 * Runs tables of inputs and expected results through the text functions, picked around the points
 * where their behaviour changes: zero and negative counts, the characters next to the letters, and
 * the step from three digits to four.
 */
#include "conkit/text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace conkit {
namespace {

TEST(HexWord, FourLowerCaseDigits) {
  // 171 is 0x00AB: taken four bits at a time from the top it gives 0, 0, a, b, so leading zeros
  // stay.
  const struct {
    int32_t value;
    const char* expected;
  } cases[] = {
      {0, "0000"}, {9, "0009"}, {10, "000a"}, {171, "00ab"}, {255, "00ff"},
      {4096, "1000"}, {0xBEEF, "beef"}, {65535, "ffff"},
  };
  for (const auto& c : cases) EXPECT_EQ(hexWord(c.value), c.expected) << c.value;
}

TEST(LeftPart, FirstCharactersOrAll) {
  // Negative counts must be caught before the conversion to an unsigned size, where -1 would
  // become huge and return the whole text.
  const struct {
    const char* text;
    int16_t n;
    const char* expected;
  } cases[] = {
      {"abc", 5, "abc"}, {"abc", 3, "abc"}, {"abc", 2, "ab"}, {"abc", 1, "a"},
      {"abc", 0, ""},    {"abc", -1, ""},   {"", 4, ""},      {"abc", -32768, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(leftPart(c.text, c.n), c.expected) << c.text << " " << c.n;
  }
}

TEST(LeftPart, KeepsTheWholeLongestText) {
  const Text255 full(std::string(255, 'q'));
  EXPECT_EQ(leftPart(full, 32767), full);
  EXPECT_EQ(leftPart(full, 30).length(), 30u);
}

TEST(UpperAscii, OnlyTheLettersAToZ) {
  const struct {
    char c, expected;
  } cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'s', 'S'},    {'A', 'A'},       {'`', '`'},
      {'{', '{'}, {'1', '1'}, {';', ';'},    {'\x85', '\x85'},  // à stays
  };
  for (const auto& c : cases) EXPECT_EQ(upperAscii(c.c), c.expected) << c.c;
}

TEST(SameTextNoCase, FoldsOnlyAsciiLetters) {
  // '@' and '`' differ by 32, as 'A' and 'a' do, so folding by that bit without a range check
  // would wrongly match them.
  const struct {
    const char* a;
    const char* b;
    bool expected;
  } cases[] = {
      {"italian", "italian", true},
      {"italian", "ITALIAN", true},
      {"italian", "Italian", true},
      {"italian", "italian ", false},
      {" italian", "italian", false},
      {"", "", true},
      {"", " ", false},
      {"Help Topic 2", "HELP topic 2", true},
      {"@", "`", false},            // neighbours of the letters are not letters
      {"[", "{", false},
      {"\x87", "\x80", false},      // ç and Ç do not fold
      {"citt\x85", "CITT\x85", true},  // città: only the ASCII letters fold
      {"\x81", "\x9A", false},      // ü and Ü do not fold
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameTextNoCase(c.a, c.b), c.expected) << '"' << c.a << "\" \"" << c.b << '"';
    EXPECT_EQ(sameTextNoCase(c.b, c.a), c.expected) << "reversed";
  }
}

TEST(GroupThousands, DotsAndPadding) {
  // Dots go in before the padding: 1234567 becomes nine characters, and width 11 adds two blanks.
  // 4294967295 grows to 13 and stays uncut. 100000 gets no dot in front, as no more digits are to
  // come.
  const struct {
    int64_t value;
    int16_t width;
    const char* expected;
  } cases[] = {
      {0, 0, "0"},
      {999, 6, "   999"},
      {999, 0, "999"},
      {1000, 0, "1.000"},
      {1000, 5, "1.000"},
      {1000, 6, " 1.000"},
      {65535, 3, "65.535"},
      {65535, 11, "     65.535"},
      {100000, 0, "100.000"},
      {999999, 0, "999.999"},
      {1234567, 0, "1.234.567"},
      {1234567, 11, "  1.234.567"},
      {2147483647, 0, "2.147.483.647"},
      {4294967295, 11, "4.294.967.295"},  // the size of a file of 4 GiB or more
      {12, -5, "12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(groupThousands(c.value, c.width), c.expected) << c.value << " " << c.width;
  }
}

}  // namespace
}  // namespace conkit
