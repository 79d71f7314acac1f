// What the remover's screens show around a removal, end to end: a move that
// fails names its file above its error text, the bar of every move that is
// done says 100%, and the forget question at the final prompt stays inside
// the frame, which stays whole for the next pass. Each screen offers only
// the keys its question takes, and says what the last key did.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/remover_store.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Each case records one file in C:\WINDOWS, spoils drive A: in its own way and runs a whole
// removal. The test then compares row numbers on the screen that shows the error.
TEST(RemoverScreens, AFailedMoveNamesItsFileAboveItsError) {
  struct Case {
    const char* what;
    Lines windows;
    // Runs after record(), so it changes a PC whose register, list and added file are already
    // there. The lambdas capture nothing, which lets them convert to this plain function pointer.
    void (*arrange)(const Pc& pc);
    // Doubles as the line number errorTextOf() fetches from english.err, counted from 1: for 5 it
    // skips four line ends and takes what follows.
    int error;
    const char* source;
  } cases[] = {
      {"a folder of the file's name on A:", {"MYAPP.HLP"}, [](const Pc& pc) { pc.makeFolder("A:\\MYAPP.HLP"); }, 5,
       "C:\\WINDOWS\\MYAPP.HLP"},
      {"a folder missing on A:", {"SUB\\MYAPP.HLP"}, [](const Pc& pc) { pc.write("C:\\WINDOWS\\SUB\\MYAPP.HLP", "h"); },
       3, "C:\\WINDOWS\\SUB\\MYAPP.HLP"},
      {"no drive A:", {"MYAPP.HLP"}, [](const Pc& pc) { fs::remove(pc.root + "/prefix/dosdevices/a:"); }, 152,
       "C:\\WINDOWS\\MYAPP.HLP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    // No saved copies are recorded, so the removal asks no question about them. That is why
    // removeKeys(false) below leaves out one yes.
    record(pc, {1, "My App", c.windows, {}, {}});
    c.arrange(pc);
    RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys(false) + "<Esc>" + quit());

    const int failed = result.screenShowing(errorTextOf(c.error));
    ASSERT_GE(failed, 0) << result.output;
    const Screen& screen = result.screens[failed];
    // The -1 stands for "not found". If neither row turns up, -1 > -1 is false, so the order check
    // fails as well.
    int header = -1, error = -1;
    for (std::size_t i = 0; i < screen.rows.size(); ++i) {
      // Path and colon must stand on the same row as "Moving file", so a header that wrapped would
      // not be found.
      if (screen.rows[i].find("Moving file " + std::string(c.source) + ":") != std::string::npos) header = int(i);
      if (screen.rows[i].find(line(errorLabel)) != std::string::npos) error = int(i);
    }
    EXPECT_GE(header, 0) << screen.text();
    EXPECT_GT(error, header) << screen.text();
    EXPECT_TRUE(pc.exists(c.source)) << "the file stays in place";
  }
}

// Sizes whose share of the copied bytes, taken in floating point, falls
// short of 100 (7 / (7 / 100.0) is 99.999...).
TEST(RemoverScreens, TheBarOfEveryMoveDoneSays100) {
  Pc pc;
  // The last false keeps record() from making the files. Its own content, "added SEVEN.DLL", would
  // be 15 bytes, and the test needs exactly 7, 14 and 2.
  record(pc, {1, "Small", {"SEVEN.DLL", "FOURTEEN.DLL", "TWO.DLL"}, {}, {}, false});
  pc.write("C:\\WINDOWS\\SEVEN.DLL", std::string(7, 's'));
  pc.write("C:\\WINDOWS\\FOURTEEN.DLL", std::string(14, 'f'));
  pc.write("C:\\WINDOWS\\TWO.DLL", std::string(2, 't'));
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys(false) + quit());

  const int prompt = result.screenShowing(line(finalPrompt));
  ASSERT_GE(prompt, 0) << result.output;
  const Screen& screen = result.screens[prompt];
  // Counts rows, not hits: the comparison adds 1 or 0 for a row. Three files therefore need three
  // separate finished bars, all still visible at the final prompt.
  int full = 0;
  for (const std::string& row : screen.rows) {
    full += row.find("100%") != std::string::npos;
    EXPECT_EQ(row.find("99%"), std::string::npos) << screen.text();
  }
  EXPECT_EQ(full, 3) << screen.text();
  EXPECT_EQ(pc.names("A:\\"), (Lines{"FOURTEEN.DLL", "SEVEN.DLL", "TWO.DLL"}));
}

