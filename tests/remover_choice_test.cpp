// The remover's choice screen, end to end: scrolling past a page, the page
// keys and the marks where more names lie, 50 rows, two installations of one
// name, names longer than the screen shows, and the lines that cannot be
// chosen.
#include <gtest/gtest.h>

#include "tests/remover_store.h"
#include "tests/support/contract_support.h"

namespace e2e {
namespace {

/// A register of `count` installations "App 1", "App 2", ... numbered 1, 4, 7, ...
void writeRegister(const Pc& pc, int count) {
  // The k-th installation gets number 3k - 2, because a number n takes the three suffixes n to n +
  // 2: the second has 4 to 6, the twentieth has 58 to 60. No file lists are written, so these
  // entries serve for choosing, not for removing.
  std::string text;
  for (int k = 1; k <= count; ++k) text += std::to_string(3 * k - 2) + " App " + std::to_string(k) + "\r\n";
  pc.write(saved("NOMEINST.DAT"), text);
}

/// The choice screen shows the names first to last, and none around them.
void expectNamesShown(const Screen& screen, int first, int last, int count) {
  // Goes through all count names, not just those from first to last, so that a name shown outside
  // the range fails as well.
  for (int k = 1; k <= count; ++k) {
    std::string name = std::to_string(3 * k - 2) + " App " + std::to_string(k);
    int row = -1;
    // The frame's double line before the name and the blank after it bound the match. Without them
    // "1 App 1" would also be found inside "31 App 11".
    for (std::size_t i = 0; i < screen.rows.size(); ++i)
      if (screen.rows[i].find("\xe2\x95\x91" + name + " ") != std::string::npos) row = static_cast<int>(i);
    // Compares two truth values: a name in the range must have a row, a name outside it must have
    // none.
    EXPECT_EQ(row >= 0, k >= first && k <= last) << name << "\n" << screen.text();
  }
}

// A screen of 25 rows holds 13 names. Fourteen steps down choose name 15, so the page must begin
// at 15 - 13 + 1 = 3; three steps up reach name 12, which is still on that page, and nothing
// scrolls.
TEST(RemoverChoice, TheListScrollsPastOnePage) {
  Pc pc;
  writeRegister(pc, 20);
  RunResult result =
      pc.run("Ripulo18", "<Enter>" + times(14, "<Down>") + times(3, "<Up>") + "<Enter>" + no() + quit());

  int choice = result.screenShowing(line(choiceHeading));
  ASSERT_GE(choice, 0) << result.output;
  expectNamesShown(result.screens[choice], 1, 13, 20);
  // Each arrow key draws one new screen, so the offset from the first choice screen is the number
  // of keys pressed so far.
  expectNamesShown(result.screens[choice + 14], 3, 15, 20);  // 15 chosen: two lines scrolled off
  expectNamesShown(result.screens[choice + 17], 3, 15, 20);  // back to 12, still on the page
  int list = result.screenShowing(line(listTitle));
  ASSERT_GE(list, 0);
  EXPECT_TRUE(result.screens[list].shows("App 12")) << result.screens[list].text();
  EXPECT_TRUE(result.screens[list].shows("036")) << "number 34's third suffix";
}

/// The marks beside the names and beside the file list: more lie above, below.
const std::string moreAbove = "\xe2\x86\x91";  // ↑
const std::string moreBelow = "\xe2\x86\x93";  // ↓

// A page key moves the selection and the top of the page by 13, each held within its limits: 1 to
// 30 for the selection, 1 to 18 for the top. Two PgDn give 1, 14, 27 for the selection, but the
// top stops at 18. From the end, PgUp leads to 17 with the top at 5.
TEST(RemoverChoice, PageKeysMoveByAPageAndHomeAndEndToTheEnds) {
  struct Case {
    const char* keys;
    int chosen;
    int first, last;  ///< the names shown when Enter is pressed
  } cases[] = {
      {"<PgDn>", 14, 14, 26},    {"<PgDn><PgDn>", 27, 18, 30}, {"<End>", 30, 18, 30},
      {"<End><Home>", 1, 1, 13}, {"<End><PgUp>", 17, 5, 17},   {"<PgDn><PgDn><PgDn>", 30, 18, 30},
      {"<PgUp>", 1, 1, 13},      {"<Down><PgDn><PgUp>", 2, 1, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Pc pc;
    writeRegister(pc, 30);
    RunResult result = pc.run("Ripulo18", "<Enter>" + std::string(c.keys) + "<Enter>" + no() + quit());

    const int list = result.screenShowing(line(listTitle));
    // At least 1 and not 0, because the screen before the list is used below.
    ASSERT_GE(list, 1) << result.output;
    EXPECT_TRUE(result.screens[list].shows("App " + std::to_string(c.chosen))) << result.screens[list].text();
    // The screen just before the list is the choice screen as it stood when Enter was pressed.
    const Screen& chosen = result.screens[list - 1];
    expectNamesShown(chosen, c.first, c.last, 30);
    // The upward mark belongs there exactly when the first name shown is not name 1, the downward
    // one when the last is not name 30; a mark that shows needlessly fails too.
    EXPECT_EQ(chosen.text().find(moreAbove) != std::string::npos, c.first > 1) << chosen.text();
    EXPECT_EQ(chosen.text().find(moreBelow) != std::string::npos, c.last < 30) << chosen.text();
  }
}

TEST(RemoverChoice, EveryLineOfALongRegisterCanBeChosen) {
  Pc pc;
  writeRegister(pc, 250);
  // Asks for 260 steps down where 249 would do; the surplus must leave the selection on the last
  // name. That is number 3 * 250 - 2 = 748, with the suffixes 748 to 750.
  RunResult result = pc.run("Ripulo18", chooseKeys(260) + no() + quit());

  int list = result.screenShowing(line(listTitle));
  ASSERT_GE(list, 0) << result.last().text();
  EXPECT_TRUE(result.screens[list].shows("App 250")) << result.screens[list].text();
  EXPECT_TRUE(result.screens[list - 1].shows("748 App 250")) << "the last name, highlighted at the bottom";
  EXPECT_TRUE(result.screens[list].shows("750")) << "number 748's third suffix";
}

// With 43 rows, 43 - 12 = 31 names fit, and the list's first page has 43 - 15 = 28 lines, of which
// 6 are not entries, leaving 22. With 50 rows it is 38 names and 29 entries. Forty names and forty
// files overfill both sizes.
TEST(RemoverChoice, TallerScreensShowMoreNamesAndLongerPages) {
  struct Case {
    int rows;
    int names;        ///< names on the choice screen: rows - 12
    int lastEntry;    ///< the last entry on the first page: rows - 15 lines, 6 above the entries
  } cases[] = {{43, 31, 22}, {50, 38, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    Pc pc;
    pc.environment = {{"LINES", std::to_string(c.rows)}};
    writeRegister(pc, 40);
    Lines many;
    for (int k = 1; k <= 40; ++k) many.push_back("FILE" + std::to_string(k) + ".DAT");
    // Suffix 003 is the third of installation 1, the one chooseKeys() without a count selects.
    pc.write(saved("WINDIR.003"), dosText(many));
    RunResult result = pc.run("Ripulo18", chooseKeys() + no() + quit());

    StrictOutput strict = readStrictly(result.output, static_cast<std::size_t>(c.rows));
    ASSERT_EQ(strict.fault, "") << result.output;
    // The three screens used are the opening one, the choice and the list, in this order; the
    // indexes 1 and 2 below depend on it.
    ASSERT_GE(strict.screens.size(), 3u);
    expectNamesShown(strict.screens[1], 1, c.names, 40);
    const Screen& list = strict.screens[2];
    EXPECT_TRUE(list.shows(line(listTitle))) << list.text();
    EXPECT_TRUE(list.shows("C:\\WINDOWS\\FILE" + std::to_string(c.lastEntry) + ".DAT ")) << list.text();
    // The next entry must be absent, which fixes where the page ends; the line about more entries
    // then has to be there.
    EXPECT_FALSE(list.shows("C:\\WINDOWS\\FILE" + std::to_string(c.lastEntry + 1) + ".DAT "));
    EXPECT_TRUE(list.shows(line(moreLines)));
  }
}

// The names differ in case at most, so looking the choice up by name would find installation 1
// first. The third line is chosen, number 7, and its suffix 009 on the list shows that the number
// was followed.
TEST(RemoverChoice, TheHighlightedOfTwoInstallationsOfOneNameIsTheOneRemoved) {
  Pc pc;
  record(pc, {1, "Editor", {"OLD.EXE"}, {}, {"WIN.001"}});
  record(pc, {4, "editor", {"NEW.EXE"}, {}, {"WIN.004"}});
  record(pc, {7, "Editor", {"THIRD.EXE"}, {}, {"WIN.007"}});
  RunResult result = pc.run("Ripulo18", chooseKeys(2) + removeKeys(false) + quit());

  int list = result.screenShowing(line(listTitle));
  ASSERT_GE(list, 0) << result.output;
  EXPECT_TRUE(result.screens[list].shows("009")) << result.screens[list].text();
  EXPECT_TRUE(result.screens[list].shows("C:\\WINDOWS\\THIRD.EXE"));
  // Drive A: receives the added file and the saved one of installation 7, and nothing of the other
  // two.
  EXPECT_EQ(pc.names("A:\\"), (Lines{"THIRD.EXE", "WIN.007"}));
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Editor\r\n4 editor\r\n") << "the others keep their lines";
  EXPECT_TRUE(pc.exists("C:\\WINDOWS\\OLD.EXE"));
  EXPECT_TRUE(pc.exists(saved("WIN.001")));
}

TEST(RemoverChoice, ANameLongerThanTheScreenShowsIsChosenWhole) {
  Pc pc;
  const std::string name = "A Very Long Application Name That Goes On And On";
  record(pc, {1, name, {"LONG.EXE"}, {}, {}});
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys(false) + quit());

  // The 40 characters include the number and its blank, so 38 of the name's 48 characters are
  // visible.
  EXPECT_TRUE(result.shows(("1 " + name).substr(0, 40))) << result.output;
  // The removal must go by the whole name in the register, not by the shortened one on the screen.
  // The register file then disappears with its last line.
  EXPECT_FALSE(result.shows(line(notFoundAgain)));
  EXPECT_EQ(pc.names("A:\\"), Lines{"LONG.EXE"});
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
}

// The limit of 997 comes from the third suffix: 997 + 2 = 999 still has three digits, 998 + 2 does
// not. 998 is not in the series 1, 4, 7 either, so that case also settles which of the two
// messages takes precedence.
TEST(RemoverChoice, LinesThatAreNoInstallationCannotBeChosen) {
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"noblank", "No installation number, blank and name on this line: it cannot be chosen."},
      {"x7 name", "No installation number, blank and name on this line: it cannot be chosen."},
      {"998 Too far", "Number above 997 (four-digit suffixes): this one cannot be removed."},
      {"2 Hand edited", "VELTRANE never gives this number (only 1, 4, 7, ...): it cannot be chosen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Pc pc;
    // The bad line is written first and record() adds its own after it, so the selection starts on
    // the bad line.
    pc.write(saved("NOMEINST.DAT"), std::string(c.line) + "\r\n");
    record(pc, {4, "Good", {"GOOD.EXE"}, {}, {}});
    // The first Enter leaves the opening screen, the second is refused on the bad line; Down and
    // Enter then choose the good one.
    RunResult result = pc.run("Ripulo18", "<Enter><Enter><Down><Enter>" + no() + quit());

    int refused = result.screenShowing(c.says);
    ASSERT_GE(refused, 0) << result.output;
    EXPECT_TRUE(result.screens[refused].shows(line(choiceHeading)));
    int list = result.screenShowing(line(listTitle));
    // The list may appear only after the refusal; an earlier one would mean that the bad line had
    // been accepted.
    ASSERT_GE(list, refused + 1);
    EXPECT_TRUE(result.screens[list].shows("Good"));
    EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), std::string(c.line) + "\r\n4 Good\r\n");
  }
}

