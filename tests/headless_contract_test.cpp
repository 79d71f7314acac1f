// The headless screen and keyboard under the installed tracker: the form of
// every screen, one screen per key read, the key notation, and the end of the
// input as Ctrl-Break.
#include <gtest/gtest.h>

#include "tests/support/contract_support.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

// ---- Headless screens ----

struct RowsCase {
  const char* what;
  // Name and value pairs handed to the run through pc.environment; an empty list sets neither
  // LINES nor COLUMNS.
  std::vector<std::pair<std::string, std::string>> environment;
  std::size_t rows;
};

// Runs the tracker once for each environment and parses the whole output with the strict reader,
// which is told how many rows to expect. The checks then go through every screen, so a malformed
// one in the middle is not hidden by a good last one.
TEST(Headless, EveryScreenIsAHeaderAndItsRows) {
  // Of the LINES values tried, 25, 43 and 50 are honoured, while 30, 60 and a word fall back to 25
  // rows. The locale cases expect UTF-8 even where the environment names another encoding.
  const std::vector<RowsCase> cases = {
      {"no LINES", {}, 25},
      {"LINES=25", {{"LINES", "25"}}, 25},
      {"LINES=43", {{"LINES", "43"}}, 43},
      {"LINES=50", {{"LINES", "50"}}, 50},
      {"LINES=30", {{"LINES", "30"}}, 25},
      {"LINES=60", {{"LINES", "60"}}, 25},
      {"LINES=many", {{"LINES", "many"}}, 25},
      {"COLUMNS=132 changes nothing", {{"COLUMNS", "132"}}, 25},
      {"a C locale: UTF-8 all the same", {{"LC_ALL", "C"}, {"LANG", "C"}}, 25},
      {"a Latin-1 locale", {{"LC_ALL", "en_US.ISO-8859-1"}}, 25},
  };
  // The blank before each corner is part of the check: the frame starts in the second column.
  const std::string topLeft = " \u2554\u2550";     // ╔═
  const std::string bottomLeft = " \u255A\u2550";  // ╚═
  const std::string side = "\u2551";               // ║
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    pc.environment = c.environment;
    // The dialogue does not take x as an answer and waits again. The run therefore gives a screen
    // before x, one before the stopping key and the exit screen, which is the minimum of three
    // asserted below.
    RunResult result = pc.run("VELTRANE", "x" + stop());

    StrictOutput strict = readStrictly(result.output, c.rows);
    ASSERT_EQ(strict.fault, "") << result.output;
    ASSERT_GE(strict.screens.size(), 3u);
    for (std::size_t i = 0; i < strict.screens.size(); ++i) {
      const Screen& screen = strict.screens[i];
      EXPECT_EQ(screen.program, "VELTRANE");
      // The last screen is the exit screen and each one before it was written for a key read.
      EXPECT_EQ(screen.event, i + 1 == strict.screens.size() ? "exit" : "key") << "screen " << i;
      for (const std::string& row : screen.rows) {
        // A negative length marks a row that is not UTF-8. Characters are counted, not bytes,
        // since a box character takes three bytes and a full row would exceed 80.
        long length = utf8Length(row);
        EXPECT_GE(length, 0) << "not UTF-8: " << row;
        EXPECT_LE(length, 80) << row;
        EXPECT_FALSE(row.ends_with(" ")) << "trailing blanks kept: [" << row << "]";
      }
      // The tracker's frame fills the screen, drawn in box characters.
      EXPECT_TRUE(screen.rows[1].starts_with(topLeft)) << screen.text();
      // Rows count from 0, so with 25 rows this is index 23, the 24th row. The top edge is at
      // index 1, which leaves the first and the last row outside the frame.
      EXPECT_TRUE(screen.rows[c.rows - 2].starts_with(bottomLeft)) << screen.text();
      // Trailing blanks are dropped from a row, so the right edge of the frame must be its very
      // last character.
      EXPECT_TRUE(screen.rows[3].starts_with(" " + side) && screen.rows[3].ends_with(side));
    }
  }
}

