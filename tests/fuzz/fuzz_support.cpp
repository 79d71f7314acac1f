// The set-up of every fuzz target's process, before its first input.
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

[[gnu::weak]] void preparePc() {}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startFuzzing();
  fuzz::preparePc();
  return 0;
}
