// How the remover reads the answer to a question: plainly, one key, an
// extended key standing as its second byte (the Delete key's 83 answers like
// an "S").
#pragma once
#include <cstdint>

namespace remover {

constexpr uint8_t keyEnter = 13;
constexpr uint8_t keyEscape = 27;
constexpr uint8_t scanF1 = 59;
constexpr uint8_t scanUp = 72;
constexpr uint8_t scanDown = 80;

/// One key as a question reads it.
struct AnswerKey {
  uint8_t code = 0;       ///< the character, or the scan code of an extended key
  bool extended = false;  ///< the key had no character code
};

/// Waits for one key and reads it whole.
AnswerKey readAnswerKey();

/// True for a plain Esc.
inline bool isEscape(const AnswerKey& key) { return !key.extended && key.code == keyEscape; }

}  // namespace remover
