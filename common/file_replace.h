// Files that are replaced as a whole: the new content is written beside the
// file and put in its place in one step, so that at every moment the file is
// either the old one or the complete new one (a full disk, a short write or a
// kill at any point included).
#pragma once
#include <string>
#include <string_view>

#include "conkit/text255.h"

namespace common {

using conkit::Text255;

/// Every byte of a file, Ctrl-Z and what follows it included. A file that
/// cannot be opened or read is a fatal I/O error.
std::string readFileBytes(const Text255& path);

/// Writes the bytes into `staging` (beside `target`, same drive) and puts that
/// file in the place of `target`; a `target` that is a symbolic link stays one
/// and its target gets the content. A failure at any step removes the staging
/// file and is a fatal I/O error that leaves `target` as it was.
void replaceFileWith(const Text255& target, const Text255& staging, std::string_view bytes);

}  // namespace common
