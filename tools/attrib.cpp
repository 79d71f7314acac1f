// attrib [+R|-R] [+A|-A] [+S|-S] [+H|-H] PATH: sets the DOS attributes of a
// file on the PC that WINEPREFIX names, through the PC's own operations, as
// DOS's ATTRIB does; without changes it shows them. The demo hides a file with
// it. A bit that the file system cannot keep (no extended attributes there)
// is an error, not a quiet success.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/dir_search.h"
#include "platform/dos/drives.h"

namespace {

struct Bit {
  char letter;
  uint8_t mask;
};
constexpr Bit bits[] = {{'R', platform::attrReadOnly},
                        {'A', platform::attrArchive},
                        {'S', platform::attrSystem},
                        {'H', platform::attrHidden}};
constexpr uint8_t settable = platform::attrReadOnly | platform::attrArchive | platform::attrSystem | platform::attrHidden;

int usage() {
  std::fputs("usage: attrib [+R|-R] [+A|-A] [+S|-S] [+H|-H] PATH\n", stderr);
  return 2;
}

std::string shown(uint8_t attribute) {
  std::string letters;
  for (const Bit& bit : bits) letters += (attribute & bit.mask) != 0 ? bit.letter : '-';
  return letters;
}

}  // namespace

int main(int argc, char** argv) {
  uint8_t set = 0, clear = 0;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if ((word[0] == '+' || word[0] == '-') && std::strlen(word) == 2) {
      const Bit* found = nullptr;
      for (const Bit& bit : bits)
        if ((word[1] & ~0x20) == bit.letter) found = &bit;
      if (found == nullptr) return usage();
      (word[0] == '+' ? set : clear) |= found->mask;
    } else if (path.empty()) {
      path = word;
    } else {
      return usage();
    }
  }
  if (path.empty()) return usage();

  platform::reloadDrives();
  uint8_t attribute = 0;
  if (uint16_t error = platform::getFileAttributes(path, attribute)) {
    std::fprintf(stderr, "attrib: %s: DOS error %u\n", path.c_str(), error);
    return 1;
  }
  if (set != 0 || clear != 0) {
    const uint8_t wanted = static_cast<uint8_t>(((attribute & settable) | set) & ~clear);
    if (uint16_t error = platform::setFileAttributes(path, wanted)) {
      std::fprintf(stderr, "attrib: %s: DOS error %u\n", path.c_str(), error);
      return 1;
    }
    // Hidden and system live in an extended attribute; a file system without
    // them drops those bits and still reports success.
    platform::getFileAttributes(path, attribute);
    if ((attribute & settable) != wanted) {
      std::fprintf(stderr,
                   "attrib: %s: its file system keeps no extended attributes (user.DOSATTRIB),\n"
                   "attrib: so the attributes %s cannot be stored there (they read %s)\n",
                   path.c_str(), shown(wanted).c_str(), shown(attribute).c_str());
      return 1;
    }
  }
  std::printf("%s  %s\n", shown(attribute).c_str(), path.c_str());
  return 0;
}