/// The frame of the remover's screens: its top row on screen row 2, its
/// bottom row on row 24, nothing on rows 1 and 25.
void expectWholeFrame(const Screen& screen) {
  // Guards the fixed indexes below, up to rows[24]. A failed ASSERT leaves this helper but not the
  // test that called it, so the caller goes on to its next check.
  ASSERT_EQ(screen.rows.size(), 25u) << screen.text();
  EXPECT_EQ(screen.rows[0], "") << screen.text();
  // rfind(text, 0) can match at position 0 alone, so a result of 0 means "starts with". The
  // leading blank puts the frame in the second column.
  EXPECT_EQ(screen.rows[1].rfind(" \xe2\x95\x94\xe2\x95\x90", 0), 0u) << screen.text();  // ╔═
  EXPECT_EQ(screen.rows[23].rfind(" \xe2\x95\x9a\xe2\x95\x90", 0), 0u) << screen.text();  // ╚═
  EXPECT_EQ(screen.rows[24], "") << screen.text();
  // Indexes 2 to 22 are screen rows 3 to 23, those between the two borders. The message adds 1 to
  // give the screen row.
  for (std::size_t row = 2; row < 23; ++row)
    EXPECT_EQ(screen.rows[row].rfind(" \xe2\x95\x91", 0), 0u) << "row " << row + 1 << "\n" << screen.text();  // ║
}

