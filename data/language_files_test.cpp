// Checks the installed data files against the rules the programs read them by:
// the message catalogues (line roles, answer letters, widths of the places where
// lines are shown), the help files (topics and their window), the error-text files
// (line n is error n) and the sample UNINSTAL.INI.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct TextFile {
  bool opened = false;
  bool crlfOnly = true;  // every line, the last one too, ends with CR LF
  std::vector<std::string> lines;
};

std::string dataPath(const std::string& name) {
  const char* root = std::getenv("VELTRANE_SOURCE_DIR");
  return std::string(root ? root : ".") + "/data/" + name;
}

TextFile readTextFile(const std::string& name) {
  TextFile file;
  std::ifstream in(dataPath(name), std::ios::binary);
  if (!in) return file;
  file.opened = true;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string::size_type start = 0;
  while (start < bytes.size()) {
    const auto lf = bytes.find('\n', start);
    if (lf == std::string::npos) {
      file.crlfOnly = false;
      file.lines.push_back(bytes.substr(start));
      break;
    }
    if (lf == start || bytes[lf - 1] != '\r') file.crlfOnly = false;
    const auto end = (lf > start && bytes[lf - 1] == '\r') ? lf - 1 : lf;
    file.lines.push_back(bytes.substr(start, end - start));
    start = lf + 1;
  }
  return file;
}

// Printable code page 437: everything but the C0 controls and DEL; a stray CR
// inside a line counts as a control too.
bool isCp437Text(const std::string& line) {
  return std::none_of(line.begin(), line.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string upperText(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), upper);
  return text;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// True when `letter` stands alone in `text` (no letter either side), compared
// without regard to case: "Y/N", "Y=remove" and "A = accept" name their letters.
bool namesLetter(const std::string& text, char letter) {
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    if (upper(text[i]) != upper(letter)) continue;
    const bool before = i > 0 && isAsciiLetter(text[i - 1]);
    const bool after = i + 1 < text.size() && isAsciiLetter(text[i + 1]);
    if (!before && !after) return true;
  }
  return false;
}

struct Language {
  const char* name;
};

const Language languages[] = {{"italian"}, {"english"}};

const std::string& catalogueLine(const TextFile& file, int n) {
  static const std::string none;
  return n >= 1 && n <= static_cast<int>(file.lines.size()) ? file.lines[n - 1] : none;
}

std::string letters(const TextFile& catalogue, int line, std::size_t count) {
  return catalogueLine(catalogue, line).substr(0, count);
}

TEST(LanguageFilesTest, AllFilesAreCp437TextWithCrLf) {
  const char* names[] = {"italian.MES", "english.MES", "italian.hel", "english.hel",
                         "italian.err", "english.err", "UNINSTAL.INI"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const TextFile file = readTextFile(name);
    ASSERT_TRUE(file.opened);
    EXPECT_TRUE(file.crlfOnly);
    for (std::size_t i = 0; i < file.lines.size(); ++i)
      EXPECT_TRUE(isCp437Text(file.lines[i])) << "line " << i + 1;
  }
}

TEST(LanguageFilesTest, CatalogueHasEightyNineLines) {
  for (const Language& language : languages) {
    SCOPED_TRACE(language.name);
    const TextFile catalogue = readTextFile(std::string(language.name) + ".MES");
    ASSERT_TRUE(catalogue.opened);
    EXPECT_EQ(catalogue.lines.size(), 89u);
    for (int n = 1; n <= 89; ++n)
      EXPECT_FALSE(catalogueLine(catalogue, n).empty()) << "line " << n;
  }
}

TEST(LanguageFilesTest, AnswerLettersAreDistinctLetters) {
  struct LetterLine {
    int line;
    std::size_t count;
    bool upperCaseOnly;  // the tracker compares its keys with these unchanged
  };
  const LetterLine letterLines[] = {
      {8, 3, true},    // accept, other savings directory, stop
      {11, 2, false},  // yes, no
      {37, 2, false},  // keep, delete
      {44, 3, false},  // again, quit, forget
  };
  for (const Language& language : languages) {
    const TextFile catalogue = readTextFile(std::string(language.name) + ".MES");
    for (const LetterLine& entry : letterLines) {
      SCOPED_TRACE(std::string(language.name) + " line " + std::to_string(entry.line));
      const std::string found = letters(catalogue, entry.line, entry.count);
      ASSERT_EQ(found.size(), entry.count);
      std::set<char> distinct;
      for (char c : found) {
        EXPECT_TRUE(isAsciiLetter(c)) << c;
        if (entry.upperCaseOnly) {
          EXPECT_TRUE(c >= 'A' && c <= 'Z') << c;
        }
        distinct.insert(upper(c));
      }
      EXPECT_EQ(distinct.size(), entry.count);
    }
  }
}

