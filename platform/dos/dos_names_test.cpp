#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(DosNames, NamesDosCannotExpress) {
  struct Case {
    std::string host;
    bool visible;
  } cases[] = {
      {"README.TXT", true}, {"gi\xC3\xA0", true}, {"a\\b", false}, {"tab\there", false},
      {"\xE2\x82\xAC", false}, {"\xFF\xFE", false}, {"del\x7F", false},
      // Glyphs of the control bytes would become those bytes: ☺, ♪, ⌂.
      {"a\xE2\x98\xBA", false}, {"\xE2\x99\xAA", false}, {"\xE2\x8C\x82", false},
      {"\xE2\x95\x94", true},  // ╔ is an ordinary character of the code page
      {std::string(255, 'n'), true}, {std::string(256, 'n'), false},
  };
  for (const Case& c : cases) {
    std::string dos;
    EXPECT_EQ(dosNameOf(c.host, dos), c.visible) << c.host;
  }
}

TEST(DosNames, ANameDosCannotExpressIsShownByteByByte) {
  struct Case {
    std::string host;
    std::string shown;
  } cases[] = {
      {"README.TXT", "README.TXT"},
      {"gi\xC3\xA0", "gi\x85"},        // à is a character of the code page
      {"caf\xE9.txt", "caf<E9>.txt"},    // a Latin-1 byte, no UTF-8
      {"back\\slash", "back<5C>slash"}, {"lf\nx", "lf<0A>x"}, {"end\x1A", "end<1A>"},
      {"\xE2\x82\xAC", "<E2><82><AC>"},  // the euro sign, which the code page lacks
  };
  for (const Case& c : cases) EXPECT_EQ(shownDosName(c.host), c.shown) << c.host;
}

}  // namespace
}  // namespace platform
