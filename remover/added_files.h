// The list of what a chosen installation added: every entry of its list
// files with its size (or "(dir)", or " (del)" when it is gone), the total,
// and its saved configuration-file copies. In remove mode the same pass moves
// each entry and copy to drive A: as it comes to it.
#pragma once
#include <cstdint>
#include <functional>

#include "conkit/text255.h"
#include "remover/entry_lookup.h"

namespace remover {

using conkit::Text255;

/// Width of the path column of an entry line.
constexpr int16_t pathColumn = 30;

/// Builds a new line list for the chosen installation in a framed list
/// window; in remove mode (removeRequested) moves the entries and saved copies
/// and erases the list files as it goes (removal.h). Clears userStopped first;
/// returns early with userStopped set when the user stops the removal.
void scanInstallation();

/// The entry line: the path column (cut before its first space, shortened in
/// the middle when longer, padded to 30) and the information field.
Text255 entryLine(const Text255& fullPath, const Text255& info);

/// Lists one entry of a list file, `name` in its folder as `entries` read
/// it: " (del)" when it is gone; not movable for a device, which in remove
/// mode is left in place (leaveInPlace); otherwise, in remove mode, removes
/// it first (removeFoundEntry; a tree's file into folders made as needed on
/// A:), then adds its size to the total. `tree` picks the layout of its line
/// (treeEntryLine, else entryLine). False when the user stopped the removal.
bool scanEntry(DirectoryEntries& entries, const Text255& name, const Text255& entry, const Text255& fullPath,
               bool removeMode, bool tree);

/// What scanListEntries does with an entry that stays in its directory, given
/// the entry and directory + "\" + entry: false when the user stopped the
/// removal.
using EntryScan = std::function<bool(const Text255& entry, const Text255& fullPath)>;

/// Goes through the entries of a list file in file order, at least one (an
/// empty list file gives one, for the directory itself): an entry that leaves
/// its directory gets its refused line (treeEntryLine's layout for a tree,
/// else entryLine's; in remove mode one with a wildcard or a colon that stays
/// inside its directory and matches an entry there is left in place,
/// leaveInPlace), one whose joined path exceeds 255 characters its
/// tooLongField line; one that holds a NUL byte names no entry and is listed
/// as gone; every other goes to `scan`. False, the file closed, at
/// the first entry that scan gives false for.
bool scanListEntries(const Text255& listPath, const Text255& directory, bool tree, const EntryScan& scan);

/// The information field of an entry that leaves its directory: refused.
Text255 refusedField();

/// The information field of an entry whose path, its directory and a
/// backslash before it, exceeds 255 characters: it is never looked up.
Text255 tooLongField();

/// The information field of an entry that is no file to move (the device bit).
Text255 notMovableField();

/// The information field of an entry that exists: "(dir)" for a directory,
/// notMovableField for a device, its size otherwise.
Text255 foundField(const FoundEntry& found);

/// The characters before the first space (all of them without one).
Text255 cutAtSpace(const Text255& text);

/// The path shortened to width by dropping a middle part, marked "...\", so
/// that the drive and the file name stay visible.
Text255 fitPath(const Text255& path, int16_t width);

/// True for an entry that would lead out of its directory: a drive, a leading
/// backslash (or slash), a ".." component, or a wildcard. Such an entry is
/// listed as refused and never looked up or moved.
bool leavesItsDirectory(const Text255& entry);

}  // namespace remover
