// Saving the Windows configuration files: a copy before the installation and,
// when the installation changed a file, a marked copy of its new version.
#pragma once
#include <vector>

#include "conkit/text255.h"

namespace tracker {

/// Copies (first run) or compares (second run) every configured file: the .ini
/// files of the Windows directory named by their base names, and the files
/// named by their whole paths.
void saveConfigFiles();

/// The savings files that saveConfigFiles would write now: every name's copy
/// from before (first run), or the copy after and the marked copy of each file
/// found with its archive bit alone set (second run).
std::vector<conkit::Text255> copiesThisRunWrites();

}  // namespace tracker
