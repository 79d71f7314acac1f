// The names of the savings store.
#include "common/savings_names.h"

#include "conkit/text255.h"

namespace common {

Text255 savingsSuffix(int number) {
  Text255 digits = conkit::decimalText(number);
  if (number >= 0 && number < 10) return "00" + digits;
  if (number >= 0 && number < 100) return "0" + digits;
  return digits;
}

}  // namespace common
