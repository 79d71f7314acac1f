// The browser of the added-files list: one key event at a time, paging
// through the list, and the removal question, which only a delete letter
// typed in the browse asks.
#pragma once

namespace remover {

/// Shows the page of the list from topLine on in the list window; with the
/// keys, under it the row that says what the last key did (the keep letter),
/// or that more lines follow, and the browser's key line.
void showListPage(bool withKeys);

/// Handles one key event after the driver has shown a page: the arrows and
/// page keys move topLine, F1 shows help; then, when the last plain key typed
/// in this browse is the delete letter, asks whether to remove (with a
/// warning first when saved copies of n + 2 exist), and the keep letter
/// withdraws a request, which the next page says. Clears removeRequested first; sets it only through
/// confirmContinue.
void browseAddedFiles();

/// Sets removeRequested, asks with msgGoOn whether to go on (or
/// retry); false only for Esc.
bool confirmContinue();

}  // namespace remover
