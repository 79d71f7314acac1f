// TEMP.DAT, the pending installation between the first run and the second:
// its name on the first line and its first savings number on the second, so
// that the second run records it under the numbers its first run wrote,
// whatever the register holds by then.
#pragma once
#include <cstdint>

#include "conkit/text255.h"

namespace tracker {

using conkit::Text255;

/// saveDir + "\TEMP.DAT".
Text255 pendingFilePath();

/// Creates TEMP.DAT (an existing one is replaced) with pendingName and, on
/// the next line, `firstNumber` in decimal.
void writePendingInstallation(int firstNumber);

/// Reads TEMP.DAT, which must exist: pendingName from its first line, and
/// pendingFirstNumber from its second (0 when there is none, or when it is not
/// a first number: see keptFirstNumber).
void readPendingInstallation();

/// The first number a line of TEMP.DAT keeps: decimal digits alone giving
/// 3k + 1 from 1 to 997, the numbers whose three savings numbers fit in three
/// digits. 0 for any other line.
int16_t keptFirstNumber(const Text255& line);

/// Deletes TEMP.DAT once its installation is recorded or given up; a file
/// that will not go is reported with its DOS error, and the run goes on.
void deletePendingInstallation();

}  // namespace tracker
