// The removal of an installation to drive A: (nothing is deleted outright:
// every added file and saved copy goes to the diskette, a file of a watched
// tree into the same folders there), and the forgetting of an installation,
// which moves nothing.
#pragma once

#include "conkit/text255.h"
#include "remover/kept_entries.h"

namespace remover {

using conkit::Text255;

/// Counts the files that a removal of the installation whose list has just
/// been built moves (its entries listed with a size, and its saved copies):
/// the N of "file n of N", which each move shows above the list window.
void countFilesToMove();

/// Starts the moves of a removal: erases the scratch copies that a removal
/// cut short left in the root of A: and opens the batch the moves gather in
/// (common/file_copy.h); no entry is left in place yet.
void startMoves();

/// Moves the file to the destination on A: (with makeFolders, into folders
/// made as needed; without, a missing folder fails the move): its copy is
/// made at once, and its source goes when the batch settles (at the latest
/// when it is full). The first move of a removal into a folder of A: erases
/// the scratch copies a removal cut short left there.
/// After a failure the moves before it are settled first, then its error
/// text is shown (for a full diskette a hint too) and the user asked whether
/// to go on: any key tries the same move again, Esc stops. False when the
/// user stopped (userStopped is then set).
bool moveToDiskette(const Text255& source, const Text255& destination, bool makeFolders = false);

/// Settles the moves made so far: their copies whole, named and on the
/// diskette, then their sources erased. A failure is shown and asked about
/// as a failed move is; false when the user stopped (userStopped set).
/// Called before anything waits for the user and before the lists that
/// record the moved files are erased.
bool settleMoves();

/// Ends the moves of a removal: the batch closes, and a move that a stop
/// left unsettled is left undone (its file stays in place).
void endMoves();

/// Notes an entry of the lists that is on the disk and stays there for the
/// reason given (kept_entries.h): it is never opened, and the removal keeps
/// the installation in the register (entriesLeftInPlace).
void leaveInPlace(const Text255& fullPath, KeptReason reason);

/// Names the entries noted by leaveInPlace since the last call, once the
/// moves before them are settled, one a line, each after its reason, and
/// waits for a key; nothing when there are none. False when the user
/// stopped the removal at the settling.
bool showEntriesLeftInPlace();

/// Tells the user about an added directory, which is not moved, and waits
/// for a key.
void showDirectoryNotice(const Text255& path);

/// Removes an entry of a list that exists: a directory stays, and is told
/// about once the moves before it are settled; a file is moved to "a:\" +
/// entry (as moveToDiskette with makeFolders). False when the user stopped
/// the removal.
bool removeFoundEntry(const Text255& fullPath, const Text255& entry, bool isDirectory, bool makeFolders);

/// Erases the list files of that suffix that exist; a failure stays pending
/// and is reported by the next output.
void eraseListFiles(const Text255& suffix);

/// The closing lines of a removal, done or stopped, in the column left of
/// the list window, where they stay until the next pass: a stop says that nothing more is moved; then how many files are on A:
/// (their sources erased), the entries left in place by name, and whether
/// the installation stays recorded.
void showRemovalSummary();

/// The characters after the path's last backslash.
Text255 fileNameOf(const Text255& path);

/// The final prompt's forget: names the installation and asks (yes or no
/// letter); on yes erases the
/// installation's added-files lists (suffix of n + 2) and takes its line out
/// of the register. The saved copies and the added files stay where they are.
void forgetInstallation();

}  // namespace remover
