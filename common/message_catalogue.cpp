// The message catalogue of the language named in UNINSTAL.INI: the lines each
// program keeps, its text width, and the answer letters of the letter lines.
#include "common/message_catalogue.h"

#include <algorithm>
#include <span>

#include "common/colours.h"
#include "common/config_file.h"
#include "common/program_state.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/text_file.h"

namespace common {

namespace {

struct LineRange {
  int first;
  int last;
};

/// What one program reads from the catalogue.
struct CatalogueForm {
  int lastLine;                          ///< lines after it are never read
  int width;                             ///< a longer text line is cut there
  std::span<const LineRange> textLines;  ///< the text lines it keeps
  std::span<const int> letterLines;      ///< the letter lines it keeps
};

constexpr LineRange trackerTexts[] = {{1, 7}, {9, 10}, {12, 35}, {50, 85}};
constexpr int trackerLetters[] = {8, 11};
constexpr LineRange removerTexts[] = {{1, 7}, {9, 10}, {12, 36}, {38, 43}, {45, 58}, {67, 89}};
constexpr int removerLetters[] = {8, 11, 37, 44};
constexpr LineRange consolidatorTexts[] = {{35, 36}, {53, 53}, {58, 66}};

CatalogueForm formOf(Program program) {
  switch (program) {
    case Program::tracker: return {85, 255, trackerTexts, trackerLetters};
    case Program::remover: return {89, 80, removerTexts, removerLetters};
    case Program::consolidator: return {66, 255, consolidatorTexts, {}};
  }
  return {85, 255, trackerTexts, trackerLetters};
}

bool keptText(const CatalogueForm& form, int line) {
  return std::any_of(form.textLines.begin(), form.textLines.end(),
                     [line](LineRange r) { return line >= r.first && line <= r.last; });
}

bool letterLine(const CatalogueForm& form, int line) {
  return std::find(form.letterLines.begin(), form.letterLines.end(), line) !=
         form.letterLines.end();
}

// No line holds more than three answer letters.
constexpr int maxLetters = 3;

/// How many answer letters a letter line holds: yes/no (11) and keep/delete
/// (37) two, the others three. The rest of such a line is free text.
int lettersOf(int line) { return line == 11 || line == 37 ? 2 : maxLetters; }

struct Letters {
  char letter[maxLetters] = {};
};

Text255 texts[catalogueLines + 1];    // by line number; [0] unused
Letters letters[catalogueLines + 1];  // only letter lines are filled

/// Whether a letter line holds all its answer letters in a form that a key
/// can meet: the remover folds both sides to upper case, the tracker only the
/// key, so there a lower-case letter could never be answered.
bool lettersUsable(Program program, const Text255& text, int line) {
  if (text.length() < static_cast<std::size_t>(lettersOf(line))) return false;
  for (int k = 1; k <= lettersOf(line); ++k) {
    const char letter = text.atPosition(static_cast<std::size_t>(k));
    if (program == Program::tracker && letter >= 'a' && letter <= 'z') return false;
  }
  return true;
}

/// A letter line without its letters would leave its question without an
/// answer (only Ctrl-Break leaves it): the file and the line are named in
/// both languages, in red, and the run stops.
void reportLetterLine(Program program, const Text255& path, int line) {
  const Text255 number = conkit::decimalText(line);
  const Text255 count = conkit::decimalText(lettersOf(line));
  const bool upper = program == Program::tracker;
  platform::setForeground(colourRed);
  platform::writeLine("Errore nel file " + path + ", riga " + number + ":");
  platform::writeLine("deve cominciare con " + count + " lettere di risposta" +
                      (upper ? " maiuscole." : "."));
  platform::writeLine("Error in file " + path + ", line " + number + ":");
  platform::writeLine("it must begin with " + count + (upper ? " upper-case" : "") +
                      " answer letters.");
  platform::setForeground(colourWhite);
  stopRequested = true;
}

}  // namespace

void clearCatalogue() {
  for (Text255& text : texts) text = "";
  for (Letters& l : letters) l = Letters{};
}

void loadMessageCatalogue() {
  // A missing [Lingua] has been reported; the empty language then names ".MES",
  // whose open fails as a fatal error, so the flag needs no test here.
  readSection(sectionLanguage);
  const CatalogueForm form = formOf(thisProgram);
  clearCatalogue();
  const Text255 path = languageFilePath(".MES");
  platform::TextFile file;
  platform::openTextRead(file, path);
  int unusable = 0;  // the first letter line without its letters
  for (int line = 1; line <= form.lastLine; ++line) {
    // Past the end of the file a read gives an empty line and no error.
    const Text255 text = platform::readLine(file);
    if (keptText(form, line)) {
      texts[line] = conkit::leftPart(text, static_cast<int16_t>(form.width));
    } else if (letterLine(form, line)) {
      for (int k = 0; k < lettersOf(line); ++k)
        letters[line].letter[k] = text.atPosition(static_cast<std::size_t>(k) + 1);
      if (unusable == 0 && !lettersUsable(thisProgram, text, line)) unusable = line;
    }
  }
  platform::closeText(file);
  if (unusable != 0) reportLetterLine(thisProgram, path, unusable);
}

const Text255& catalogueText(int line) {
  static const Text255 none;
  if (line < 1 || line > catalogueLines) return none;
  return texts[line];
}

char answerLetter(int line, int k) {
  if (line < 1 || line > catalogueLines || k < 1 || k > lettersOf(line)) return '\0';
  return letters[line].letter[k - 1];
}

Text255 languageFilePath(const char* extension) {
  return programDir + "\\" + config.language + extension;
}

bool isItalian(const Text255& language) {
  const Text255 italian = "italian";
  if (thisProgram == Program::remover) return conkit::sameTextNoCase(language, italian);
  return language == italian;
}

}  // namespace common
