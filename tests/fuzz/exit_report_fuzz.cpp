// The error-text file as the remover and the tracker read it to explain an
// error: the text of error n is line n of the file (empty past its end),
// shown after the label of catalogue line 70; the tracker adds the code and
// the error's place.
//
// Input: a byte choosing the program, two bytes of the error number (low
// byte first), then the error file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/exit_report.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/console/screen_memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using common::Program;

/// The characters of the screen from its first cell on, row after row.
std::string screenText(std::size_t length) {
  std::string text;
  const uint8_t* cells = platform::videoMemory();
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(cells[i * 2]);
  return text;
}

/// True when the console shows every byte of the text as a glyph where it
/// stands (no backspace, bell or line end moving the cursor).
bool plainText(const std::string& text) {
  for (char c : text)
    if (c == 7 || c == 8 || c == 10 || c == 13) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const Program program = (data[0] & 1) != 0 ? Program::tracker : Program::remover;
  const uint16_t n = static_cast<uint16_t>(data[1] | (data[2] << 8));
  const std::string file(reinterpret_cast<const char*>(data) + 3, size - 3);
  common::resetProgramState(program);
  fuzz::startInput(program);
  common::loadMessageCatalogue();
  fuzz::pc->write(std::string(fuzz::programDir) + "\\english.err", file);

  if (program == Program::tracker)
    common::reportError(n);
  else
    common::showErrorText(n);

  // Error 0 has no line of its own: the reader takes the first.
  const std::string line = fuzz::lineOf(fuzz::textLines(file, 255), n == 0 ? 1 : n);
  if (!plainText(line) || !plainText(common::catalogueText(70).str())) return 0;
  const std::string shown = common::catalogueText(70).str() + " " + line;
  fuzz::expect(screenText(shown.size()) == shown,
               "error " + std::to_string(n) + " shows " + fuzz::quoted(screenText(shown.size())) +
                   " instead of " + fuzz::quoted(shown));
  if (program == Program::tracker) {
    const std::size_t nextRow = (shown.size() / 80 + 1) * 80;
    const std::string code = "Code: " + std::to_string(n) + "; Address: 0000:0000";
    fuzz::expect(screenText(nextRow + code.size()).substr(nextRow) == code,
                 "the code and place after error " + std::to_string(n));
  }
  return 0;
}
