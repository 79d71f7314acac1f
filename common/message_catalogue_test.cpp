// Which catalogue lines each program keeps, at which width, its answer
// letters, and the Italian test of the compiled-in texts.
#include "common/message_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/test_pc.h"

namespace common {
namespace {

// The catalogue, the settings and the stop flag are globals that outlive a test, so use() must run
// before each load, then writeCatalogue(), then loadMessageCatalogue(). A table-driven test
// repeats all three for every row.
class MessageCatalogueTest : public ::testing::Test {
 protected:
  // programDir is set last because resetProgramState empties it. The screen is reset as well, so
  // that a report left by an earlier row cannot be taken for one from this row.
  void use(Program program) {
    platform::resetConsoleForTests();
    platform::resetIoStatus();
    resetProgramState(program);
    programDir = "C:\\VELTRANE";
  }

  /// UNINSTAL.INI naming the language, and its catalogue: line N reads "text N"
  /// unless given (the letter lines their letters), `count` lines in all.
  void writeCatalogue(const char* language, int count, const std::map<int, std::string>& lines = {}) {
    // The loader takes the language from this section and builds the .MES path from it, so both
    // files must carry the same name.
    pc.write("C:\\VELTRANE\\UNINSTAL.INI", std::string("[Lingua]\r\n") + language + "\r\n");
    std::string text;
    for (int n = 1; n <= count; ++n) {
      // A given line whose number lies beyond `count` is never written.
      auto given = lines.find(n);
      // The letter lines default to upper case because the tracker refuses a-z there: "text 8"
      // would begin with "tex" and set stopRequested in tests that are not about letters.
      const std::string standard = n == 8 || n == 44 ? "ANS" : n == 11 || n == 37 ? "SN" : "text " + std::to_string(n);
      text += (given != lines.end() ? given->second : standard) + "\r\n";
    }
    pc.write(std::string("C:\\VELTRANE\\") + language + ".MES", text);
  }

