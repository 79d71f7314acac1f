// Host file names as DOS names.
#include "platform/dos/dos_names.h"

#include "platform/cp437.h"

namespace platform {

namespace {

/// A byte that a DOS name may hold: no control byte, no DEL, and no "\",
/// which would read as a folder's end.
bool nameByte(unsigned char c) { return c >= 0x20 && c != 0x7F && c != '\\'; }

}  // namespace

bool dosNameOf(std::string_view hostName, std::string& dosName) {
  if (hostName.empty() || hostName.size() > 255 * 4) return false;
  if (!utf8ToCp437(hostName, dosName) || dosName.size() > 255) return false;
  // Checked on the DOS form: a host character such as U+263A becomes the
  // control byte whose glyph it is, which no DOS name may hold.
  for (unsigned char c : dosName)
    if (!nameByte(c)) return false;
  return true;
}

std::string shownDosName(std::string_view hostName) {
  static const char digits[] = "0123456789ABCDEF";
  std::string shown, one;
  for (std::size_t at = 0; at < hostName.size();) {
    const unsigned char lead = static_cast<unsigned char>(hostName[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string_view character = hostName.substr(at, length);
    const bool showable =
        utf8ToCp437(character, one) && one.size() == 1 && nameByte(static_cast<unsigned char>(one[0]));
    if (showable) {
      shown += one;
      at += character.size();
      continue;
    }
    // Not a character code page 437 shows: its first byte, and the next
    // starts afresh (a cut sequence gives each of its bytes).
    shown += '<';
    shown += digits[lead >> 4];
    shown += digits[lead & 15];
    shown += '>';
    ++at;
  }
  return shown;
}

}  // namespace platform
