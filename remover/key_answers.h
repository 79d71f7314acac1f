// How the remover reads the answer to a question: plainly, one key, an
// extended key standing as its second byte (the Delete key's 83 answers like
// an "S").
#pragma once
#include <cstdint>

#include "conkit/key_code.h"

namespace remover {

/// One key as a question reads it.
struct AnswerKey {
  uint8_t code = 0;       ///< the character, or the scan code of an extended key
  bool extended = false;  ///< the key had no character code
};

/// Waits for one key and reads it whole.
AnswerKey readAnswerKey();

/// True for a plain Esc.
inline bool isEscape(const AnswerKey& key) { return !key.extended && key.code == conkit::charEsc; }

}  // namespace remover
