// The remover's main sequence: start-up, the outer loop with one pass per
// installation handled (choice, list and browser, removal, register rewrite,
// final prompt), and how the run ends.
#pragma once
#include <cstdint>

namespace remover {

/// The whole program. Never returns: every end passes through the exit report.
[[noreturn]] void runRemover();

/// Writes the five banner rows at the cursor and sets bannerRows to 5.
void showRemoverBanner();

/// The screen's rows: the BIOS byte at 0040:0084 plus one (25, 43 or 50).
int16_t screenRows();

/// The start prompt: F1 shows help and waits again, Esc sets stopRequested,
/// any other key goes on.
void askToStart();

/// Draws the full-screen frame in which the remover's dialogues run.
void drawMainFrame();

}  // namespace remover