// The remover keeps a removal request only when the browse ends on the key that
// asked for it, and only the yes and no letters end the browse.
TEST(LanguageFilesTest, DeleteLetterIsYesOrNo) {
  for (const Language& language : languages) {
    SCOPED_TRACE(language.name);
    const TextFile catalogue = readTextFile(std::string(language.name) + ".MES");
    const std::string yesNo = upperText(letters(catalogue, 11, 2));
    const std::string keepDelete = upperText(letters(catalogue, 37, 2));
    ASSERT_EQ(keepDelete.size(), 2u);
    EXPECT_NE(yesNo.find(keepDelete[1]), std::string::npos);
  }
}

TEST(LanguageFilesTest, PromptsNameTheirAnswerLetters) {
  struct Prompt {
    std::vector<int> lines;  // read together, as the user sees them
    int letterLine;
    std::size_t count;
  };
  const Prompt prompts[] = {
      {{5, 6, 7}, 8, 3},  // no-register dialogue
      {{38}, 11, 2},      // browser keys: yes and no leave the list
      {{38}, 37, 2},      // browser keys: keep and delete
      {{45}, 44, 3},      // final prompt
      {{46}, 11, 2},      // removal question
      {{54}, 11, 2},      // forget question
      {{86, 87}, 11, 2},  // question before the saved copies are moved
  };
  for (const Language& language : languages) {
    const TextFile catalogue = readTextFile(std::string(language.name) + ".MES");
    for (const Prompt& prompt : prompts) {
      std::string text;
      for (int line : prompt.lines) text += catalogueLine(catalogue, line) + " ";
      SCOPED_TRACE(std::string(language.name) + " line " + std::to_string(prompt.lines[0]) + ": " +
                   text);
      for (char letter : letters(catalogue, prompt.letterLine, prompt.count))
        EXPECT_TRUE(namesLetter(text, letter)) << letter;
    }
  }
}

TEST(LanguageFilesTest, LinesFitWhereTheyAreShown) {
  // A line that ends its row must leave the row's last column free: a character
  // written there moves the cursor to the next row at once, and ending the line
  // then leaves an empty row. The tracker's and the remover's main windows have
  // 76 columns inside the frame, the remover's list window 49; the final prompt
  // starts at column 4 of the whole screen and must stop before the frame at
  // column 79. Some lines are followed on the same row by a value: `room`
  // keeps space for it.
  struct Width {
    std::vector<int> lines;
    std::size_t room;
    std::size_t columns;
  };
  const Width widths[] = {
      {{3, 5, 6, 7, 12, 13, 14, 15, 16, 17, 19, 20, 26, 27, 28, 30, 33, 34, 35, 36, 50,
        51, 52, 53, 54, 56, 57, 58, 59, 60, 61, 64, 65, 66, 68, 72, 80, 81, 82, 83, 84, 85},
       0, 76},
      {{38, 40, 41, 43, 46, 47, 48, 49, 50, 67, 71, 72, 79, 86, 87, 88},
       0, 49},
      {{39, 47}, 1, 49},               // followed by a blank
      {{45}, 0, 76},                   // columns 4 to 78
      {{9, 12}, 20, 76},               // a path or name typed after it
      {{19}, 2, 76},                   // followed by ": "
      {{58, 65, 66, 68}, 30, 76},      // a directory shown after it
      {{52}, 26, 76},                  // "    (" and the savings directory
      {{56, 20, 57, 31, 61}, 30, 76},  // label and a directory on one row
      {{13}, 4, 76},                   // a blank and the ordinal number
      {{70}, 42, 76},                  // a blank and the error text
  };
  for (const Language& language : languages) {
    const TextFile catalogue = readTextFile(std::string(language.name) + ".MES");
    for (const Width& width : widths) {
      for (int line : width.lines) {
        SCOPED_TRACE(std::string(language.name) + " line " + std::to_string(line));
        EXPECT_LT(catalogueLine(catalogue, line).size() + width.room, width.columns);
      }
    }
    // The remover keeps 80 characters of a line; the list title must fit its frame.
    for (int line = 1; line <= 89; ++line)
      EXPECT_LE(catalogueLine(catalogue, line).size(), 80u) << language.name << " line " << line;
    EXPECT_LE(catalogueLine(catalogue, 89).size(), 49u) << language.name;
  }
}

