// The first run's marking: the archive attribute of every file directly inside
// each watched directory, or anywhere in a tree, is cleared; and the activity
// indicator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conkit/text255.h"
#include "platform/dos/dir_search.h"
#include "tracker/state.h"

namespace tracker {

/// The directory and an entry name, with a backslash between them unless the
/// directory ends with one (C:\ and ROOT.TXT give C:\ROOT.TXT).
conkit::Text255 entryPath(const conkit::Text255& directory, std::string_view name);

/// The longest line a tree's list holds: the remover joins the directory, a
/// backslash and the line, and reads the line, in texts of 255 characters.
std::size_t longestTreeLine(const conkit::Text255& directory);

/// Clears the archive bits (first run only; sets spinnerIndex to 1 in any run)
/// with markDirectory for each watched directory, whose line then ends in
/// "OK.". Fills markedListings, one for each watched directory.
void markDirectories();

/// One directory's marking: the line's label and directory, then the search
/// of the directory (of each folder of a tree) clears the archive bits as it
/// reads the entries, and clearArchiveBit takes what is left, the indicator
/// stepping at the end of the line. `listing` gets the names a list keeps and
/// the folder's state, known when the search could read the folder and
/// unknown for a tree. The line is left open, the cursor on the indicator.
void markDirectory(const common::DirList& watched, MarkedListing& listing);

/// Clears the archive bit of the entry found in `directory` (joined with a
/// backslash unless it ends with one; `name` may have a folder part), unless
/// the entry is "." or "..", its attribute byte is exactly a plain directory,
/// or the search shows the bit clear already.
void clearArchiveBit(const conkit::Text255& directory, std::string_view name, uint8_t attribute);

/// Adds the entry found to the names of the marking's listing when a list
/// keeps it (a plain file, read-only and archive ones included).
void keepListedName(MarkedListing& listing, std::string_view name, uint8_t attribute);

/// Draws the next indicator character at the cursor, leaving the cursor there.
void advanceSpinner();

}  // namespace tracker
