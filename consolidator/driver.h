// TIDY!'s main sequence: start-up, banner, configuration and catalogue, the
// command line, the directories, the key prompt, the register check, the
// transfer and the final message.
#pragma once

namespace consolidator {

/// The whole program. Never returns: every end passes through the exit report.
[[noreturn]] void runConsolidator();

/// Shows both directories and checks them: each must exist (both are always
/// checked, so both messages can appear), and they must not be one folder,
/// however written. A failed check writes its message and sets stopRequested.
void checkDirectories();

/// Writes the final message in blinking yellow: the catalogue's success line
/// when the transfer copied everything, "Error." otherwise.
void writeFinalMessage();

}  // namespace consolidator