// Ctrl-Break is Ctrl-C on this PC: a text that asks for Ctrl-Break names the
// key that gives it, in every language file.
TEST(LanguageFilesTest, CtrlBreakIsNamedWithItsKey) {
  int named = 0;
  for (const Language& language : languages) {
    for (const char* extension : {".MES", ".hel", ".err"}) {
      const TextFile file = readTextFile(std::string(language.name) + extension);
      for (const std::string& line : file.lines) {
        if (line.find("Ctrl-Break") == std::string::npos) continue;
        ++named;
        EXPECT_NE(line.find("Ctrl-Break (Ctrl-C)"), std::string::npos)
            << language.name << extension << ": " << line;
      }
    }
  }
  EXPECT_GT(named, 0);
}

// A label that the program follows directly with a value carries its own
// trailing blank; one that the program follows with a blank of its own does not.
TEST(LanguageFilesTest, LabelsMeetTheirValues) {
  const int endInBlank[] = {9, 12, 18, 58, 61, 63, 65, 66, 68};
  const int endInText[] = {13, 19, 20, 26, 31, 39, 47, 56, 57, 62, 70};
  for (const Language& language : languages) {
    const TextFile catalogue = readTextFile(std::string(language.name) + ".MES");
    for (int line : endInBlank) {
      const std::string& text = catalogueLine(catalogue, line);
      EXPECT_TRUE(!text.empty() && text.back() == ' ') << language.name << " line " << line;
    }
    for (int line : endInText) {
      const std::string& text = catalogueLine(catalogue, line);
      EXPECT_TRUE(!text.empty() && text.back() != ' ') << language.name << " line " << line;
    }
    // Line 21 completes the listing row; line 14, the savings-clash warning, may
    // follow the same row's "..." when a list file is in the way.
    for (int line : {14, 21}) {
      const std::string& completion = catalogueLine(catalogue, line);
      EXPECT_TRUE(completion.size() > 1 && completion[0] == ' ' && completion[1] != ' ')
          << language.name << " line " << line;
    }
    // The listing row: line 20, a blank, a directory of 20 characters, "..."
    // and then line 21 or line 14.
    const std::size_t listingStart = catalogueLine(catalogue, 20).size() + 1 + 20 + 3;
    EXPECT_LT(listingStart + catalogueLine(catalogue, 14).size(), 76u) << language.name;
    EXPECT_LT(listingStart + catalogueLine(catalogue, 21).size(), 76u) << language.name;
  }
}

const char* trackerTopics[] = {"Command line", "Nessun salvataggio precedente",
                               "Primo avviamento", "Secondo avviamento"};
const char* removerTopics[] = {"Ripulo command line", "Inizio di Ripulo", "Scelta nome",
                               "Elenco files aggiunti", "Cancellazione files"};

TEST(LanguageFilesTest, HelpTopicsFitTheHelpWindow) {
  // The window interior is 54 x 15: the text starts on its second row, each line
  // at column 2; a line that reached the last column would push the cursor to
  // the next row and leave an empty one under it.
  const std::size_t maxLines = 14;
  const std::size_t maxWidth = 52;
  std::vector<std::string> topics(std::begin(trackerTopics), std::end(trackerTopics));
  topics.insert(topics.end(), std::begin(removerTopics), std::end(removerTopics));
  for (const Language& language : languages) {
    const TextFile help = readTextFile(std::string(language.name) + ".hel");
    ASSERT_TRUE(help.opened);
    for (const std::string& topic : topics) {
      SCOPED_TRACE(std::string(language.name) + ": " + topic);
      const auto start = std::find_if(help.lines.begin(), help.lines.end(),
                                      [&](const std::string& line) {
                                        return upperText(line) == upperText(topic);
                                      });
      ASSERT_NE(start, help.lines.end());
      // The viewer takes the first line that equals the name: no other line may.
      EXPECT_EQ(std::count_if(help.lines.begin(), help.lines.end(),
                              [&](const std::string& line) {
                                return upperText(line) == upperText(topic);
                              }),
                1);
      const auto end = std::find_if(start + 1, help.lines.end(), [](const std::string& line) {
        return !line.empty() && line[0] == '@';
      });
      ASSERT_NE(end, help.lines.end());
      // The tracker shows nothing when the end line is the file's last line.
      EXPECT_TRUE(end + 1 != help.lines.end()) << "the end line is the file's last line";
      EXPECT_LE(static_cast<std::size_t>(end - start - 1), maxLines);
      EXPECT_GT(end - start - 1, 0);
      for (auto line = start + 1; line != end; ++line) EXPECT_LE(line->size(), maxWidth) << *line;
    }
  }
}

