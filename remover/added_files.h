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
/// it: " (del)" when it is gone; kept, and in remove mode left in place
/// (leaveInPlace), when its folder holds the name in another letter case too
/// or when it is a device; otherwise, in remove mode, removes it first
/// (removeFoundEntry; a tree's file into folders made as needed on A:), then
/// adds its size to the total. `tree` picks the layout of its line
/// (treeEntryLine, else entryLine). False when the user stopped the removal.
bool scanEntry(DirectoryEntries& entries, const Text255& name, const Text255& entry, const Text255& fullPath,
               bool removeMode, bool tree);

/// What scanListEntries does with an entry that stays in its directory, given
/// the entry and directory + "\" + entry: false when the user stopped the
/// removal.
using EntryScan = std::function<bool(const Text255& entry, const Text255& fullPath)>;

/// Goes through the entries of a list file in file order, at least one (an
/// empty list file gives one, for the directory itself), each line in
/// treeEntryLine's layout for a tree, else entryLine's: one that holds a NUL
/// byte names no entry and is listed as gone; one that leads out of its
/// directory gets its refused line; one with a "?", "*" or ":" that stays
/// inside it, or whose joined path exceeds 255 characters, is kept (and in
/// remove mode left in place, leaveInPlace) when it names an entry there
/// (namesAnEntry), else listed as gone; every other goes to `scan`. False,
/// the file closed, at the first entry that scan gives false for.
bool scanListEntries(const Text255& listPath, const Text255& directory, bool tree, const EntryScan& scan);

/// The information field of an entry that leaves its directory: refused.
Text255 refusedField();

/// The information field of an entry that exists: "(dir)" for a directory,
/// the not-movable field for a device (keptField), its size otherwise.
Text255 foundField(const FoundEntry& found);

/// The characters before the first space (all of them without one).
Text255 cutAtSpace(const Text255& text);

/// The path shortened to width by dropping a middle part, marked "...\", so
/// that the drive and the file name stay visible.
Text255 fitPath(const Text255& path, int16_t width);

/// True for an entry that a DOS path would not read as a name in its
/// directory: a drive, a leading backslash (or slash), a ".." component
/// (leadsOutside), or a wildcard or colon anywhere. Such an entry is never
/// moved.
bool leavesItsDirectory(const Text255& entry);

/// True for an entry that leads out of its directory: a drive, a leading
/// backslash (or slash) or a ".." component. Such an entry is listed as
/// refused and never looked up.
bool leadsOutside(const Text255& entry);

}  // namespace remover
