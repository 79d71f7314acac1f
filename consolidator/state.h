// The consolidator's whole run state. The values of UNINSTAL.INI, programDir
// and stopRequested are the shared ones (common/program_state.h).
#pragma once
#include <string>
#include <vector>

#include "common/program_state.h"
#include "conkit/text255.h"

namespace consolidator {

using conkit::Text255;

/// The directory whose store is copied: [SaveDir], or the first of two arguments.
extern Text255 sourceDir;
/// The directory that receives the copy: the only argument, or the second of two.
extern Text255 destDir;

/// What the transfer did not copy whole: an installation of the source
/// register (named by its line there), a register line that could not be
/// renumbered, or the lines left when the transfer stopped; each with its
/// reason in the program's language.
struct NotCopied {
  std::string what;
  std::string reason;
};

/// Installations copied whole and entered in the destination register.
extern int installationsCopied;
/// Everything else, in register order. Empty after a transfer that copied
/// all; the final message then says so.
extern std::vector<NotCopied> notCopied;

/// Back to the state at program start, the shared state included (tests).
void resetConsolidatorState();

}  // namespace consolidator