TEST(LanguageFilesTest, ErrorFilesHoldEveryReportedError) {
  std::vector<int> numbers;
  for (int n = 1; n <= 89; ++n) numbers.push_back(n);  // DOS error codes
  for (int n = 100; n <= 106; ++n) numbers.push_back(n);
  for (int n = 150; n <= 162; ++n) numbers.push_back(n);
  for (int n = 200; n <= 215; ++n) numbers.push_back(n);
  numbers.push_back(254);  // copy status: the destination exists
  for (const Language& language : languages) {
    SCOPED_TRACE(language.name);
    const TextFile errors = readTextFile(std::string(language.name) + ".err");
    ASSERT_TRUE(errors.opened);
    EXPECT_GE(errors.lines.size(), 254u);
    for (int n : numbers) EXPECT_FALSE(catalogueLine(errors, n).empty()) << "error " << n;
    // The remover shows an error text after catalogue line 70 and a blank, also
    // in its 49-column list window while it moves files.
    const TextFile catalogue = readTextFile(std::string(language.name) + ".MES");
    const std::size_t label = catalogueLine(catalogue, 70).size() + 1;
    for (const std::string& line : errors.lines) EXPECT_LT(label + line.size(), 49u) << line;
  }
}

// The values that follow `header`, as the programs' section reader finds them.
std::vector<std::string> sectionValues(const TextFile& ini, const std::string& header,
                                       std::size_t count) {
  const auto at = std::find_if(ini.lines.begin(), ini.lines.end(), [&](const std::string& line) {
    return upperText(line) == upperText(header);
  });
  if (at == ini.lines.end()) return {};
  std::vector<std::string> values(at + 1, at + 1 + std::min<std::ptrdiff_t>(count, ini.lines.end() - at - 1));
  return values;
}

TEST(LanguageFilesTest, SampleConfigurationReadsAsInstalled) {
  const TextFile ini = readTextFile("UNINSTAL.INI");
  ASSERT_TRUE(ini.opened);
  struct Section {
    const char* header;
    const char* value;
  };
  const Section sections[] = {{"[Lingua]", "english"},
                              {"[SaveDir]", "C:\\VELTRANE\\SAVE"},
                              {"[WinDir]", "C:\\WINDOWS"},
                              {"[RichiestaNome]", "nonchiesto"}};
  for (const Section& section : sections) {
    SCOPED_TRACE(section.header);
    EXPECT_EQ(sectionValues(ini, section.header, 1), std::vector<std::string>{section.value});
  }
  const std::vector<std::string> counts = sectionValues(ini, "[NomiFile]", 2);
  ASSERT_EQ(counts.size(), 2u);
  ASSERT_GT(counts[0].size(), 11u);
  ASSERT_GT(counts[1].size(), 16u);
  const int iniCount = std::atoi(counts[0].substr(11).c_str());
  const int dirCount = std::atoi(counts[1].substr(16).c_str());
  EXPECT_EQ(iniCount, 2);
  EXPECT_EQ(dirCount, 2);
  const std::vector<std::string> body =
      sectionValues(ini, "[NomiFile]", 2 + iniCount + 2 * dirCount);
  ASSERT_EQ(body.size(), static_cast<std::size_t>(2 + iniCount + 2 * dirCount));
  const std::set<std::string> iniNames(body.begin() + 2, body.begin() + 2 + iniCount);
  EXPECT_EQ(iniNames, (std::set<std::string>{"WIN", "SYSTEM"}));
  for (int k = 0; k < dirCount; ++k) {
    const std::string& directory = body[2 + iniCount + 2 * k];
    const std::string& listName = body[3 + iniCount + 2 * k];
    SCOPED_TRACE(directory);
    EXPECT_EQ(directory.rfind("C:\\", 0), 0u);
    EXPECT_EQ(iniNames.count(upperText(listName)), 0u);  // one suffix space for both
    EXPECT_LE(listName.size(), 8u);
  }
}

}  // namespace
