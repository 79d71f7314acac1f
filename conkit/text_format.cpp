// Text functions of the suite: hexadecimal words, left parts, comparison
// without letter case, and sizes with thousands dots.
#include "conkit/text_format.h"

#include <string>

namespace conkit {

Text255 hexWord(int32_t value) {
  static constexpr char digits[] = "0123456789abcdef";
  const uint16_t word = static_cast<uint16_t>(value);
  Text255 result;
  for (int shift = 12; shift >= 0; shift -= 4) result += digits[(word >> shift) & 0xF];
  return result;
}

Text255 leftPart(const Text255& text, int16_t n) {
  if (n <= 0) return Text255();
  return Text255(text.view().substr(0, static_cast<std::size_t>(n)));
}

bool sameTextNoCase(const Text255& a, const Text255& b) {
  if (a.length() != b.length()) return false;
  for (std::size_t i = 0; i < a.length(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

Text255 groupThousands(int64_t value, int16_t width) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  if (digits.size() < 4) {
    grouped = digits;
  } else {
    // From the last character towards the first, a dot after every third one
    // copied while more are to come; a sign counts as a character.
    std::string backwards;
    std::size_t copied = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
      backwards += digits[i];
      ++copied;
      if (copied % 3 == 0 && i > 0) backwards += '.';
    }
    grouped.assign(backwards.rbegin(), backwards.rend());
  }
  if (width > 0 && grouped.size() < static_cast<std::size_t>(width)) {
    grouped.insert(0, static_cast<std::size_t>(width) - grouped.size(), ' ');
  }
  return Text255(grouped);
}

}  // namespace conkit
