// The colours of the remover's screens that the shared palette names lack.
#pragma once

namespace remover {

constexpr int colourCyan = 3;       // the banner
constexpr int colourLightRed = 12;  // the program's name, the savings directory, refusals

}  // namespace remover
