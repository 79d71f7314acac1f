// Text functions shared by the programs; no state.
#pragma once
#include <cstdint>

#include "conkit/text255.h"
#include "platform/cp437.h"

namespace conkit {

/// The four lower-case hexadecimal digits of a 16-bit word (171 gives "00ab").
Text255 hexWord(int32_t value);

/// The first n characters of the text (all of it when shorter; empty for n <= 0).
Text255 leftPart(const Text255& text, int16_t n);

/// The letter in upper case for a-z; every other character, accented letters
/// of code page 437 included, as it is (the platform's folding of DOS names).
using platform::upperAscii;

/// Equal length and equal characters after turning a-z into A-Z (nothing else
/// is folded).
bool sameTextNoCase(const Text255& a, const Text255& b);

/// The value in decimal with a "." between thousands (65535 gives "65.535"),
/// blanks in front up to width (0: none); a longer result is not cut. Sizes and
/// totals of the whole unsigned 32-bit range come out as they are, never as
/// negative numbers.
Text255 groupThousands(int64_t value, int16_t width);

}  // namespace conkit
