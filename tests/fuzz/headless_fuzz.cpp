// The key notation of the headless console. Whatever the input holds, every
// key read ends and takes input with it; a key name written whole after any
// input is read as that key (a stray "<" never swallows what follows it); and
// keys written in any of the notation's forms (a plain byte, <#N>, <0:N>,
// <lt>, <Break>, in any letter case, with line ends between) are read back as
// those keys.
//
// Input: a byte choosing the check, then the notation, or pairs of bytes
// (form, value) that give the keys to write.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/backend.h"
#include "platform/console/keyboard.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using platform::KeyPress;

bool sameKey(const KeyPress& a, const KeyPress& b) {
  return a.kind == b.kind && (a.kind != KeyPress::key || (a.character == b.character && a.scanCode == b.scanCode));
}

std::string shown(const KeyPress& press) {
  if (press.kind == KeyPress::breakKey) return "Break";
  if (press.kind == KeyPress::inputEnd) return "the end";
  return std::to_string(press.character) + ":" + std::to_string(press.scanCode);
}

/// Every key the notation gives, up to the end of the input. The reports of
/// unknown names on standard error are not wanted here.
std::vector<KeyPress> keysOf(const std::string& notation) {
  platform::resetConsoleForTests();
  platform::appendTestFeed(notation);
  const int errors = ::dup(2);
  const int nowhere = ::open("/dev/null", O_WRONLY);
  ::dup2(nowhere, 2);
  std::vector<KeyPress> keys;
  for (;;) {
    const KeyPress press = platform::headlessBackend().waitKey(false);
    if (press.kind == KeyPress::inputEnd) break;
    keys.push_back(press);
    // Each key takes at least one byte of the notation.
    if (keys.size() > notation.size()) break;
  }
  ::dup2(errors, 2);
  ::close(errors);
  ::close(nowhere);
  fuzz::expect(keys.size() <= notation.size(), "more keys than bytes in " + fuzz::quoted(notation));
  return keys;
}

/// A key name in the letter case the bits say.
std::string inCase(const std::string& name, uint8_t bits) {
  std::string written = name;
  for (std::size_t i = 0; i < written.size(); ++i)
    if ((bits >> (i % 8)) & 1) written[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(written[i])));
  return written;
}

/// A number as the notation may write it, with or without leading zeros.
std::string number(uint8_t value, bool padded) {
  std::string digits = std::to_string(value);
  while (padded && digits.size() < 3) digits = "0" + digits;
  return digits;
}

void checkResynchronises(const std::string& junk) {
  const std::vector<KeyPress> keys = keysOf(junk + "<#65>");
  const KeyPress a{KeyPress::key, 'A', platform::scanCodeOf('A')};
  fuzz::expect(!keys.empty() && sameKey(keys.back(), a),
               "the key after " + fuzz::quoted(junk) + " is " + (keys.empty() ? "none" : shown(keys.back())));
}

void checkRoundTrip(const uint8_t* data, std::size_t size) {
  std::string notation;
  std::vector<KeyPress> expected;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t form = data[i];
    const uint8_t value = data[i + 1];
    switch (form % 6) {
      case 0:
        if (value == '<' || value == '\r' || value == '\n') break;
        notation += static_cast<char>(value);
        expected.push_back({KeyPress::key, value, platform::scanCodeOf(value)});
        break;
      case 1:
        notation += "<#" + number(value, form & 8) + ">";
        expected.push_back({KeyPress::key, value, platform::scanCodeOf(value)});
        break;
      case 2:
        notation += "<0:" + number(value, form & 8) + ">";
        expected.push_back({KeyPress::key, 0, value});
        break;
      case 3:
        notation += "<" + inCase("lt", value) + ">";
        expected.push_back({KeyPress::key, '<', platform::scanCodeOf('<')});
        break;
      case 4:
        notation += "<" + inCase("break", value) + ">";
        expected.push_back({KeyPress::breakKey, 0, 0});
        break;
      case 5:
        notation += (value & 1) != 0 ? "\r\n" : "\n";
        break;
    }
  }
  const std::vector<KeyPress> keys = keysOf(notation);
  fuzz::expect(keys.size() == expected.size(),
               fuzz::quoted(notation) + " gives " + std::to_string(keys.size()) + " keys, not " +
                   std::to_string(expected.size()));
  for (std::size_t k = 0; k < keys.size(); ++k)
    fuzz::expect(sameKey(keys[k], expected[k]), fuzz::quoted(notation) + ": key " + std::to_string(k + 1) +
                                                    " is " + shown(keys[k]) + ", not " + shown(expected[k]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if ((data[0] & 1) != 0) {
    checkRoundTrip(data + 1, size - 1);
  } else {
    const std::string notation(reinterpret_cast<const char*>(data) + 1, size - 1);
    keysOf(notation);
    checkResynchronises(notation);
  }
  return 0;
}
