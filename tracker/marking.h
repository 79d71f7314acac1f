// The first run's marking: the archive attribute of every file directly inside
// each watched directory is cleared; and the activity indicator.
#pragma once
#include "platform/dir_search.h"
#include "conkit/text255.h"

namespace tracker {

/// Clears the archive bits (first run only; sets spinnerIndex to 1 in any run).
void markDirectories();

/// Clears the archive bit of the entry just found in `directory` (joined with a
/// backslash unless it ends with one), unless the search failed, the entry is
/// "." or "..", or its attribute byte is exactly a plain directory.
void clearArchiveBit(const conkit::Text255& directory, uint16_t searchResult,
                     const platform::SearchRecord& entry);

/// Draws the next indicator character at the cursor, leaving the cursor there.
void advanceSpinner();

}  // namespace tracker
