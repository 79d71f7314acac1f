// The removal of an installation to drive A: (nothing is deleted outright:
// every added file and saved copy goes to the root of the diskette), and the
// forgetting of an installation, which moves nothing.
#pragma once

#include "conkit/text255.h"

namespace remover {

using conkit::Text255;

/// Moves the file to the destination on A:, and after a failure shows its
/// error text (for a full diskette a hint too) and asks whether to go on:
/// any key tries the same move again, Esc stops. False when the user stopped
/// (userStopped is then set).
bool moveToDiskette(const Text255& source, const Text255& destination);

/// Tells the user about an added directory, which is not moved, and waits
/// for a key.
void showDirectoryNotice(const Text255& path);

/// Erases the list files of the current suffix that exist; a failure stays
/// pending and is reported by the next output.
void eraseListFiles();

/// The characters after the path's last backslash.
Text255 fileNameOf(const Text255& path);

/// The final prompt's forget: asks (yes or no letter); on yes erases the
/// installation's added-files lists (suffix of n + 2) and takes its line out
/// of the register. The saved copies and the added files stay where they are.
void forgetInstallation();

}  // namespace remover
