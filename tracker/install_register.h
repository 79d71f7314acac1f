// The installation register NOMEINST.DAT: numbers for the next installation
// from its last line, the dialogue when there is none, and the new line.
#pragma once

namespace tracker {

/// Sets currentNumber (b in a first run, b + 1 in a second) and numberText; may
/// hold the no-register dialogue; may set stopRequested or saveDirChanged. A
/// register whose last line holds no number and a blank, an empty register, or
/// a number too large for three-digit suffixes stops the run with a message.
void readInstallRegister();

/// The first number that the next first run will take: 1 without a register,
/// the number of its last line + 3 with one; 0 when the register gives none
/// that fits (that run then stops on the register).
int nextFirstNumber();

/// Appends numberText + " " + pendingName as a line of its own, before any
/// Ctrl-Z (where every reader sees it). The register is replaced whole
/// (through NOMEINST.$$$), so a failure or a kill leaves it as it was or with
/// the whole new line; a failure is a fatal I/O error.
void appendInstallRegister();

}  // namespace tracker
