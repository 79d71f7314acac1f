// The scratch names of copies, and their erase (copy_scratch.h).
#include "common/copy_scratch.h"

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/io_status.h"

namespace common {

namespace {

/// ".~" and the mark of a name: the FNV-1a hash of its upper-case form, from
/// a start of the suite's own, in eight upper-case hex digits.
std::string markOf(std::string_view name) {
  // The hash is unsigned and 32 bits wide, so the multiplication below wraps round, as FNV-1a
  // requires.
  uint32_t hash = 0x56C7A4E1u;
  for (char c : platform::upperAsciiText(name)) {
    // Without the cast a byte above 127 could be sign-extended and change the upper bits too.
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string mark = ".~";
  // Highest digit first: shifts 28 down to 0 give eight digits, leading zeros included.
  for (int shift = 28; shift >= 0; shift -= 4) mark += digits[(hash >> shift) & 0xF];
  return mark;
}

/// The scratch name of a name.
std::string scratchNameOf(std::string_view name) { return std::string(name) + markOf(name) + std::string(scratchEnding); }

}  // namespace

std::string_view nameOfPath(std::string_view path) {
  // The colon counts as well, so "C:A.TXT" gives "A.TXT".
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool isCopyScratch(std::string_view name) {
  // Demands at least one character before the addition and keeps the subtraction below from
  // wrapping.
  if (name.size() <= scratchAddition) return false;
  // The mark is worked out again from the name before it, so a file that merely ends alike is not
  // taken.
  return platform::upperAsciiText(name) == platform::upperAsciiText(scratchNameOf(name.substr(0, name.size() - scratchAddition)));
}

bool scratchFits(const Text255& destination) {
  return destination.length() + scratchAddition <= Text255::capacity;
}

Text255 besidePath(const Text255& path, const Text255& name) {
  std::string_view text = path.view();
  std::size_t cut = text.find_last_of("\\:");
  // The separator is kept: "C:\DIR\A.TXT" with "B" gives "C:\DIR\B".
  Text255 result(cut == std::string_view::npos ? std::string_view() : text.substr(0, cut + 1));
  result += name.view();
  return result;
}

Text255 scratchOf(const Text255& destination) {
  const std::string_view name = nameOfPath(destination.view());
  if (scratchFits(destination)) return destination + (markOf(name) + std::string(scratchEnding));
  // Destinations too long for the addition share this one name per directory; it carries its own
  // valid mark, so isCopyScratch knows it.
  return besidePath(destination, Text255(scratchNameOf("~COPY")));
}

void eraseScratch(const Text255& path) {
  uint8_t attribute = 0;
  if (platform::getFileAttributes(path, attribute) != 0) return;
  // DOS refuses to delete a read-only file.
  if (attribute & platform::attrReadOnly)
    platform::setFileAttributes(path, static_cast<uint8_t>(attribute & ~platform::attrReadOnly));
  platform::QuietIo quiet;
  platform::deleteFile(path);
  platform::ioStatus();
}

void clearCopyScratch(const Text255& directory) {
  std::vector<std::string> names;
  // A root such as "C:\" already ends in a backslash.
  const Text255 folder = directory.view().ends_with('\\') ? directory : directory + "\\";
  if (platform::findAllNames(folder + "*" + scratchEnding, platform::attrReadOnly | platform::attrHidden |
                                                               platform::attrSystem,
                             names) != 0)
    return;
  // The names were all gathered first, so erasing does not disturb the search. The pattern checks
  // only the ending; isCopyScratch decides.
  for (const std::string& name : names)
    if (isCopyScratch(name)) eraseScratch(folder + name);
}

}  // namespace common
