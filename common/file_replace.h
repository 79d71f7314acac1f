// Files that are replaced as a whole: the new content is written beside the
// file and put in its place in one step, so that at every moment the file is
// either the old one or the complete new one (a full disk, a short write or a
// kill at any point included).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "conkit/text255.h"

namespace common {

using conkit::Text255;

/// Every byte of a file, Ctrl-Z and what follows it included, into `bytes`;
/// 0, or the DOS code of the open or read that failed (`bytes` then holds
/// what was read before it).
uint16_t readFileBytes(const Text255& path, std::string& bytes);

/// The same, a file that cannot be opened or read being a fatal I/O error.
std::string readFileBytes(const Text255& path);

/// What becomes of a `target` that is a symbolic link.
enum class LinkRule : uint8_t {
  keepLink,     ///< it stays a link, and its target gets the content
  replaceLink,  ///< the name becomes the new file; the link's target stays as it was
};

/// Writes the bytes into `staging` (beside `target`, same drive) and puts that
/// file in the place of `target`, a link as `links` says. A failure at any
/// step removes the staging file and is a fatal I/O error that leaves
/// `target` as it was.
void replaceFileWith(const Text255& target, const Text255& staging, std::string_view bytes,
                     LinkRule links = LinkRule::keepLink);

}  // namespace common
