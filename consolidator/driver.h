// TIDY!'s main sequence: start-up, banner, configuration and catalogue, the
// command line, the directories, the key prompt, the register check, the
// transfer and the final message.
#pragma once
#include "conkit/text255.h"

namespace consolidator {

using conkit::Text255;

/// The whole program. Never returns: every end passes through the exit report.
[[noreturn]] void runConsolidator();

/// Shows both directories and checks them: each must exist (both are always
/// checked, so both messages can appear), and they must not be one folder,
/// however written. A failed check writes its message and sets stopRequested.
void checkDirectories();

/// Before the key prompt: says what destDir holds already (a register and how
/// many lines, savings files and how many), what becomes of them, so that Esc
/// can still stop. Nothing when it holds neither.
void announceDestinationContents();

/// The lines of a register, or -1 when there is none.
long registerLineCount(const Text255& path);

/// Writes the final message in blinking yellow: the catalogue's success line
/// when the transfer copied everything, "Error." ("Errore.") otherwise.
void writeFinalMessage();

}  // namespace consolidator
