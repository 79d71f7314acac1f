// File copy and move on DOS handles, the data copied by the kernel in chunks
// of a few MiB (through a buffer where it cannot), with a header line,
// bilingual reports of every failing step and (in the remover) a progress
// bar that moves on with each chunk.
// Statuses: 255 success, 254 destination exists, 152 drive not ready, 101 a
// write failed, otherwise the DOS error code of the failing step.
//
// Every form gives its copy the destination's name only once it is whole
// (with the verify flag on, also on its disk), in a step that never replaces
// a file, not even one that appeared meanwhile. Until then the copy is a
// file without a name where the host can make one (a kill leaves nothing of
// it) and is then linked to its name; a read-only copy, a gathered move's
// copy, or one where the host cannot, is written under a scratch name in the
// destination's folder and renamed (a kill leaves at most that scratch file).
// Never is there a cut file under the destination's name. The scratch names
// and their erase are in copy_scratch.h, the remover's batches of moves in
// move_batch.h.
//
// The copy has the source's modification (and access) time, in every form.
//
// A destination that exists already with the same size and content as the
// source counts as done (a copy made before, by a run that was stopped before
// it could go on): status 255 and a line saying so; a move then erases its
// source. One of other content is never overwritten: status 254.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conkit/text255.h"

namespace common {

using conkit::Text255;

constexpr uint16_t copyDone = 255;
constexpr uint16_t copyDestinationExists = 254;

/// The status left by the last copy step or operation (0 before any).
extern uint16_t copyStatus;

/// Remover form: copies (or moves) one file; with report false the failure
/// reports of open, create, read and write and the success line are left out,
/// and the header line ("Moving file ...") comes before any failure past the
/// source's open, so that the caller's error text follows the file's name. The
/// source is opened for reading only; a move gives the copy the source's
/// read-only bit and clears it on the source to erase it. With makeFolders,
/// the folders of the destination's path that are missing are made
/// (A:\VENDOR\APP\ for A:\VENDOR\APP\APP.EXE), also by a settling that
/// makes the copy again; without, a missing one fails the copy with 3.
/// Returns copyStatus; a source not found is no failure: the not-found line
/// and 255, with copyStatus as it was (no step ran).
uint16_t copyFile(const Text255& source, const Text255& destination, bool move,
                  const Text255& language, bool report, bool makeFolders = false);

/// Tracker form: always reports, no progress bar; result is 0 on entry and
/// becomes 255 when the copy leaves copyStatus at 255: when it completed, or
/// when its source is not found after a copy that did. A failed write deletes
/// the partial destination.
void copyFile(const Text255& source, const Text255& destination, bool move,
              const Text255& language, uint16_t& result);

/// Consolidator form: copies every file matching sourcePattern (a directory,
/// "\" and a pattern) into the directory of `destination`, each under its name
/// with the last three characters replaced by the last three of `destination`
/// (the new suffix). The first failure ends the group. Returns 255 when
/// every file is copied, or none matches (the not-found line, copyStatus as it
/// was); otherwise the status of the first failure, as copyStatus.
uint16_t copyFileGroup(const Text255& sourcePattern, const Text255& destination, bool move,
                       const Text255& language, bool report);

/// The same for a group whose entries the caller has already found: `names`
/// are the names a search of sourcePattern with the mask 3Fh gives, in its
/// order (none gives the not-found line). A caller copying many groups of one
/// folder reads the folder once instead of once a group.
uint16_t copyFileGroup(const Text255& sourcePattern, const std::vector<std::string>& names,
                       const Text255& destination, bool move, const Text255& language, bool report);

}  // namespace common
