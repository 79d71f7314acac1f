// stamp_length FILE: appends the length trailer that a program checks at start
// (see platform/length_stamp.h). Run after linking; running it again on a
// stamped file changes nothing.
#include <cstdio>

#include "../platform/length_stamp.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stamp_length FILE\n");
    return 2;
  }
  if (!platform::stampFileLength(argv[1])) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
