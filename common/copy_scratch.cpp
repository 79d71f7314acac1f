// The scratch names of copies, and their erase (copy_scratch.h).
#include "common/copy_scratch.h"

#include <string>
#include <vector>

#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/io_status.h"

namespace common {

bool scratchFits(const Text255& destination) {
  return destination.length() + scratchEnding.size() <= Text255::capacity;
}

Text255 besidePath(const Text255& path, const Text255& name) {
  std::string_view text = path.view();
  std::size_t cut = text.find_last_of("\\:");
  Text255 result(cut == std::string_view::npos ? std::string_view() : text.substr(0, cut + 1));
  result += name.view();
  return result;
}

Text255 scratchOf(const Text255& destination) {
  if (scratchFits(destination)) return destination + scratchEnding;
  return besidePath(destination, Text255("~COPY") + scratchEnding);
}

void eraseScratch(const Text255& path) {
  uint8_t attribute = 0;
  if (platform::getFileAttributes(path, attribute) != 0) return;
  if (attribute & platform::attrReadOnly)
    platform::setFileAttributes(path, static_cast<uint8_t>(attribute & ~platform::attrReadOnly));
  platform::QuietIo quiet;
  platform::deleteFile(path);
  platform::ioStatus();
}

void clearCopyScratch(const Text255& directory) {
  std::vector<std::string> names;
  const Text255 folder = directory.view().ends_with('\\') ? directory : directory + "\\";
  if (platform::findAllNames(folder + "*" + scratchEnding, platform::attrReadOnly | platform::attrHidden |
                                                               platform::attrSystem,
                             names) != 0)
    return;
  for (const std::string& name : names) eraseScratch(folder + name);
}

}  // namespace common
