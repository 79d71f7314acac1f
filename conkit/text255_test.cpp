#include "conkit/text255.h"

#include <gtest/gtest.h>

#include <string>

namespace conkit {
namespace {

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

// Every way a text comes into a ShortText cuts it at the capacity.
TEST(ShortText, CutsAtCapacityOnConstructAssignAndAppend) {
  struct Case {
    std::size_t given, expected255, expected80, expected40;
  };
  // Rows sit on both sides of 40, 80 and 255, so an off-by-one in a cut shows up; 81, for example,
  // gives 81, 80 and 40.
  const Case cases[] = {
      {0, 0, 0, 0},       {1, 1, 1, 1},       {39, 39, 39, 39},   {40, 40, 40, 40},
      {41, 41, 41, 40},   {80, 80, 80, 40},   {81, 81, 80, 40},   {255, 255, 80, 40},
      {256, 255, 80, 40}, {600, 255, 80, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string text = repeated('x', c.given);

    EXPECT_EQ(Text255(text).length(), c.expected255);
    EXPECT_EQ(Text80(text).length(), c.expected80);
    EXPECT_EQ(Text40(text.c_str()).length(), c.expected40);
    EXPECT_EQ(Text40(std::string_view(text)).length(), c.expected40);

    Text255 a255;
    Text80 a80;
    Text40 a40;
    a255 = text;
    a80 = text.c_str();
    a40 = std::string_view(text);
    EXPECT_EQ(a255.length(), c.expected255);
    EXPECT_EQ(a80.length(), c.expected80);
    EXPECT_EQ(a40.length(), c.expected40);

    // Appending to a text that already holds 10 characters.
    Text255 p255("0123456789");
    Text80 p80("0123456789");
    Text40 p40("0123456789");
    p255 += text;
    p80 += text;
    p40 += text;
    EXPECT_EQ(p255.length(), std::min<std::size_t>(255, 10 + c.given));
    EXPECT_EQ(p80.length(), std::min<std::size_t>(80, 10 + c.given));
    EXPECT_EQ(p40.length(), std::min<std::size_t>(40, 10 + c.given));
    EXPECT_EQ(p40.view().substr(0, 10), "0123456789");
  }
}

TEST(ShortText, CutKeepsTheFirstCharacters) {
  std::string text;
  // The letters cycle, so a cut that kept the wrong stretch would differ; a run of one letter
  // would hide it.
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
  EXPECT_EQ(Text80(text).view(), std::string_view(text).substr(0, 80));
  EXPECT_EQ(Text255(text).view(), std::string_view(text).substr(0, 255));
}

TEST(ShortText, ConvertsBetweenCapacitiesCutting) {
  const Text255 wide(repeated('w', 200));
  const Text80 line = wide;
  const Text40 entry = line;
  EXPECT_EQ(line.length(), 80u);
  EXPECT_EQ(entry.length(), 40u);
  Text255 back;
  back = entry;
  EXPECT_EQ(back.length(), 40u);
  // Capacity plays no part in equality: both hold the same 40 characters here, while the 200 and
  // the 80 below differ.
  EXPECT_TRUE(back == entry);
  EXPECT_FALSE(wide == line);
}

// Concatenation always gives a Text255, whatever the operands, cut at 255.
TEST(ShortText, ConcatenationGivesText255CutAt255) {
  const Text80 a(repeated('a', 80));
  const Text40 b(repeated('b', 40));
  const Text255 big(repeated('c', 250));

  EXPECT_EQ((a + b).length(), 120u);
  EXPECT_EQ((a + b).view(), repeated('a', 80) + repeated('b', 40));
  EXPECT_EQ((big + a).length(), 255u);
  // 250 characters leave room for 5, so the first five of the 80 are kept and the rest dropped.
  EXPECT_EQ((big + a).view().substr(250), "aaaaa");
  EXPECT_EQ((big + "0123456789").view().substr(245), repeated('c', 5) + "01234");
  EXPECT_EQ(("0123456789" + big).length(), 255u);
  EXPECT_EQ(("0123456789" + big).view().substr(0, 11), "0123456789c");
  EXPECT_EQ((std::string("xy") + b).length(), 42u);
  EXPECT_EQ((b + std::string_view("xy")).view().substr(40), "xy");
  EXPECT_EQ((a + '!').length(), 81u);
  EXPECT_EQ((Text255(repeated('d', 255)) + '!').length(), 255u);
  static_assert(std::is_same_v<decltype(a + b), Text255>);
  static_assert(std::is_same_v<decltype(b + "x"), Text255>);
}

TEST(ShortText, AppendingItselfDoublesUpToCapacity) {
  Text80 t("abc");
  // The argument is a view of t's own buffer. The count is fixed at 3 before the length changes,
  // so the copy doubles the text once and does not chase its own end.
  t += t;
  EXPECT_EQ(t, "abcabc");
  Text40 full(repeated('z', 30));
  full += full;
  EXPECT_EQ(full.view(), repeated('z', 40));
}

TEST(ShortText, ReadsCharactersByPosition) {
  const Text255 t("ABC");
  EXPECT_EQ(t.atPosition(0), '\0');
  EXPECT_EQ(t.atPosition(1), 'A');
  EXPECT_EQ(t.atPosition(3), 'C');
  EXPECT_EQ(t.atPosition(4), '\0');
  EXPECT_EQ(t[1], 'B');
}

TEST(ShortText, KeepsEveryByteOfCodePage437) {
  // The explicit length keeps the bytes from the NUL on; from a bare literal the string would end
  // after three.
  const std::string bytes("gi\x85\0\xFF", 5);  // già, a NUL and the last code
  const Text255 t(bytes);
  EXPECT_EQ(t.length(), 5u);
  EXPECT_EQ(t.str(), bytes);
}

TEST(ShortText, ComparesWithEveryKindOfText) {
  const Text255 t("NOMEINST.DAT");
  const Text80 same("NOMEINST.DAT");
  EXPECT_TRUE(t == "NOMEINST.DAT");
  EXPECT_TRUE(t == std::string("NOMEINST.DAT"));
  EXPECT_TRUE(t == std::string_view("NOMEINST.DAT"));
  EXPECT_TRUE(std::string("NOMEINST.DAT") == t);
  EXPECT_TRUE(t == same);
  EXPECT_TRUE(same == t);
  EXPECT_TRUE(t != "nomeinst.dat");  // letter case counts
  EXPECT_TRUE(Text255() == "");
  // The cast selects the const char* constructor, which turns null into an empty text.
  EXPECT_TRUE(Text255(static_cast<const char*>(nullptr)).empty());
}

TEST(DecimalText, HasNoLeadingBlanks) {
  EXPECT_EQ(decimalText(0), "0");
  EXPECT_EQ(decimalText(65535), "65535");
  EXPECT_EQ(decimalText(-7), "-7");
  EXPECT_EQ(decimalText(4294967295LL), "4294967295");
}

}  // namespace
}  // namespace conkit
