// The choice of a recorded installation: the register NOMEINST.DAT read for
// the choice screen, the screen itself, and the chosen line turned into the
// installation's name, number and savings suffix.
#pragma once
#include <cstddef>
#include <string_view>

#include "conkit/text255.h"

namespace remover {

using conkit::Text255;

/// saveDir + "\NOMEINST.DAT".
Text255 registerPath();

/// Fills registerLines and registerCount from the register. Without a
/// register, or with one that holds no line that is not empty, writes
/// msgNoRegister and sets stopRequested.
void loadRegisterNames();

/// The choice screen: Up and Down move the highlight (scrolling past a page),
/// F1 shows help, Enter chooses, Esc leaves (stopRequested). Enter on no line
/// (the register became shorter) is ignored; Enter on a line that is not a
/// recorded installation (no number and blank, a number above the last first
/// number 997, or one the tracker never gives) says why on the screen and is
/// ignored too. Sets chosenLine, chosenOccurrence and chosenName.
void chooseInstallation();

/// Finds the chosen line again in the register as it is now (the same line,
/// counted among lines of the same text) and sets installNumber and
/// chosenName; then reads [NomiFile]. A line that is gone, or one that faultOf
/// does not find usable, writes msgNotFoundAgain and sets stopRequested.
void resolveInstallation();

/// The suffix of the chosen installation's lists of added files: that of its
/// last number, n + 2.
Text255 addedListsSuffix();

/// The characters before the first space; position is set to the one right
/// after that space (1-based), or past the end when there is none.
Text255 firstWord(const Text255& line, std::size_t& position);

/// The characters from position (1-based) to the end; empty beyond it.
Text255 restFrom(const Text255& line, std::size_t position);

/// Why a register line cannot be chosen, or usable. The tracker gives every
/// installation a first number 1, 4, 7, ... (3k + 1): any other number would
/// name the savings of two installations at once (2 takes 002 to 004), so
/// such a line (a hand edit) is refused as well.
enum class LineFault { usable, noNumber, numberTooLarge, numberNotGiven };
LineFault faultOf(const Text255& line);

}  // namespace remover