TEST(Headless, ChosenWhenOnlyOneSideIsATerminal) {
  for (bool inputIsTerminal : {true, false}) {
    SCOPED_TRACE(inputIsTerminal ? "keys from a terminal" : "screens to a terminal");
    Pc pc;
    // A terminal's input does not end: a last key answers the closing wait.
    RunResult result = runHalfTerminal(pc, inputIsTerminal, inputIsTerminal ? stop() + "x" : stop());

    // LINES is not set here, hence the 25 rows.
    StrictOutput strict = readStrictly(result.output, 25);
    EXPECT_EQ(strict.fault, "") << result.output;
    // 0x1B is the Esc byte that starts a terminal control sequence; none may appear even when the
    // screens do go to a terminal.
    EXPECT_EQ(result.output.find('\x1B'), std::string::npos) << "no terminal sequences";
    ASSERT_FALSE(strict.screens.empty());
    EXPECT_EQ(strict.screens.back().event, "exit");
    EXPECT_TRUE(result.shows(line(noRegisterDialogue)));
    EXPECT_EQ(result.exitStatus, statusNotDone) << "stopped at the dialogue";
    // A user typing at the terminal whose screens go elsewhere is told, as
    // for a terminal that cannot show them; screens on a terminal say it all.
    EXPECT_EQ(result.errors.find("VELTRANE: the standard output is not a terminal;\n"
                                 "VELTRANE: the screens are written as text (headless mode).") != std::string::npos,
              inputIsTerminal)
        << result.errors;
  }
}

TEST(Headless, ControlBytesFromDataAreShownAsGlyphs) {
  Pc pc;
  // The dialogue's catalogue line carries an escape sequence and a smiley.
  std::string catalogue = pc.read("C:\\VELTRANE\\english.MES");
  const std::string original = "No installation register (NOMEINST.DAT)";
  // Stops here if the catalogue's wording has changed, because replace throws when it is given
  // npos as a position.
  ASSERT_NE(catalogue.find(original), std::string::npos);
  catalogue.replace(catalogue.find(original), original.size(), "Esc\x1B[31mred\x01 register");
  pc.write("C:\\VELTRANE\\english.MES", catalogue);

  RunResult result = pc.run("VELTRANE", stop());

  // Code page 437 has glyphs for the control codes: 0x1B is the left arrow and 0x01 the smiley.
  // The rest of the sequence, [31m, stays as plain text.
  EXPECT_TRUE(result.shows("Esc\u2190[31mred\u263A register")) << result.output;  // ← ☺
  // The cast matters: where char is signed, the bytes of a UTF-8 character are negative and would
  // wrongly count as below 0x20.
  for (char c : result.output)
    ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << "a raw control byte " << int(c);
}

// Two inputs for the same program and the number of key screens the second must give beyond the
// first.
struct ReadCountCase {
  const char* what;
  std::string fewer;
  std::string more;
  int extraScreens;
};

// Compares two runs instead of asserting a total, so the screens common to both, such as the wait
// at which the input runs out, cancel out. With "" against "xyz" three more keys are read, so
// three more screens are due.
TEST(Headless, OneScreenForEachKeyRead) {
  const std::vector<ReadCountCase> cases = {
      {"keys the dialogue waits again after", "", "xyz", 3},
      {"CR and LF are no keys", "x", "\r\nx\r\n\n", 0},
      // (End and Del are left out: their scan codes are the letters O and S,
      // which the dialogue takes as answers.)
      {"each named key is one key, an extended one too", "",
       "<Up><Down><Left><Right><PgUp><PgDn><Home><Ins><Tab><Bksp><Space><F10><0:68><#200>", 14},
      {"an unknown key name is no key", "x", "<Nokey>x", 0},
      {"a typed line is one read, however long", accept() + "<Enter>a", accept() + "<Enter>abcdefgh", 0},
  };
  for (const ReadCountCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    RunResult fewer = pc.run("VELTRANE", c.fewer);
    RunResult more = pc.run("VELTRANE", c.more);
    EXPECT_EQ(countScreens(more, "VELTRANE", "key") - countScreens(fewer, "VELTRANE", "key"), c.extraScreens)
        << more.output;
    // However many keys are read, the run closes with a single exit screen.
    EXPECT_EQ(countScreens(more, "VELTRANE", "exit"), 1);
  }
}

