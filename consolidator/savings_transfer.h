// The transfer of a savings store: the register of sourceDir in its order,
// each installation under the next gap-free first number 1, 4, 7, ..., its
// numbered files copied into destDir under the new suffixes, and the
// renumbered register written into destDir line by line as its installations
// are wholly copied.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace consolidator {

/// A register line taken apart for renumbering.
struct RegisterLine {
  int16_t firstNumber = 0;
  std::string rest;  ///< everything after the first blank: the name, blanks included
};

/// True when the line begins with a first number in decimal digits (0 to
/// common::lastFirstNumber, so that its suffixes have three digits), directly followed
/// by a blank; `split` then holds the number and the rest. Any other line (an
/// empty one, no blank after the number, a number that is not decimal or too
/// large) cannot be renumbered.
bool splitRegisterLine(std::string_view line, RegisterLine& split);

/// Copies the store of sourceDir into destDir; the caller has made sure that
/// they are two directories and that the source holds a register.
///
/// An installation counts as copied only when every file of its three suffix
/// groups is in destDir whole: copied now, or there already with the same
/// size and content. Only then does its line go into the destination
/// register, which the first such line puts in the place of the old one (a
/// transfer that copies nothing leaves the old register as it was). An
/// installation whose copy fails (a destination file of other content, a file
/// that cannot be read, a full disk) loses the copies made for it, is left out
/// of the register and keeps its number unused, so that a later transfer into
/// the same destination gives every installation the same number again. A
/// line that cannot be renumbered is reported and passed over without using up
/// a number. The transfer stops after the installation that found the
/// destination full, and at a number above common::lastFirstNumber. Everything not
/// copied goes into notCopied with its reason. A register that cannot be
/// opened, replaced or written is a fatal I/O error.
void transferSavings();

}  // namespace consolidator
