/*
 * Checks the code page mapping in both directions, for single characters and for whole texts. One
 * test sends the bytes through Unicode and back, which catches a wrong or doubled table entry only
 * if the two directions disagree. A second therefore pins chosen bytes to fixed characters, and a
 * third covers UTF-8 texts, including malformed ones.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp437, EveryByteComesBackFromItsCharacter) {
  for (int c = 1; c < 256; ++c) {
    char32_t u = cp437ToUnicode(static_cast<unsigned char>(c));
    if (c < 32 || c == 127) {
      // The control bytes show glyphs, and the glyphs map back to them.
      EXPECT_GT(u, 0x7Fu) << c;
    }
    EXPECT_EQ(unicodeToCp437(u), c) << c;
  }
  // Byte 0 stays out of the loop because its blank maps back to 32, not to 0.
  EXPECT_EQ(cp437ToUnicode(0), U' ');
}

TEST(Cp437, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char32_t unicode;
  } cases[] = {
      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1F, U'\u25BC'}, {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x85, U'\u00E0'}, {0x8A, U'\u00E8'},
      {0x9E, U'\u20A7'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xF9, U'\u2219'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode(c.byte), c.unicode) << int(c.byte);
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1);  // €
  // A raw control character maps to its own byte, just as its glyph does.
  EXPECT_EQ(unicodeToCp437(U'\x01'), 1);
}

TEST(Cp437, Utf8BothWays) {
  struct Case {
    const char* utf8;
    bool valid;
    const char* cp437;
  } cases[] = {
      {"gi\xC3\xA0", true, "gi\x85"},           // già
      {"\xE2\x95\x94\xE2\x95\x90", true, "\xC9\xCD"},  // ╔═
      {"plain.txt", true, "plain.txt"},
      {"\xE2\x82\xAC", false, ""},              // € is not in the code page
      {"\xC3", false, ""},                      // cut sequence
      {"\xC0\xAF", false, ""},                  // overlong "/"
      {"\xFF", false, ""},
      {"\xED\xA0\x80", false, ""},              // a surrogate
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(utf8ToCp437(c.utf8, out), c.valid) << c.utf8;
    // After a refusal the content of out is unspecified, so only valid texts are compared and
    // converted back.
    if (c.valid) {
      EXPECT_EQ(out, c.cp437);
      EXPECT_EQ(cp437ToUtf8(out), c.utf8);
    }
  }
}

}  // namespace
}  // namespace platform
