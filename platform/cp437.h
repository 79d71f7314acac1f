// Code page 437, the character set of every text the programs handle, and its
// mapping to Unicode for the host (file names, terminal, headless screens).
#pragma once
#include <string>
#include <string_view>

namespace platform {

/// The Unicode character shown for a code page 437 byte (0 is shown as a blank,
/// 1..31 and 127 as their PC glyphs).
char32_t cp437ToUnicode(unsigned char c);

/// The code page 437 byte for a Unicode character, or -1 when the code page
/// lacks it. Plain ASCII maps to itself.
int unicodeToCp437(char32_t u);

/// A code page 437 text (a name, file data) as UTF-8: the bytes below 128 stay
/// themselves, the upper half becomes its characters.
std::string cp437ToUtf8(std::string_view text);

/// The upper-case form of a character as DOS names compare it: only a to z
/// change, the upper half stays as it is.
constexpr char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

/// A text in the upper-case form of upperAscii, as DOS names compare it.
std::string upperAsciiText(std::string_view text);

/// A code page 437 text as the screen shows it, UTF-8: every byte as its
/// glyph, the control bytes too (so the result holds no control character).
std::string cp437GlyphsToUtf8(std::string_view text);

/// A UTF-8 text as code page 437; false when it is not valid UTF-8 or holds a
/// character that code page 437 lacks (out is then unspecified).
bool utf8ToCp437(std::string_view utf8, std::string& out);

}  // namespace platform
