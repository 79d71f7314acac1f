// The remover's plain key reads.
#include "remover/key_answers.h"

#include "platform/console/console.h"

namespace remover {

AnswerKey readAnswerKey() {
  AnswerKey key;
  key.code = platform::readKeyByte();
  if (key.code == 0) {
    key.extended = true;
    key.code = platform::readKeyByte();
  }
  return key;
}

}  // namespace remover
