// The colour of the remover's screens that the shared palette names lack.
#pragma once

namespace remover {

constexpr int colourCyan = 3;  // the banner

}  // namespace remover