// Drives a live session, typing each answer after the screen that asks for it has arrived. The
// order of waits and keys is therefore the order of the tracker's own dialogue.
TEST(Headless, EachScreenArrivesBeforeTheReadWaits) {
  Pc pc;
  Session session = pc.start("VELTRANE");
  // Nothing is typed before a screen has come: a program that kept its
  // screen back would hang here.
  Screen dialogue = session.waitFor(line(noRegisterDialogue));
  EXPECT_TRUE(dialogue.shows("(C:\\VELTRANE\\SAVE)"));
  session.type("x");
  // The x is not an answer, so the same dialogue must be written again before the next key is
  // read.
  session.waitFor(line(noRegisterDialogue));
  session.type(accept());
  session.waitFor(line(firstRunPrompt));
  session.type("<Enter>");
  session.waitFor(line(askName));
  session.type("Piped<Enter>");
  session.waitFor(line(pressKeyAfterFirst));
  // Read while the program still waits for a key: the name and the installation number 1 must
  // already be on disk by then, not written at the exit.
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Piped\r\n1\r\n");
  session.type("<Esc>");
  session.waitFor(line(secondRunPrompt));
  session.type("<Esc>");
  RunResult result = session.finish();
  EXPECT_TRUE(result.last().shows(line(closingNotice)));
  EXPECT_EQ(result.exitStatus, statusNotDone) << "Esc at the second run's prompt";
}

struct TypedNameCase {
  const char* what;
  std::string keys;  ///< typed at the name prompt, before the ending key
  // The key that ends the line, kept apart because its notation is varied too.
  std::string enter;
  std::string name;  ///< what TEMP.DAT keeps
};

TEST(Headless, KeyNotationInATypedLine) {
  // The keys are traced as typed: in "a<Space>bc<Bksp>d<space>" the backspace takes away the c,
  // which leaves "a bd " with its last blank kept. The literal "\xFF" "b" is in two pieces because
  // the b would otherwise be read as one more hexadecimal digit.
  const std::vector<TypedNameCase> cases = {
      {"plain characters", "My App", "<Enter>", "My App"},
      {"<lt> is a <", "a<lt>b<LT>c", "<Enter>", "a<b<c"},
      {"<#N> is the character N", "<#65><#98><#60><#62>", "<Enter>", "Ab<>"},
      {"line ends are skipped", "x\r\ny\nz\r", "<Enter>", "xyz"},
      {"<Space> and <Bksp>", "a<Space>bc<Bksp>d<space>", "<Enter>", "a bd "},
      {"an unknown name is skipped", "a<Bogus>b", "<Enter>", "ab"},
      {"names ignore case", "n", "<enter>", "n"},
      {"names ignore case everywhere", "n", "<ENTER>", "n"},
      {"Enter as its code", "n", "<#13>", "n"},
      {"codes above 127 are code page 437", "a<#130><#255>b", "<Enter>", "a\x82\xFF" "b"},  // é, no-break blank
      {"a raw byte is the key of its code", "\x82" "t\x82", "\r<#13>", "\x82" "t\x82"},  // é
  };
  for (const TypedNameCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    // The mixed-case name answers the first run's prompt, so each case also needs key names to
    // ignore case outside a typed line.
    RunResult result = pc.run("VELTRANE", accept() + "<eNtEr>" + c.keys + c.enter);

    EXPECT_EQ(pc.read(saved("TEMP.DAT")), c.name + "\r\n1\r\n") << result.output;
    // c.name holds code page 437 bytes while the output is UTF-8, so the name is converted before
    // the comparison.
    EXPECT_TRUE(result.shows(line(askName) + utf8Of(c.name))) << "the echo, as UTF-8";
    EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
    const bool unknownName = c.keys.find("Bogus") != std::string::npos;
    // A skipped key name is reported on the error output by its name; the other cases must leave
    // that output empty.
    EXPECT_EQ(result.errors.find("Bogus") != std::string::npos, unknownName) << result.errors;
    if (!unknownName) {
      EXPECT_EQ(result.errors, "");
    }
  }
}

