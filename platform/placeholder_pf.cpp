// Stand-ins for the program services until program.cpp provides them.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/program.h"

namespace platform {

// Weak: the definition in program.cpp takes over when it is linked in.
__attribute__((weak)) bool systemHandlersInForce() { return false; }

__attribute__((weak)) char askCriticalError(std::string_view) { return 'F'; }

// An exit status holds eight bits, so code 256 would end as 0.
__attribute__((weak)) void haltProgram(uint16_t code) { std::exit(code & 0xFF); }

// The place prints as segment and offset, four hex digits each.
__attribute__((weak)) void runError(uint16_t code, CodePlace place) {
  std::fprintf(stderr, "Runtime error %u at %04X:%04X\n", code, place.segment, place.offset);
  std::exit(code & 0xFF);
}

}  // namespace platform