  // Each test gets its own, but the rows of one table share it, and each row overwrites the two
  // files of the row before.
  platform::TestPc pc;
};

// Must stay equal to the ordinary line that writeCatalogue makes up.
std::string textOf(int n) { return "text " + std::to_string(n); }

TEST_F(MessageCatalogueTest, EachProgramKeepsItsLines) {
  struct Case {
    Program program;
    int line;
    bool kept;
  };
  // Most rows sit at the edge of a kept range: the tracker's 12 to 35 is met by 35 (kept) and 36
  // (not kept). Letter lines such as 8 count as not kept, since their text is never stored.
  const Case cases[] = {
      {Program::tracker, 1, true},       {Program::tracker, 7, true},
      {Program::tracker, 8, false},      {Program::tracker, 10, true},
      {Program::tracker, 11, false},     {Program::tracker, 35, true},
      {Program::tracker, 36, false},     {Program::tracker, 49, false},
      {Program::tracker, 50, true},      {Program::tracker, 85, true},
      {Program::tracker, 86, false},     {Program::remover, 36, true},
      {Program::remover, 37, false},     {Program::remover, 38, true},
      {Program::remover, 43, true},      {Program::remover, 44, false},
      {Program::remover, 58, true},      {Program::remover, 59, false},
      {Program::remover, 66, false},     {Program::remover, 67, true},
      {Program::remover, 89, true},      {Program::consolidator, 34, false},
      {Program::consolidator, 35, true}, {Program::consolidator, 36, true},
      {Program::consolidator, 37, false}, {Program::consolidator, 52, false},
      {Program::consolidator, 53, true}, {Program::consolidator, 57, false},
      {Program::consolidator, 58, true}, {Program::consolidator, 66, true},
      {Program::consolidator, 67, false}, {Program::consolidator, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    use(c.program);
    // With 95 lines the file outlasts the 89 of the catalogue, so an empty result means that the
    // program skipped the line, not that the file ended.
    writeCatalogue("italian", 95);
    loadMessageCatalogue();
    EXPECT_EQ(catalogueText(c.line), c.kept ? textOf(c.line) : "");
  }
  // Numbers outside 1 to 89 must give the empty text instead of reaching past the array.
  EXPECT_EQ(catalogueText(0), "");
  EXPECT_EQ(catalogueText(90), "");
}

TEST_F(MessageCatalogueTest, ShortCatalogueLeavesTheRestEmpty) {
  // Short of the remover's letter line 44 (below).
  for (Program program : {Program::tracker, Program::consolidator}) {
    use(program);
    // Forty lines still include 8 and 11, the only letter lines the tracker keeps; the
    // consolidator keeps none. So neither program has cause to stop.
    writeCatalogue("english", 40);
    loadMessageCatalogue();
    EXPECT_FALSE(stopRequested);
    EXPECT_EQ(catalogueText(35), textOf(35));
    // Some of these lines are kept, such as 50 to 85 in the tracker: they are read past the end of
    // the file and stored empty.
    for (int line = 41; line <= catalogueLines; ++line) EXPECT_EQ(catalogueText(line), "") << line;
  }
}

TEST_F(MessageCatalogueTest, TextWidthPerProgram) {
  const std::string wide(120, 'w');
  struct Case {
    Program program;
    std::size_t width;
  };
  for (Case c : {Case{Program::tracker, 120}, Case{Program::remover, 80},
                 Case{Program::consolidator, 120}}) {
    use(c.program);
    writeCatalogue("italian", 89, {{35, wide}, {58, std::string(300, 'v')}});
    loadMessageCatalogue();
    EXPECT_EQ(catalogueText(35), wide.substr(0, c.width));
    EXPECT_EQ(catalogueText(58).length(), c.program == Program::remover ? 80u : 255u);
  }
}

TEST_F(MessageCatalogueTest, AnswerLettersPerProgram) {
  const std::map<int, std::string> letters = {
      {8, "ANS accept, new, stop"}, {11, "SN si no"}, {37, "TC keep, delete"}, {44, "ARD ancora"}};
  struct Case {
    Program program;
    int line;
    const char* expected;  // letters 1 to 3; "" when the line is not kept as letters
  };
  const Case cases[] = {
      {Program::tracker, 8, "ANS"},     {Program::tracker, 11, "SN"},
      {Program::tracker, 37, ""},       {Program::tracker, 44, ""},
      {Program::remover, 8, "ANS"},     {Program::remover, 11, "SN"},
      {Program::remover, 37, "TC"},     {Program::remover, 44, "ARD"},
      {Program::consolidator, 11, ""},  {Program::consolidator, 44, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    use(c.program);
    writeCatalogue("italian", 89, letters);
    loadMessageCatalogue();
    for (int k = 1; k <= 3; ++k) {
      std::string_view expected = c.expected;
      char letter = k <= static_cast<int>(expected.size()) ? expected[k - 1] : '\0';
      EXPECT_EQ(answerLetter(c.line, k), letter) << k;
    }
    EXPECT_EQ(catalogueText(c.line), "");  // a letter line is no text
  }
}

TEST_F(MessageCatalogueTest, ALetterLineWithoutItsLettersIsReported) {
  struct Case {
    Program program;
    int count;  ///< lines in the catalogue
    int line;
    const char* text;  ///< that line; nullptr: beyond the end
    bool reported;
  };
  const Case cases[] = {
      {Program::tracker, 89, 8, "", true},
      {Program::tracker, 89, 8, "ans", true},   // the tracker folds only the key
      {Program::tracker, 89, 8, "AnS", true},
      {Program::tracker, 89, 8, "AN", true},
      {Program::tracker, 89, 11, "S", true},
      {Program::tracker, 89, 8, "A1S", false},
      {Program::tracker, 89, 37, "", false},     // not a line it keeps
      {Program::remover, 89, 8, "ans", false},   // it folds both sides
      {Program::remover, 89, 37, "T", true},
      {Program::remover, 40, 44, nullptr, true},
      {Program::consolidator, 89, 8, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " " + (c.text ? c.text : "(none)"));
    use(c.program);
    std::map<int, std::string> lines;
    // With nullptr no entry is made, for an empty entry would stand for a line that is present but
    // blank.
    if (c.text) lines[c.line] = c.text;
    writeCatalogue("english", c.count, lines);
    loadMessageCatalogue();
    EXPECT_EQ(stopRequested, c.reported);
    const std::string named = "C:\\VELTRANE\\english.MES, line " + std::to_string(c.line) + ":";
    bool shown = false;
    // The whole screen is searched, so the test does not depend on the row where the report lands,
    // and a row without a fault also proves that none was shown.
    for (int row = 1; row <= 25; ++row)
      shown |= platform::screenRowText(row).find("Error in file " + named) != std::string::npos;
    EXPECT_EQ(shown, c.reported);
  }
}

TEST_F(MessageCatalogueTest, IsItalianPerProgram) {
  struct Case {
    Program program;
    const char* language;
    bool italian;
  };
  const Case cases[] = {
      {Program::tracker, "italian", true},       {Program::tracker, "Italian", false},
      {Program::tracker, "english", false},      {Program::tracker, "italian ", false},
      {Program::remover, "italian", true},       {Program::remover, "ITALIAN", true},
      {Program::remover, "italiano", false},     {Program::remover, "", false},
      {Program::consolidator, "italian", true},  {Program::consolidator, "ITALIAN", false},
  };
  for (const Case& c : cases) {
    // isItalian looks only at thisProgram and its argument, so no files are needed here.
    resetProgramState(c.program);
    EXPECT_EQ(isItalian(c.language), c.italian) << c.language;
  }
}

TEST_F(MessageCatalogueTest, LanguageNameFindsItsFileWhateverTheCase) {
  use(Program::tracker);
  writeCatalogue("italian", 89);
  // Replaces only the INI file: the catalogue on disk stays italian.MES while the loader now asks
  // for ITALIAN.MES.
  pc.write("C:\\VELTRANE\\UNINSTAL.INI", "[Lingua]\r\nITALIAN\r\n");
  loadMessageCatalogue();
  EXPECT_EQ(config.language, "ITALIAN");
  EXPECT_EQ(catalogueText(12), textOf(12));
}

// With no exit handler installed, the fatal error's number is the exit code
// (2: file not found).
TEST_F(MessageCatalogueTest, MissingCatalogueIsFatal) {
  use(Program::tracker);
  pc.write("C:\\VELTRANE\\UNINSTAL.INI", "[Lingua]\r\nklingon\r\n");
  // The load runs in a child process, so its exit does not end the test, and config.language is
  // still empty here for the second load.
  EXPECT_EXIT(loadMessageCatalogue(), ::testing::ExitedWithCode(2), "");
  // Without [Lingua] the language stays empty and ".MES" cannot be opened.
  pc.write("C:\\VELTRANE\\UNINSTAL.INI", "[SaveDir]\r\nC:\\SALVA\r\n");
  EXPECT_EXIT(loadMessageCatalogue(), ::testing::ExitedWithCode(2), "");
}

}  // namespace
}  // namespace common
