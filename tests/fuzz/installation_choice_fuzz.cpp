// The register as the remover reads it: the choice screen lists every line of
// NOMEINST.DAT; a line chosen with the arrows and Enter is the very line
// read, and resolves to its number, its name and the suffix of its third
// savings number when it is a recorded installation (a number 1, 4, 7, ...
// up to 997, a blank, a name), while any other line is refused; the rewrite
// then drops that one line and keeps every other byte of the register, or
// erases a register left without a line that records anything.
//
// Input: a byte choosing the line, then the register.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "platform/console/console.h"
#include "remover/installation_choice.h"
#include "remover/register_rewrite.h"
#include "remover/state.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::string registerFile = std::string(fuzz::saveDir) + "\\NOMEINST.DAT";

/// The number of a line the remover can choose, or -1: digits, then a blank.
long recordedNumber(const std::string& line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos || blank == 0) return -1;
  long value = 0;
  for (std::size_t i = 0; i < blank; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    value = std::min(value * 10 + (line[i] - '0'), 100000L);
  }
  return value <= common::lastFirstNumber && value % 3 == 1 ? value : -1;
}

std::string threeDigits(long n) {
  std::string digits = std::to_string(n);
  while (digits.size() < 3) digits = "0" + digits;
  return digits;
}

/// The register after the rewrite: every line whole but the chosen one, then
/// what followed the first Ctrl-Z; none at all when no kept line records anything.
std::string rewritten(const std::string& file, const std::string& chosen, int occurrence, bool& erased) {
  const std::vector<std::string> whole = fuzz::textLines(file, std::numeric_limits<std::size_t>::max());
  std::string bytes;
  bool recordsAny = false;
  int seen = 0;
  for (const std::string& line : whole) {
    if (line.substr(0, 255) == chosen && ++seen == occurrence) continue;
    recordsAny = recordsAny || !line.empty();
    bytes += line + "\r\n";
  }
  erased = !recordsAny;
  const std::size_t ctrlZ = file.find('\x1A');
  return ctrlZ == std::string::npos ? bytes : bytes + file.substr(ctrlZ);
}

}  // namespace

void fuzz::preparePc() {
  fuzz::pc->write(std::string(fuzz::programDir) + "\\UNINSTAL.INI",
                  "[Lingua]\r\nenglish\r\n[SaveDir]\r\nC:\\SAVE\r\n"
                  "[NomiFile]\r\nIni files: 0\r\nWatched dirs:   0\r\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  remover::resetRemoverState();
  fuzz::startInput(common::Program::remover);
  common::loadMessageCatalogue();
  remover::loadAnswerLetters();
  common::config.saveDir = fuzz::saveDir;
  remover::bannerRows = 5;
  remover::listRows = static_cast<int16_t>(platform::screenRows() - remover::bannerRows - 1);
  fuzz::pc->write(registerFile, file);

  remover::loadRegisterNames();
  std::vector<std::string> lines = fuzz::textLines(file, 255);
  if (lines.empty()) lines.emplace_back();  // an empty register reads as one empty line
  fuzz::expect(remover::registerCount == static_cast<int16_t>(lines.size() + 1), "the register's lines counted");
  bool anyLine = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    fuzz::expect(remover::registerLines[i + 1] == lines[i], "line " + std::to_string(i + 1) + " read as " +
                                                                 fuzz::quoted(remover::registerLines[i + 1].view()));
    anyLine = anyLine || !lines[i].empty();
  }
  fuzz::expect(common::stopRequested == !anyLine, "a register without a line stops the run, and only that");
  if (!anyLine) return 0;

  const std::size_t k = 1 + data[0] % lines.size();
  std::string keys;
  for (std::size_t i = 1; i < k; ++i) keys += "<Down>";
  platform::feedKeysForTests(keys + "<Enter><Esc>");
  remover::chooseInstallation();
  const std::string& line = lines[k - 1];
  const long number = recordedNumber(line);
  if (number < 0) {
    fuzz::expect(common::stopRequested, "line " + std::to_string(k) + " " + fuzz::quoted(line) + " was chosen");
    return 0;
  }
  int occurrence = 0;
  for (std::size_t i = 0; i < k; ++i) occurrence += lines[i] == line;
  fuzz::expect(!common::stopRequested && remover::chosenLine == line && remover::chosenOccurrence == occurrence,
               "line " + std::to_string(k) + " " + fuzz::quoted(line) + " chosen as " +
                   fuzz::quoted(remover::chosenLine.view()));

  remover::resolveInstallation();
  fuzz::expect(!common::stopRequested, "line " + fuzz::quoted(line) + " not found again");
  fuzz::expect(remover::installNumber == number && remover::addedListsSuffix() == threeDigits(number + 2) &&
                   remover::chosenName == line.substr(line.find(' ') + 1),
               "line " + fuzz::quoted(line) + " resolved as " + std::to_string(remover::installNumber) + " " +
                   fuzz::quoted(remover::chosenName.view()) + " (" + remover::addedListsSuffix().str() + ")");

  bool erased = false;
  const std::string expected = rewritten(file, line, occurrence, erased);
  remover::rewriteRegister();
  fuzz::expect(platform::ioStatus() == 0, "the rewrite failed");
  if (erased)
    fuzz::expect(!fuzz::pc->exists(registerFile), "a register left without lines is erased");
  else
    fuzz::expect(fuzz::pc->read(registerFile) == expected,
                 "the rewrite without " + fuzz::quoted(line) + " gave " + fuzz::quoted(fuzz::pc->read(registerFile)) +
                     " instead of " + fuzz::quoted(expected));
  return 0;
}
