// The suite's text: a code page 437 text of bounded length. Every assignment,
// construction and append cuts the text at the capacity, as a Pascal string of
// that length does (255 for Text255, 80 for list lines and the remover's
// catalogue texts, 40 for the remover's register table).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace conkit {

template <std::size_t Capacity>
class ShortText {
  static_assert(Capacity >= 1 && Capacity <= 255);

 public:
  static constexpr std::size_t capacity = Capacity;

  ShortText() = default;
  ShortText(std::string_view text) { assign(text); }
  ShortText(const char* text) { assign(text ? std::string_view(text) : std::string_view()); }
  ShortText(const std::string& text) { assign(text); }
  template <std::size_t Other>
  ShortText(const ShortText<Other>& text) { assign(text.view()); }

  ShortText& operator=(std::string_view text) { assign(text); return *this; }
  ShortText& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
  ShortText& operator=(const std::string& text) { return *this = std::string_view(text); }
  template <std::size_t Other>
  ShortText& operator=(const ShortText<Other>& text) { assign(text.view()); return *this; }

  /// Appends, cutting at the capacity.
  ShortText& operator+=(std::string_view text) {
    std::size_t room = Capacity - length_;
    std::size_t n = std::min(room, text.size());
    // The text may be a view of this one; an empty view may have no data at all.
    if (n > 0) std::memmove(chars_ + length_, text.data(), n);
    length_ = static_cast<unsigned char>(length_ + n);
    return *this;
  }
  ShortText& operator+=(char c) { return *this += std::string_view(&c, 1); }

  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  // The clamp never cuts (length_ never exceeds the capacity); it lets the
  // compiler see that, which its bounds warnings otherwise cannot.
  std::string_view view() const { return {chars_, std::min<std::size_t>(length_, Capacity)}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }

  /// Character at a 1-based position, as the programs count; 0 beyond the end.
  char atPosition(std::size_t position) const {
    return position >= 1 && position <= length_ ? chars_[position - 1] : '\0';
  }
  char operator[](std::size_t index) const { return chars_[index]; }

  friend bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const char* b) { return a.view() == std::string_view(b ? b : ""); }
  friend bool operator==(const ShortText& a, const std::string& b) { return a.view() == std::string_view(b); }

 private:
  void assign(std::string_view text) {
    std::size_t n = std::min(Capacity, text.size());
    if (n > 0) std::memmove(chars_, text.data(), n);
    length_ = static_cast<unsigned char>(n);
  }

  unsigned char length_ = 0;
  char chars_[Capacity] = {};
};

/// Texts of different capacities compare by their characters.
template <std::size_t A, std::size_t B>
bool operator==(const ShortText<A>& a, const ShortText<B>& b) {
  return a.view() == b.view();
}

using Text255 = ShortText<255>;
using Text80 = ShortText<80>;
using Text40 = ShortText<40>;

/// Concatenation gives a Text255, cut at 255 like every text of the system.
template <std::size_t A>
Text255 operator+(const ShortText<A>& a, std::string_view b) {
  Text255 r(a.view());
  r += b;
  return r;
}
template <std::size_t A>
Text255 operator+(std::string_view a, const ShortText<A>& b) {
  Text255 r(a);
  r += b.view();
  return r;
}
template <std::size_t A, std::size_t B>
Text255 operator+(const ShortText<A>& a, const ShortText<B>& b) {
  Text255 r(a.view());
  r += b.view();
  return r;
}
template <std::size_t A>
Text255 operator+(const ShortText<A>& a, const char* b) {
  return a + std::string_view(b);
}
template <std::size_t A>
Text255 operator+(const char* a, const ShortText<A>& b) {
  return std::string_view(a) + b;
}
template <std::size_t A>
Text255 operator+(const ShortText<A>& a, char c) {
  Text255 r(a.view());
  r += c;
  return r;
}

/// The decimal text of a number, without leading blanks.
inline Text255 decimalText(long long value) { return Text255(std::to_string(value)); }

}  // namespace conkit
