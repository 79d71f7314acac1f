// The register as the tracker reads and extends it. The numbers of the next
// installation come from the last line alone: its number (the characters up
// to the first blank after the first position, a blank there passed over)
// followed by the next of the tracker's own numbers 1, 4, 7, ...; a register
// without lines, a last line without a number and a blank, or a number past
// the last savings numbers stops the run. The new line is then read back as
// written: the register holds every line it held, whole, with the new one
// among them once, before any Ctrl-Z and what follows it, and the next
// installation's number is above the new one's.
//
// Input: a byte choosing the run, a byte giving the name's length, the name,
// then the register.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "conkit/text_format.h"
#include "tests/fuzz/fuzz_support.h"
#include "tracker/install_register.h"
#include "tracker/state.h"

namespace {

const std::string registerFile = std::string(fuzz::saveDir) + "\\NOMEINST.DAT";

/// The number at the start of a register line, or -1.
long numberOf(const std::string& line) {
  const std::size_t blank = line.find(' ', 1);
  if (blank == std::string::npos) return -1;
  const std::string digits = line.substr(line[0] == ' ' ? 1 : 0, line[0] == ' ' ? blank - 1 : blank);
  if (digits.empty()) return -1;
  long number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = std::min(number * 10 + (c - '0'), 100000L);
  }
  return number;
}

/// The first number of the installation after one whose register line
/// begins with `last`: the next of 1, 4, 7, ... above it; 0 past 997.
long firstAfter(long last) {
  long first = 1;
  while (first <= last) first += 3;
  return first + 2 > 999 ? 0 : first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool secondRun = (data[0] & 1) != 0;
  const std::size_t nameLength = std::min<std::size_t>(data[1], size - 2);
  const std::string name = fuzz::oneLine({reinterpret_cast<const char*>(data) + 2, nameLength});
  const std::string old(reinterpret_cast<const char*>(data) + 2 + nameLength, size - 2 - nameLength);

  tracker::resetTrackerState();
  fuzz::startInput(common::Program::tracker);
  common::loadMessageCatalogue();
  common::config.saveDir = fuzz::saveDir;
  common::config.nameAsked = secondRun;
  fuzz::pc->write(registerFile, old);

  tracker::readInstallRegister();
  const std::vector<std::string> lines = fuzz::textLines(old, 255);
  const long last = lines.empty() ? -1 : numberOf(lines.back());
  const long first = last < 0 ? 0 : firstAfter(last);
  if (first == 0) {
    fuzz::expect(common::stopRequested, "a register whose last line gives no number did not stop the run");
    return 0;
  }
  fuzz::expect(!common::stopRequested && tracker::currentNumber == (secondRun ? first + 1 : first),
               "the last line " + fuzz::quoted(lines.back()) + " gave " + std::to_string(tracker::currentNumber));

  // The second run records the installation under its first number.
  tracker::numberText = conkit::decimalText(static_cast<int16_t>(first));
  tracker::pendingName = name;
  const std::string newLine = conkit::Text255(tracker::numberText + " " + tracker::pendingName).str();
  tracker::appendInstallRegister();

  const std::string now = fuzz::pc->read(registerFile);
  const std::size_t oldEnd = std::min(old.find('\x1A'), old.size());
  const std::size_t nowEnd = std::min(now.find('\x1A'), now.size());
  fuzz::expect(now.substr(nowEnd) == old.substr(oldEnd), "what follows the Ctrl-Z changed");
  const std::size_t whole = std::numeric_limits<std::size_t>::max();
  const std::vector<std::string> before = fuzz::textLines(old, whole);
  const std::vector<std::string> after = fuzz::textLines(now, whole);
  bool asWritten = after.size() == before.size() + 1;
  std::size_t at = 0;
  while (asWritten && at < before.size() && after[at] == before[at]) ++at;
  asWritten = asWritten && after[at] == newLine;
  for (std::size_t i = at; asWritten && i < before.size(); ++i) asWritten = after[i + 1] == before[i];
  fuzz::expect(asWritten, "the line " + fuzz::quoted(newLine) + " added to " + fuzz::quoted(old) + " gave " +
                              fuzz::quoted(now));

  common::config.nameAsked = false;
  tracker::readInstallRegister();
  fuzz::expect(common::stopRequested || tracker::currentNumber > first,
               "the next installation's number " + std::to_string(tracker::currentNumber) + " is not above " +
                   std::to_string(first));
  return 0;
}
