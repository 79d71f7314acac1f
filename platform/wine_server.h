// Whether a Wine server runs for the prefix of the drives. Wine keeps a
// prefix's registry in memory while its server runs and writes system.reg and
// user.reg only from time to time and when the server ends: a program that
// reads or writes those files meanwhile would see an old registry, or have its
// change written over.
#pragma once

namespace platform {

/// True when a Wine server runs for the prefix whose dosdevices give the drives
/// (winePrefixFolder()): the lock file in the server's folder is held. The
/// server's folder is named server-<device>-<inode> (in hexadecimal) after the
/// prefix folder, and lies in /tmp/.wine-<uid>, or in the folder that the
/// prefix's file "wineserver" names (in TMPDIR, /tmp when unset, unless the
/// name is absolute), as Debian's Wine makes it. False when the prefix folder
/// is missing or no server folder holds a held lock.
bool wineServerRuns();

}  // namespace platform
