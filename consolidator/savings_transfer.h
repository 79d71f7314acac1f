// The transfer of a savings store: the register of sourceDir in its order,
// each installation under the next gap-free first number 1, 4, 7, ..., its
// numbered files copied into destDir under the new suffixes, and the
// renumbered register written into destDir line by line as its groups are done.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace consolidator {

/// The highest first number a store can give: its three suffixes end at 999,
/// so a store holds at most 333 installations.
constexpr int lastFirstNumber = 997;

/// A register line taken apart for renumbering.
struct RegisterLine {
  int16_t firstNumber = 0;
  std::string rest;  ///< everything after the first blank: the name, blanks included
};

/// True when the line begins with a first number in decimal digits (0 to
/// lastFirstNumber, so that its suffixes have three digits), directly followed
/// by a blank; `split` then holds the number and the rest. Any other line (an
/// empty one, no blank after the number, a number that is not decimal or too
/// large) cannot be renumbered.
bool splitRegisterLine(std::string_view line, RegisterLine& split);

/// Copies the store of sourceDir into destDir; the caller has made sure that
/// they are two directories and that the source holds a register. The
/// destination register is created anew (a register there is replaced) and
/// gets each line only after the three groups of its installation have been
/// copied, each line on the disk at once: a transfer cut short leaves no line
/// whose files were not attempted. A line that cannot be renumbered is
/// reported and passed over without using up a number. The transfer stops
/// with a message, what was copied staying, when the register would need a
/// number above lastFirstNumber, and after the installation whose copy found
/// the destination full (a failed write, 101; its line is written). Every such
/// event, and every group copy that ends in a failure, sets transferIncomplete. A register that cannot be opened or
/// created, or a destination line that cannot be written, is a fatal I/O error.
void transferSavings();

}  // namespace consolidator
