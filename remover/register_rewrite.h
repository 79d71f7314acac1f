// The chosen installation's line taken out of the register NOMEINST.DAT.
#pragma once
#include "conkit/text255.h"

namespace remover {

using conkit::Text255;

/// The remover's own scratch file for the rewrite, in the savings directory:
/// no other program of the suite uses this name.
inline constexpr const char* scratchName = "RIPULO18.$$$";

/// Copies every register line but the chosen one (chosenLine, its
/// chosenOccurrence-th copy) into the scratch file, followed by the bytes from
/// the register's first Ctrl-Z on, and puts that in the register's place in
/// one step, so that NOMEINST.DAT is at every moment the old register or the
/// new one. A register left without a line that is not empty is erased
/// instead, in one step too (what followed a Ctrl-Z goes with it): it is never
/// an empty file, whatever moment a kill comes at. A failure of any step
/// leaves the old register and stays pending, to be reported by the next
/// output as a fatal error. Once the line has gone, chosenOccurrence is 0 and
/// a further call changes nothing.
void rewriteRegister();

}  // namespace remover
