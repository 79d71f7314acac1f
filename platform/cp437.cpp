// Code page 437 and Unicode, both ways.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {

namespace {

// The glyphs of the control bytes 0..31, then 127, then the upper half.
constexpr char32_t lowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Kept apart because lowGlyphs ends at byte 31 and highGlyphs begins at byte 128, so neither index
// reaches 127.
constexpr char32_t house = 0x2302;

// Indexed by the byte minus 128: 0xB1 is entry 49, U+2592. The order of the entries is the mapping
// itself, in both directions.
constexpr char32_t highGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Unicode -> byte for everything above ASCII, sorted by code point.
// (The glyph of 0 is the plain blank, which stays ASCII.)
using ReverseTable = std::array<std::pair<char32_t, unsigned char>, 31 + 1 + 128>;

// Fills all 160 slots: 31 control glyphs, the one for 127 and the 128 upper ones. A slot left over
// would stay {0, 0} and sort to the front.
ReverseTable buildReverseTable() {
  ReverseTable table{};
  std::size_t n = 0;
  for (int c = 1; c < 32; ++c) table[n++] = {lowGlyphs[c], static_cast<unsigned char>(c)};
  table[n++] = {house, 127};
  for (int c = 0; c < 128; ++c)
    table[n++] = {highGlyphs[c], static_cast<unsigned char>(128 + c)};
  // Pairs compare by code point first, which is the order that the binary search in unicodeToCp437
  // relies on.
  std::sort(table.begin(), table.begin() + n);
  return table;
}

// Every glyph of the code page lies below U+10000: three bytes at most.
void appendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    // U+2592 gives E2 96 92: the top four bits, then two groups of six.
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

char32_t cp437ToUnicode(unsigned char c) {
  if (c < 32) return lowGlyphs[c];
  if (c == 127) return house;
  if (c < 128) return c;
  return highGlyphs[c - 128];
}

int unicodeToCp437(char32_t u) {
  // ASCII returns before the search, so control codes map to themselves. Both U+0001 and U+263A
  // therefore give byte 1.
  if (u < 0x80) return static_cast<int>(u);
  // Built once, on the first call that gets past ASCII, and kept for later ones.
  static const ReverseTable table = buildReverseTable();
  // Byte 0 is the lowest second member, so the search stops at the first entry whose code point is
  // not below u; the next line tells a match from a mere neighbour.
  auto found = std::lower_bound(table.begin(), table.end(), std::make_pair(u, static_cast<unsigned char>(0)));
  if (found == table.end() || found->first != u) return -1;
  return found->second;
}

std::string upperAsciiText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = upperAscii(c);
  return upper;
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Read as unsigned char, since a signed char would make the upper half negative and break both
  // the comparison and the index.
  for (unsigned char c : text) {
    // Inside text (names, file data) the bytes below 128 are themselves; only
    // the screen shows control bytes as glyphs, through cp437ToUnicode.
    if (c < 128)
      out += static_cast<char>(c);
    else
      appendUtf8(out, highGlyphs[c - 128]);
  }
  return out;
}

// Converting the result back with utf8ToCp437 restores each byte except 0, which returns as the
// blank, 32.
std::string cp437GlyphsToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) appendUtf8(out, cp437ToUnicode(c));
  return out;
}

// Decodes one character per round and stops at the first bad one, leaving in out what was
// converted before it. utf8 must not view out's own storage, which is cleared first.
bool utf8ToCp437(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char lead = utf8[i];
    char32_t u;
    std::size_t length;
    if (lead < 0x80) {
      u = lead;
      length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      u = lead & 0x1F;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      u = lead & 0x0F;
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      u = lead & 0x07;
      length = 4;
    } else {
      return false;
    }
    // Comes before the continuation bytes are read, so a sequence cut off at the end of the text
    // fails instead of reading past it.
    if (i + length > utf8.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      unsigned char next = utf8[i + k];
      if ((next & 0xC0) != 0x80) return false;
      // For E2 96 92, u goes from 0x02 to 0x96 to 0x2592, which becomes byte 0xB1.
      u = (u << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not valid UTF-8.
    static constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by sequence length: C0 80 decodes to 0 with length 2, below 0x80, and
    // is refused.
    if (u < smallest[length] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return false;
    int c = unicodeToCp437(u);
    if (c < 0) return false;
    out += static_cast<char>(c);
    i += length;
  }
  return true;
}

}  // namespace platform
