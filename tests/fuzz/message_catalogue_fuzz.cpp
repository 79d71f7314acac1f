// The message catalogue as each program loads it: every line it keeps is the
// file's line of that number (cut to 80 characters in the remover), every
// other line reads empty, the answer letters are the first characters of
// their lines, and a letter line the program keeps without its letters stops
// the run.
//
// Input: the catalogue file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using common::Program;

struct Form {
  Program program;
  std::size_t width;
  std::vector<std::pair<int, int>> texts;  // ranges of kept text lines
  std::vector<int> letters;                // kept letter lines
};

const Form forms[] = {
    {Program::tracker, 255, {{1, 7}, {9, 10}, {12, 35}, {50, 85}}, {8, 11}},
    {Program::remover, 80, {{1, 7}, {9, 10}, {12, 36}, {38, 43}, {45, 58}, {67, 89}}, {8, 11, 37, 44}},
    {Program::consolidator, 255, {{35, 36}, {53, 53}, {58, 66}}, {}},
};

int lettersOf(int line) { return line == 11 || line == 37 ? 2 : 3; }

bool keptText(const Form& form, int line) {
  for (auto [first, last] : form.texts)
    if (line >= first && line <= last) return true;
  return false;
}

bool keptLetters(const Form& form, int line) {
  for (int kept : form.letters)
    if (kept == line) return true;
  return false;
}

}  // namespace

void fuzz::preparePc() {
  fuzz::pc->write(std::string(fuzz::programDir) + "\\UNINSTAL.INI", "[Lingua]\r\nfuzzed\r\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  fuzz::pc->write(std::string(fuzz::programDir) + "\\fuzzed.MES", file);
  const std::vector<std::string> lines = fuzz::textLines(file, 255);
  for (const Form& form : forms) {
    common::resetProgramState(form.program);
    fuzz::startInput(form.program);
    common::loadMessageCatalogue();
    const std::string what = "program " + std::to_string(static_cast<int>(form.program)) + ", line ";
    bool unusable = false;
    for (int line = 1; line <= common::catalogueLines; ++line) {
      const std::string text = fuzz::lineOf(lines, static_cast<std::size_t>(line));
      const std::string expected = keptText(form, line) ? text.substr(0, form.width) : std::string();
      fuzz::expect(common::catalogueText(line) == expected,
                   what + std::to_string(line) + " reads " +
                       fuzz::quoted(common::catalogueText(line).view()) + ", not " + fuzz::quoted(expected));
      for (int k = 1; k <= 3; ++k) {
        const bool letter = keptLetters(form, line) && k <= lettersOf(line);
        const char expectedLetter = letter && text.size() >= static_cast<std::size_t>(k) ? text[k - 1] : '\0';
        fuzz::expect(common::answerLetter(line, k) == expectedLetter,
                     what + std::to_string(line) + ", letter " + std::to_string(k));
        // The tracker compares the key in upper case with the letter as it stands.
        if (letter && (text.size() < static_cast<std::size_t>(k) ||
                       (form.program == Program::tracker && text[k - 1] >= 'a' && text[k - 1] <= 'z')))
          unusable = true;
      }
    }
    fuzz::expect(common::stopRequested == unusable,
                 what + "s: a letter line without its letters stops the run, and only then");
  }
  return 0;
}
