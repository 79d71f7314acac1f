// The key codes the tracker's prompts test.
#pragma once
#include <cstdint>

namespace tracker {

/// A plain Esc.
constexpr uint8_t keyEsc = 27;
/// The second byte of F1 (and the code of a plain ";").
constexpr uint8_t scanF1 = 59;

}  // namespace tracker
