// The put-back of the configuration files in a removal, when UNINSTAL.INI
// asks for it ([Ripristina] si): which files of the chosen installation it
// puts back, said before the key that starts the removal, and the put-back
// itself, before any move, so that a removal stopped or killed after it
// still finds the copies in the store. Each file is written beside itself
// under a scratch name and put in its place in one step; a record of what
// was done goes to A:, where the copies follow it.
#pragma once
#include <vector>

#include "conkit/text255.h"

namespace remover {

using conkit::Text255;

/// A configuration file of the chosen installation, with its copies.
struct PutBackFile {
  Text255 path;        ///< the file itself
  Text255 oldCopy;     ///< its copy from before the installation (suffix n)
  Text255 markedCopy;  ///< the marked copy of its version after it (suffix n + 2)
};

/// The files the removal of the chosen installation puts back: none without
/// [Ripristina] si; otherwise every configuration file of [NomiFile] (an
/// .ini file of [WinDir], or a file named by its whole path, a Wine registry
/// file among them) that exists and whose copy from before and marked copy
/// are both in the store, in configuration order.
std::vector<PutBackFile> filesToPutBack();

/// The record of a put-back on A:: the old copy's name with ".TXT" after it
/// ("a:\WIN.004.TXT"), beside the copies that follow it there.
Text255 putBackRecordOf(const Text255& oldCopy);

/// Says which configuration files the removal puts back first; nothing when
/// it puts none back.
void announcePutBack();

/// Puts back every file of filesToPutBack: the file as the put-back rule
/// gives it (config_restore.h) replaces it in one step, its hidden and system
/// bits kept, and its record is written on A: unless one is there already
/// (from a removal cut short, which made the same plan); what was left as it
/// is is named, and a key awaited. True when every file is put back (or
/// there is none); false, with the reason shown, when a file cannot be (it
/// is read-only, the disk is full, A: takes no record, or it is a registry
/// file while a Wine server runs for the prefix, which would write over it):
/// nothing is moved then and the installation stays recorded.
bool putBackConfiguration();

}  // namespace remover