struct PromptKeyCase {
  const char* what;
  std::string key;
  bool quits;     ///< Esc: the run ends, nothing recorded
  bool helps;     ///< F1: the help window
};

// Presses one key at the first run's prompt and then lets the input end. Esc leaves at once, F1
// runs out of input in the help window, and F2 goes on to the name question and runs out there.
TEST(Headless, KeyNamesAtThePrompt) {
  const std::vector<PromptKeyCase> cases = {
      {"<Esc>", "<Esc>", true, false},   {"<ESC>", "<ESC>", true, false},
      {"<esc>", "<esc>", true, false},   {"<#27>", "<#27>", true, false},
      {"a raw Esc byte", "\x1B", true, false},
      {"<F1>", "<F1>", false, true},     {"<f1>", "<f1>", false, true},
      {"<0:59> is F1", "<0:59>", false, true},
      {"<F2> is neither", "<F2>", false, false},
  };
  for (const PromptKeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    RunResult result = pc.run("VELTRANE", accept() + c.key);

    int prompt = result.screenShowing(line(firstRunPrompt));
    ASSERT_GE(prompt, 0) << result.output;
    // The search starts at the prompt's screen and the result must lie beyond it, so the help
    // window has to be a later screen.
    EXPECT_EQ(result.screenShowing(" Help ", prompt) > prompt, c.helps) << result.output;
    EXPECT_EQ(result.shows(line(askName)), !c.quits && !c.helps) << result.output;
    EXPECT_EQ(result.last().shows("^C"), !c.quits) << "the input ran out at a key wait";
    EXPECT_TRUE(result.last().shows(line(closingNotice)));
    EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
    EXPECT_EQ(result.exitStatus, statusNotDone) << "Esc, or the input that ran out";
  }
}

struct BreakCase {
  const char* what;
  std::string keys;
};

// Ends the input, or sends a break, at different points before a name is completed. Each case must
// leave the same closing screen and nothing recorded.
TEST(Headless, EndOfInputAndBreakEndTheProgramWithCaretC) {
  const std::vector<BreakCase> cases = {
      {"input ends at the dialogue", ""},
      {"input ends at the prompt", accept()},
      {"input ends in a typed line", accept() + "<Enter>Half a na"},
      {"<Break> at the prompt; the keys after it are not acted on", accept() + "<Break><Enter>Name<Enter>"},
      {"<break> in a typed line", accept() + "<Enter>Name<break><Enter>"},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    RunResult result = pc.run("VELTRANE", c.keys);

    const Screen& end = result.last();
    EXPECT_EQ(end.event, "exit");
    int caret = rowShowing(end, "^C");
    // A negative row means that ^C is not on the screen, and the row comparison below would have
    // no meaning.
    ASSERT_GE(caret, 0) << end.text();
    EXPECT_EQ(rowShowing(end, line(closingNotice)), caret + 1) << "^C, a line end, then the closing text";
    EXPECT_EQ(countScreens(result, "VELTRANE", "exit"), 1);
    EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
    // The setting becomes "chiesto" once a name has been entered; after a break it must still read
    // "nonchiesto", even with half a name typed.
    EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
    EXPECT_EQ(result.exitStatus, statusNotDone) << "a break is a stop by the user";
  }
}

}  // namespace
}  // namespace e2e
