// The colours of the tracker's screen (white or black text on green, with red
// for failures and yellow for what the user should look at) and the key codes
// its prompts test.
#pragma once
#include <cstdint>

namespace tracker {

constexpr int black = 0;
constexpr int green = 2;
constexpr int red = 4;
constexpr int yellow = 14;
constexpr int white = 15;

/// A plain Esc.
constexpr uint8_t keyEsc = 27;
/// The second byte of F1 (and the code of a plain ";").
constexpr uint8_t scanF1 = 59;

}  // namespace tracker
