// The installation register NOMEINST.DAT: numbers for the next installation
// from its last line, the dialogue when there is none, and the new line.
#pragma once
#include "conkit/text255.h"

namespace tracker {

using conkit::Text255;

/// Sets currentNumber (b in a first run, b + 1 in a second) and numberText; may
/// hold the no-register dialogue; may set stopRequested or saveDirChanged. A
/// register whose last line holds no number and a blank, an empty register, or
/// a number too large for three-digit suffixes stops the run with a message.
/// A second run whose first number TEMP.DAT kept (pendingFirstNumber) takes
/// that number whatever the register holds.
void readInstallRegister();

/// Whose line in the register holds a first number.
enum class NumberHolder {
  nobody,
  /// A line of that number and pendingName: the pending installation has been
  /// recorded by a second run that ended before it could close.
  pendingInstallation,
  /// A line of that number and another name.
  anotherInstallation,
};

/// Looks through the whole register for a line that begins with `first`;
/// `holderLine` gets the first such line. No register: nobody.
NumberHolder holderOfNumber(int first, Text255& holderLine);

/// The first number that the next first run will take: 1 without a register,
/// the number of its last line + 3 with one; 0 when the register gives none
/// that fits (that run then stops on the register).
int nextFirstNumber();

/// Adds numberText + " " + pendingName as a line of its own, before any
/// Ctrl-Z (where every reader sees it): at the end, unless the last line's
/// number is higher (a pending installation recorded under the number its
/// first run kept, after later lines came in), and then before the first line
/// of a higher number, so that the last line keeps the highest number and the
/// next installation's numbers are still free. The register is replaced whole
/// (through NOMEINST.$$$), so a failure or a kill leaves it as it was or with
/// the whole new line; a failure is a fatal I/O error.
void appendInstallRegister();

}  // namespace tracker