TEST(RemoverScreens, TheForgetQuestionStaysInsideTheFrame) {
  struct Case {
    const char* what;
    // A string rather than a literal, since no() and yes() look their letters up in the catalogue
    // at run time.
    std::string answer;
  } cases[] = {{"no", no()}, {"yes", yes()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    record(pc, {});
    // The second installation is still there to choose after "yes" has forgotten the first, so
    // both cases reach the choice heading again. Its number 4 gives its list the suffix for 6,
    // apart from the first one's 3.
    record(pc, {4, "Other", {"OTHER.EXE"}, {}, {}});
    // The first no() declines the removal in the list, which leads to the final prompt with
    // nothing moved. forget() then raises the question, and c.answer settles it.
    RunResult result = pc.run("Ripulo18", chooseKeys() + no() + forget() + c.answer + "<Esc>");

    const int question = result.screenShowing(line(forgetQuestion));
    ASSERT_GE(question, 0) << result.output;
    expectWholeFrame(result.screens[question]);
    EXPECT_TRUE(result.screens[question].shows(line(finalPrompt))) << result.screens[question].text();
    // The search starts after the question because the first pass has already shown the same
    // heading.
    const int next = result.screenShowing(line(choiceHeading), question + 1);
    ASSERT_GE(next, 0) << result.output;
    expectWholeFrame(result.screens[next]);
    EXPECT_FALSE(result.screens[next].shows(line(forgetQuestion))) << "nothing of the pass before stays";
  }
}

/// Catalogue lines of the browser: its keys, and the label of the name.
constexpr int browserKeys = 38;
constexpr int nameLabel = 39;

TEST(RemoverScreens, TheFinalPromptStandsUnderNoKeysOfTheBrowser) {
  Pc pc;
  // Nine entries do not fit on one page of the list: at 80x25 the first page has room for four.
  // The browser thus has reason to show its keys and its mark for more lines.
  record(pc, {1, "My App", {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"}, {}, {}});
  RunResult result = pc.run("Ripulo18", chooseKeys() + no() + quit());

  const int list = result.screenShowing(line(listTitle));
  ASSERT_GE(list, 0) << result.output;
  // Shows that the key line was there to begin with; without this, its absence at the final prompt
  // would prove nothing.
  EXPECT_TRUE(result.screens[list].shows(line(browserKeys))) << result.screens[list].text();
  const int prompt = result.screenShowing(line(finalPrompt));
  ASSERT_GE(prompt, 0) << result.output;
  const Screen& screen = result.screens[prompt];
  EXPECT_FALSE(screen.shows(line(browserKeys))) << screen.text();
  EXPECT_FALSE(screen.shows(line(moreLines))) << screen.text();
  // record() wrote "added A1" into the file, 6 + 2 = 8 bytes, hence the size field "8".
  EXPECT_TRUE(screen.shows(listed("C:\\WINDOWS\\A1", sizeField("8")))) << "the list stays: " << screen.text();
}

// The key line stands in the list window, 49 columns inside its frame at
// 80x25: it names every key the browser takes and stays on its one row.
TEST(RemoverScreens, TheBrowserKeyLineNamesHomeAndEndOnOneRowOfTheListWindow) {
  for (const char* language : {"english", "italian"}) {
    SCOPED_TRACE(language);
    Settings settings;
    settings.language = language;
    // The settings go in through the constructor, so the language has to be set before this line.
    Pc pc(settings);
    record(pc, {1, "My App", {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"}, {}, {}});
    // The run ends in the list with no letter typed. The letter helpers read the English
    // catalogue, while Enter serves both languages.
    RunResult result = pc.run("Ripulo18", chooseKeys());

    const std::string keys = catalogueLine(language, browserKeys);
    EXPECT_NE(keys.find("Home"), std::string::npos) << keys;
    EXPECT_NE(keys.find("End"), std::string::npos) << keys;
    const int list = result.screenShowing(keys);
    ASSERT_GE(list, 0) << result.output;
    const Screen& screen = result.screens[list];
    expectWholeFrame(screen);
    const std::string frame = "\xe2\x95\x91";  // ║
    int rows = 0;
    for (const std::string& row : screen.rows) {
      if (row.find(keys) == std::string::npos) continue;
      ++rows;
      EXPECT_NE(row.find(frame + keys), std::string::npos) << "from the window's left edge: " << row;
      // The row must end with the window's right edge, one blank and the outer frame. A key line
      // too long for the window would disturb that ending.
      EXPECT_TRUE(row.ends_with(frame + " " + frame)) << "inside the window: " << row;
    }
    EXPECT_EQ(rows, 1) << screen.text();
  }
}

TEST(RemoverScreens, TheForgetQuestionNamesTheInstallation) {
  Pc pc;
  record(pc, {1, "Paint Shop", {"PAINT.EXE"}, {}, {}});
  RunResult result = pc.run("Ripulo18", chooseKeys() + no() + forget() + no() + "<Esc>");

  const int question = result.screenShowing(line(forgetQuestion));
  ASSERT_GE(question, 0) << result.output;
  EXPECT_TRUE(result.screens[question].shows(line(nameLabel) + " Paint Shop")) << result.screens[question].text();
}

TEST(RemoverScreens, AStoppedRemovalSaysWhatItMovedAndThatNothingMoreIsMoved) {
  Pc pc;
  // The files are moved in list order, so the blocked one stands last: two moves succeed before
  // the third stops the removal, which gives the "2 files moved" below.
  record(pc, {1, "My App", {"FIRST.DLL", "SECOND.DLL", "MYAPP.HLP"}, {}, {}});
  pc.makeFolder("A:\\MYAPP.HLP");
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys(false) + "<Esc>" + quit());

  const int prompt = result.screenShowing(line(finalPrompt));
  ASSERT_GE(prompt, 0) << result.output;
  const Screen& screen = result.screens[prompt];
  // The column left of the list window, beside the moves as they went.
  for (const char* said : {"Removal stopped:", "nothing more is moved.", "2 files moved to A:.",
                           "The installation stays", "recorded."})
    EXPECT_TRUE(screen.shows(" \xe2\x95\x91" + std::string(said))) << said << "\n" << screen.text();  // ║
  EXPECT_FALSE(screen.shows("1 My App")) << "the column lists no installation now";
  // MYAPP.HLP here is the folder the test made as an obstacle, not a moved file.
  EXPECT_EQ(pc.names("A:\\"), (Lines{"FIRST.DLL", "MYAPP.HLP", "SECOND.DLL"}));
}

TEST(RemoverScreens, TheKeepLetterSaysWhatItDid) {
  Pc pc;
  record(pc, {});
  // The first letter of the catalogue line whose second letter is deleteKey().
  const std::string keep = letter(37, 1);
  // "<Down>" follows so that a further screen is drawn after the message; the check on kept + 1
  // reads that screen.
  RunResult result = pc.run("Ripulo18", chooseKeys() + keep + "<Down>" + no() + quit());

  const int kept = result.screenShowing("Kept: nothing is removed.");
  ASSERT_GE(kept, 0) << result.output;
  EXPECT_TRUE(result.screens[kept].shows(line(browserKeys))) << result.screens[kept].text();
  EXPECT_FALSE(result.screens[kept + 1].shows("Kept: nothing is removed.")) << "said once, for the key that did it";
}

/// The rows of the column left of the list window, from its top on.
std::vector<std::string> summaryColumn(const Screen& screen) {
  std::vector<std::string> column;
  for (std::size_t row = 9; row < 22 && row < screen.rows.size(); ++row) {
    // The left frame takes bytes 1 to 3 after one blank, so a search from byte 4 finds the next
    // edge, that of the list window. The cut falls there.
    std::string cells = screen.rows[row].substr(0, screen.rows[row].find("\xe2\x95\x91", 4));  // ║
    // The edge sign is three bytes in UTF-8, hence the step of 3 to the first cell behind it.
    cells = cells.substr(cells.find("\xe2\x95\x91") + 3);
    // On a row of blanks nothing is found, and npos + 1 wraps to 0: the whole row is erased and
    // then dropped as empty.
    cells.erase(cells.find_last_not_of(' ') + 1);
    if (!cells.empty()) column.push_back(cells);
  }
  return column;
}

TEST(RemoverScreens, AMoveShowsWhichFileOfHowManyItIs) {
  Pc pc;
  // The total on the screen takes in the saved copy: two added files and WIN.003 make 3, and the
  // blocked MYAPP.HLP is number 2.
  record(pc, {1, "My App", {"FIRST.DLL", "MYAPP.HLP"}, {}, {"WIN.003"}});
  pc.makeFolder("A:\\MYAPP.HLP");
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + "<Esc>" + quit());

  const int failed = result.screenShowing(errorTextOf(5));
  ASSERT_GE(failed, 0) << result.output;
  EXPECT_TRUE(result.screens[failed].shows(" \xe2\x95\x91 Removal: file 2 of 3")) << result.screens[failed].text();
}

TEST(RemoverScreens, ARemovalEndsWithASummaryThatStaysBesideTheListWindow) {
  Pc pc(treeSettings());
  // The files are made by hand because PIPE.DAT has to be a pipe: mkfifo fails where a plain file
  // of that name already exists.
  record(pc, {1, "Pipes", {"MYAPP.HLP", "PIPE.DAT"}, {}, {"WIN.001"}, false});
  pc.write("C:\\WINDOWS\\MYAPP.HLP", "help");
  ASSERT_EQ(mkfifo(pc.host("C:\\WINDOWS").append("/PIPE.DAT").c_str(), 0644), 0);
  pc.write(inTree("App\\app.exe"), "app");
  pc.write(saved("PROGDIR.003"), dosText({"App\\", "App\\app.exe"}));
  // The extra "<Enter>" goes on from the screen that names the entry left in place.
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys(false) + "<Enter>" + quit());

  const int prompt = result.screenShowing(line(finalPrompt));
  ASSERT_GE(prompt, 0) << result.output;
  // The three files are MYAPP.HLP, App\app.exe and WIN.001. The erased folder is App\, empty once
  // its file has gone, and the pipe is the one entry left.
  EXPECT_EQ(summaryColumn(result.screens[prompt]),
            (std::vector<std::string>{"3 files moved to A:,", "1 folder erased,", "1 entry left in place:",
                                      "C:\\WINDOWS\\PIPE.DAT", "The installation stays", "recorded."}))
      << "the choice list is gone from the column: " << result.screens[prompt].text();
  const int farewell = result.screenShowing(line(normalEnd), prompt + 1);
  ASSERT_GE(farewell, 0) << result.output;
  EXPECT_EQ(summaryColumn(result.screens[farewell]), summaryColumn(result.screens[prompt])) << "it stays to the end";
}

TEST(RemoverScreens, TheFileListTakesHomeAndEndMarksWhatLiesAboveAndBelowAndFillsItsWindow) {
  Pc pc;
  Lines many;
  for (int k = 1; k <= 300; ++k) many.push_back("FILE" + std::to_string(k) + ".DAT");
  record(pc, {1, "Many", many, {}, {}});
  // "<End>" and "<Home>" are expected to draw one screen each, so first + 1 and first + 2 below
  // are the bottom of the list and its top again.
  RunResult result = pc.run("Ripulo18", chooseKeys() + "<End><Home>" + no() + quit());

  const std::string above = "\xe2\x86\x91", below = "\xe2\x86\x93";  // ↑ ↓
  const int first = result.screenShowing(line(listTitle));
  ASSERT_GE(first, 0) << result.output;
  const Screen& top = result.screens[first];
  // Ten lines a page at 80x25: the six above the entries, then four entries.
  EXPECT_TRUE(top.shows("C:\\WINDOWS\\FILE4.DAT ")) << top.text();
  EXPECT_FALSE(top.shows("C:\\WINDOWS\\FILE5.DAT ")) << top.text();
  // At the top there is nothing above, so the down arrow alone may appear; at the end the two
  // checks are reversed.
  EXPECT_EQ(top.text().find(above), std::string::npos) << top.text();
  EXPECT_NE(top.text().find(below), std::string::npos) << top.text();
  const Screen& end = result.screens[first + 1];
  EXPECT_TRUE(end.shows("TOT:")) << "one key to the total: " << end.text();
  EXPECT_NE(end.text().find(above), std::string::npos) << end.text();
  EXPECT_EQ(end.text().find(below), std::string::npos) << end.text();
  EXPECT_FALSE(end.shows(line(moreLines))) << end.text();
  EXPECT_TRUE(result.screens[first + 2].shows(line(listTitle))) << "Home, back to the top";
}

}  // namespace
}  // namespace e2e
