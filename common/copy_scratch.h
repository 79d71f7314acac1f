// The scratch names of copies: a copy that cannot be written without a name
// is written under its scratch name in the destination's folder and renamed
// once whole, so that a kill leaves at most that scratch file. The scratch
// name is the destination's name, ".~", the mark of that name and
// ".~PARTIAL" (C:\BACKUP\WIN.001.~3F0C12AB.~PARTIAL). The mark is eight hex
// digits that the name alone gives (a hash of its upper-case form), so that
// the next run knows a scratch copy by its name, whatever killed the copy,
// and no user's file is taken for one: NOTES.TXT.~PARTIAL is no scratch copy,
// and nor is a name with any other eight digits. Its last part has eight
// characters, so it is no 8.3 name, and no savings file, register, TEMP.DAT
// or *.$$$ file of the suite has it.
#pragma once
#include <string_view>

#include "conkit/text255.h"

namespace common {

using conkit::Text255;

constexpr std::string_view scratchEnding = ".~PARTIAL";

/// What a scratch name adds to its destination's name: ".~", the mark, the ending.
constexpr std::size_t scratchAddition = 2 + 8 + scratchEnding.size();

/// The name part of a path: what follows its last backslash, slash or drive
/// colon.
std::string_view nameOfPath(std::string_view path);

/// True when `name` (a name alone, without its folder) is the scratch name
/// of a copy: a name, ".~", that name's mark and ".~PARTIAL".
bool isCopyScratch(std::string_view name);

/// True when the destination's own scratch name fits in a path.
bool scratchFits(const Text255& destination);

/// The path of `name` in the directory part of `path` (everything up to its
/// last backslash or drive colon).
Text255 besidePath(const Text255& path, const Text255& name);

/// The scratch name of a destination; one too long for that gets a short
/// one in its folder (such a copy is never gathered, so one at a time uses it).
Text255 scratchOf(const Text255& destination);

/// Erases a scratch copy, read-only or not; quiet, and without a trace of
/// its failure.
void eraseScratch(const Text255& path);

/// Erases the scratch copies that copies cut short left in `directory`
/// (read-only ones too): the files whose names isCopyScratch takes, and no
/// other (a name that only ends in ".~PARTIAL" stays). Quiet: a drive not ready or a file that cannot be
/// erased is passed over (a later copy to the same name that is written
/// under its scratch name erases it before it starts; one written without a
/// name is not in its way).
void clearCopyScratch(const Text255& directory);

}  // namespace common
