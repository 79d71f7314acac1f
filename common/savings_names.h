// The names of the savings store shared by the programs: the tracker writes
// its files under three-digit suffixes, the remover and the consolidator find
// them again by the same rule.
#pragma once
#include "conkit/text255.h"

namespace common {

using conkit::Text255;

/// The three-digit suffix of a savings number: 4 gives "004", 42 "042", 123
/// "123"; a number of four digits or more comes out whole.
Text255 savingsSuffix(int number);

}  // namespace common