TEST(RemoverChoice, ANumberTheTrackerNeverGivesTouchesNoOtherInstallationsSavings) {
  // 2 would take the suffixes 002 to 004, 0 the suffixes 000 to 002: both
  // reach into installation 1's savings.
  for (const char* handEdited : {"2 Hand edited", "0 X"}) {
    SCOPED_TRACE(handEdited);
    Pc pc;
    record(pc, {1, "One", {"ONE.HLP"}, {"ONE.DLL"}, {"WIN.001", "WIN.003"}});
    // Replaces the register that record() wrote, adding the hand-edited line while the files of
    // installation 1 stay as recorded.
    pc.write(saved("NOMEINST.DAT"), "1 One\r\n" + std::string(handEdited) + "\r\n");
    // Taken after the register has been rewritten, so the comparison at the end covers what the
    // run itself does.
    const Lines store = pc.names(saveDir);
    // Enter on the line, then the keys of a removal and of forgetting: none
    // of them gets past the choice screen.
    RunResult result =
        pc.run("Ripulo18", chooseKeys(1) + removeKeys() + forget() + yes() + "<Enter><Esc>");

    EXPECT_GE(result.screenShowing("VELTRANE never gives this number"), 0) << result.output;
    EXPECT_FALSE(result.shows(line(listTitle))) << "the list is never reached";
    EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 One\r\n" + std::string(handEdited) + "\r\n");
    EXPECT_EQ(pc.names(saveDir), store);
    EXPECT_EQ(pc.lines(saved("WINDIR.003")), Lines{"ONE.HLP"});
    EXPECT_EQ(pc.lines(saved("SYSDIR.003")), Lines{"ONE.DLL"});
    EXPECT_EQ(pc.read(saved("WIN.003")), "saved WIN.003");
    EXPECT_TRUE(pc.names("A:\\").empty());
    EXPECT_TRUE(pc.exists("C:\\WINDOWS\\ONE.HLP"));
    EXPECT_TRUE(pc.exists("C:\\WINDOWS\\SYSTEM\\ONE.DLL"));
  }
}

TEST(RemoverChoice, EnterBeyondTheLastNameIsIgnored) {
  Pc pc;
  record(pc, {1, "Stays", {"STAYS.EXE"}, {}, {}});
  record(pc, {4, "Goes", {"GOES.EXE"}, {}, {}});
  // The second pass finds one line left, the selection still on line 2.
  RunResult result =
      pc.run("Ripulo18", chooseKeys(1) + removeKeys(false) + again() + "<Enter><Down><Enter>" + no() + quit());

  int secondPass = result.screenShowing(line(finalPrompt));
  ASSERT_GE(secondPass, 0) << result.output;
  // Searches from behind the first final prompt; from the start it would find the first pass's
  // choice screen.
  int choice = result.screenShowing(line(choiceHeading), secondPass + 1);
  ASSERT_GE(choice, 0);
  EXPECT_TRUE(result.screens[choice + 1].shows(line(choiceHeading))) << "Enter chose nothing";
  int list = result.screenShowing(line(listTitle), choice);
  ASSERT_GE(list, 0);
  EXPECT_TRUE(result.screens[list].shows("Stays")) << result.screens[list].text();
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Stays\r\n");
}

}  // namespace
}  // namespace e2e
