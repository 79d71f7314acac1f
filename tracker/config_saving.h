// Saving the Windows configuration files: a copy before the installation and,
// when the installation changed a file, a marked copy of its new version.
#pragma once

namespace tracker {

/// Copies (first run) or compares (second run) every configured .ini file.
void saveConfigFiles();

}  // namespace tracker
