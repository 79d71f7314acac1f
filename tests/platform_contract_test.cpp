// The PC under the installed suite, seen from outside: the installed program
// directory, the headless screen and keyboard, the program's own path, the
// exit code, drives, paths and the DOS attributes kept in extended attributes.
// The programs run as a user would start them, on a small PC each.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "tests/support/contract_support.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

/// The no-register dialogue: every key but its letters, Esc and F1 waits again.
constexpr int noRegisterDialogue = 5;
// Number of a message line, not its text. line() turns it into the wording that the screens are
// searched for.
constexpr int saveDirNotCreated = 3;
// The label that precedes an error text. A fatal report is matched as this line, a blank, and then
// the line of the error file.
constexpr int errorLabel = 70;

/// The first letter of the no-register dialogue: a new register, go on.
std::string accept() { return std::string(1, answerLetter("english", noRegisterLetters, 1)); }
/// Its third letter: stop at once.
std::string stop() { return std::string(1, answerLetter("english", noRegisterLetters, 3)); }

// The code is decimal, the address two groups of four hexadecimal digits in lower case. An address
// printed in upper case does not match.
const std::regex addressLine("Code: [0-9]+; Address: [0-9a-f]{4}:[0-9a-f]{4}");

// Looks for the address line in any row and compares its code as a whole. The semicolon belongs to
// the comparison, so that code 5 is not found in "Code: 50;".
bool showsAddressLine(const Screen& screen, const std::string& code) {
  for (const std::string& row : screen.rows) {
    std::smatch found;
    if (std::regex_search(row, found, addressLine) && found.str().starts_with("Code: " + code + ";"))
      return true;
  }
  return false;
}

/// Line n of the installed English error file, as UTF-8.
std::string errorFileLine(int n) {
  // Kept as raw bytes while the line ends are searched. The conversion to UTF-8 comes last and
  // covers the one line that is returned.
  std::string bytes = hostBytes(installedDir() + "/english.err");
  std::size_t start = 0;
  // Each pass moves start behind one more CR LF. For n = 1 the loop does not run; for n = 3 it
  // runs twice and start ends up behind the second line end. A file with too few lines leaves
  // start at npos, which gives an empty string.
  for (int k = 1; k < n && start != std::string::npos; ++k) {
    start = bytes.find("\r\n", start);
    if (start != std::string::npos) start += 2;
  }
  if (start == std::string::npos) return "";
  // A last line without CR LF makes find return npos. The count is then larger than what is left,
  // and substr cuts it to the end of the text.
  return utf8Of(bytes.substr(start, bytes.find("\r\n", start) - start));
}

// Matches the program as well as the event, because the remover's screens arrive on the same
// output as those of the tracker that started it.
int countScreens(const RunResult& result, const std::string& program, const std::string& event) {
  return static_cast<int>(std::count_if(result.screens.begin(), result.screens.end(), [&](const Screen& s) {
    return s.program == program && s.event == event;
  }));
}

/// The row index of the first row holding the text, or -1.
int rowShowing(const Screen& screen, const std::string& text) {
  // Rows count from 0 and the first match wins. The break tests compare two such indexes to check
  // that one text stands directly below another.
  for (std::size_t i = 0; i < screen.rows.size(); ++i)
    if (screen.rows[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// ---- The installed program directory ----

TEST(InstalledSuite, HoldsTheProgramDirectoryFlat) {
  // A set, because directory iteration has no fixed order. Equality with the expected set refuses
  // extra files as well as missing ones.
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(installedDir())) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path() << " is not a plain file";
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"VELTRANE", "Ripulo18", "TIDY!", "UNINSTAL.INI", "italian.MES",
                                          "italian.hel", "italian.err", "english.MES", "english.hel",
                                          "english.err"}));
}

TEST(InstalledSuite, TextFilesAreCodePage437WithCrLfLines) {
  // Accented letters of the Italian texts: their code page 437 bytes, and
  // the UTF-8 forms that must not stand in their place.
  const std::string cp437Accents = "\x85\x8A\x82\x8D\x95\x97";  // à è é ì ò ù
  // The UTF-8 forms of the six letters above, in the same order. Whole sequences are searched
  // because their single bytes also exist as characters of code page 437.
  const std::vector<std::string> utf8Accents = {"\xC3\xA0", "\xC3\xA8", "\xC3\xA9", "\xC3\xAC", "\xC3\xB2",
                                                "\xC3\xB9"};
  for (const char* name : {"UNINSTAL.INI", "italian.MES", "italian.hel", "italian.err", "english.MES",
                           "english.hel", "english.err"}) {
    SCOPED_TRACE(name);
    const std::string bytes = hostBytes(installedDir() + "/" + name);
    // Without this an empty file would go through the loop below unchecked.
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a lone LF at byte " << i;
      }
      if (bytes[i] == '\r') {
        ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "a lone CR at byte " << i;
      }
    }
    for (const std::string& accent : utf8Accents) {
      EXPECT_EQ(bytes.find(accent), std::string::npos) << "UTF-8 text instead of code page 437";
    }
    // Only the Italian texts must contain accents. The other files are checked for line ends and
    // for the absence of UTF-8.
    if (std::string_view(name).starts_with("italian")) {
      EXPECT_NE(bytes.find_first_of(cp437Accents), std::string::npos) << "Italian without its accents";
    }
  }
}

TEST(InstalledSuite, ProgramsAreTheBuildsStampedFilesUnchanged) {
  const std::vector<std::pair<std::string, std::string>> programs = {
      {"VELTRANE", "tracker/VELTRANE"}, {"Ripulo18", "remover/Ripulo18"}, {"TIDY!", "consolidator/TIDY!"}};
  for (const auto& [name, built] : programs) {
    SCOPED_TRACE(name);
    const std::string installed = installedDir() + "/" + name;
    const std::string bytes = hostBytes(installed);
    ASSERT_FALSE(bytes.empty());
    // EXPECT_TRUE around the comparison keeps the contents of two binaries out of a failure
    // message.
    EXPECT_TRUE(bytes == hostBytes(buildDir() + "/" + built)) << "installing must not strip or change it";
    EXPECT_NE(fs::status(installed).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
}

struct ProgramChange {
  const char* what;
  // The positive values 1 and 4096 are lengths to append; -1 takes one byte off the end.
  int change;  ///< bytes added at the end (negative: taken away)
};

// Runs the tracker on an untouched file and on three changed ones, each on its own PC. The
// untouched case proves that the check does not refuse an installed program, which the other three
// alone would not show.
TEST(OwnFileCheck, PassesAfterInstallAndStopsAChangedTracker) {
  const std::vector<ProgramChange> cases = {{"as installed", 0}, {"a byte appended", 1},
                                            {"a byte cut off", -1}, {"a block appended", 4096}};
  for (const ProgramChange& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    const std::string path = pc.host("C:\\VELTRANE\\VELTRANE");
    std::string bytes = pc.read("C:\\VELTRANE\\VELTRANE");
    if (c.change > 0) bytes.append(static_cast<std::size_t>(c.change), 'x');
    if (c.change < 0) bytes.resize(bytes.size() - 1);
    if (c.change != 0) {
      pc.write("C:\\VELTRANE\\VELTRANE", bytes);
      // The owner gets full rights after the rewrite, so that a start refused for want of the
      // execute right cannot pass for a refusal by the program.
      fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    }

    RunResult result = pc.run("VELTRANE", stop());

    const bool intact = c.change == 0;
    // Exactly one of the notice and the dialogue must appear: both checks hang on intact, with
    // opposite signs.
    EXPECT_EQ(result.shows("virus"), !intact) << result.output;
    EXPECT_EQ(result.shows(line(noRegisterDialogue)), intact) << "a changed program does no work";
    EXPECT_EQ(result.last().event, "exit");
    EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
    EXPECT_EQ(result.exitStatus, 0);
  }
}

// Waits for the remover's own start-up: its program is still a stand-in that
// starts the PC and ends through it.
TEST(OwnFileCheck, DISABLED_RemoverStopsWhenItsFileChanged) {
  Pc pc;
  const std::string path = pc.host("C:\\VELTRANE\\Ripulo18");
  pc.write("C:\\VELTRANE\\Ripulo18", pc.read("C:\\VELTRANE\\Ripulo18") + "x");
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
  RunResult changed = pc.run("Ripulo18", "");
  EXPECT_TRUE(changed.shows("virus")) << changed.output;
  EXPECT_EQ(changed.exitStatus, 0);
}

// ---- Headless screens ----

struct RowsCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> environment;
  // Height expected in every screen of the run. It also gives the index of the bottom border, rows
  // - 2.
  std::size_t rows;
};

// Sends x, which the dialogue does not accept, and then the stop letter, so that the dialogue is
// drawn twice before the exit screen. The environments differ in LINES, COLUMNS and locale; of
// these, LINES of 43 and 50 are the ones that change the height from 25.
TEST(Headless, EveryScreenIsAHeaderAndItsRows) {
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
  const std::string topLeft = " \u2554\u2550";     // ╔═
  const std::string bottomLeft = " \u255A\u2550";  // ╚═
  const std::string side = "\u2551";               // ║
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    pc.environment = c.environment;
    RunResult result = pc.run("VELTRANE", "x" + stop());

    StrictOutput strict = readStrictly(result.output, c.rows);
    // Must hold before the rows are indexed below, so a fault ends the test here.
    ASSERT_EQ(strict.fault, "") << result.output;
    ASSERT_GE(strict.screens.size(), 3u);
    for (std::size_t i = 0; i < strict.screens.size(); ++i) {
      const Screen& screen = strict.screens[i];
      EXPECT_EQ(screen.program, "VELTRANE");
      // The last screen is the exit one and those before it belong to key reads. With three
      // screens the events are key, key, exit.
      EXPECT_EQ(screen.event, i + 1 == strict.screens.size() ? "exit" : "key") << "screen " << i;
      for (const std::string& row : screen.rows) {
        long length = utf8Length(row);
        // Text that is not UTF-8 gives a negative length, which the upper limit of 80 would let
        // through.
        EXPECT_GE(length, 0) << "not UTF-8: " << row;
        EXPECT_LE(length, 80) << row;
        EXPECT_FALSE(row.ends_with(" ")) << "trailing blanks kept: [" << row << "]";
      }
      // The tracker's frame fills the screen, drawn in box characters.
      EXPECT_TRUE(screen.rows[1].starts_with(topLeft)) << screen.text();
      // The frame starts on the second row and ends on the last but one, so 25 rows put this
      // border at index 23 and 50 rows at index 48.
      EXPECT_TRUE(screen.rows[c.rows - 2].starts_with(bottomLeft)) << screen.text();
      EXPECT_TRUE(screen.rows[3].starts_with(" " + side) && screen.rows[3].ends_with(side));
    }
  }
}

// Makes one of the two sides a terminal in turn. The strict reader then has to accept the output
// in both passes, which means headless screens are used unless both sides are terminals.
TEST(Headless, ChosenWhenOnlyOneSideIsATerminal) {
  for (bool inputIsTerminal : {true, false}) {
    SCOPED_TRACE(inputIsTerminal ? "keys from a terminal" : "screens to a terminal");
    Pc pc;
    // A terminal's input does not end: a last key answers the closing wait.
    RunResult result = runHalfTerminal(pc, inputIsTerminal, inputIsTerminal ? stop() + "x" : stop());

    StrictOutput strict = readStrictly(result.output, 25);
    EXPECT_EQ(strict.fault, "") << result.output;
    EXPECT_EQ(result.output.find('\x1B'), std::string::npos) << "no terminal sequences";
    ASSERT_FALSE(strict.screens.empty());
    EXPECT_EQ(strict.screens.back().event, "exit");
    EXPECT_TRUE(result.shows(line(noRegisterDialogue)));
    EXPECT_EQ(result.exitStatus, 0);
  }
}

TEST(Headless, ControlBytesFromDataAreShownAsGlyphs) {
  Pc pc;
  // The dialogue's catalogue line carries an escape sequence and a smiley.
  std::string catalogue = pc.read("C:\\VELTRANE\\english.MES");
  const std::string original = "No installation register (NOMEINST.DAT)";
  // Guards the replace below, which throws out_of_range when the position is npos.
  ASSERT_NE(catalogue.find(original), std::string::npos);
  catalogue.replace(catalogue.find(original), original.size(), "Esc\x1B[31mred\x01 register");
  pc.write("C:\\VELTRANE\\english.MES", catalogue);

  RunResult result = pc.run("VELTRANE", stop());

  EXPECT_TRUE(result.shows("Esc\u2190[31mred\u263A register")) << result.output;  // ← ☺
  for (char c : result.output)
    ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << "a raw control byte " << int(c);
}

// The number of key screens is compared between two runs, so that those common to both do not have
// to be known.
struct ReadCountCase {
  const char* what;
  std::string fewer;
  std::string more;
  int extraScreens;
};

// The expected difference is the number of keys that the added input holds: three for "xyz",
// fourteen for the named keys, none for line ends and unknown names. A typed line counts as one
// read, so eight letters make no more screens than one.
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
    EXPECT_EQ(countScreens(more, "VELTRANE", "exit"), 1);
  }
}

// Types a step ahead only after the screen for it has come. Waiting for the dialogue a second time
// after x shows that a key which is no answer also leads to a new screen.
TEST(Headless, EachScreenArrivesBeforeTheReadWaits) {
  Pc pc;
  Session session = pc.start("VELTRANE");
  // Nothing is typed before a screen has come: a program that kept its
  // screen back would hang here.
  Screen dialogue = session.waitFor(line(noRegisterDialogue));
  EXPECT_TRUE(dialogue.shows("(C:\\VELTRANE\\SAVE)"));
  session.type("x");
  session.waitFor(line(noRegisterDialogue));
  session.type(accept());
  session.waitFor(line(firstRunPrompt));
  session.type("<Enter>");
  session.waitFor(line(askName));
  session.type("Piped<Enter>");
  session.waitFor(line(pressKeyAfterFirst));
  // Checked while the tracker waits for a key, so the file has to be written by then and not at
  // the end of the run.
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Piped\r\n");
  session.type("<Esc>");
  session.waitFor(line(secondRunPrompt));
  session.type("<Esc>");
  RunResult result = session.finish();
  EXPECT_TRUE(result.last().shows(line(closingNotice)));
  EXPECT_EQ(result.exitStatus, 0);
}

struct TypedNameCase {
  const char* what;
  std::string keys;  ///< typed at the name prompt, before the ending key
  std::string enter;
  // Held in code page 437 bytes. The check of the echo converts it to UTF-8 first.
  std::string name;  ///< what TEMP.DAT keeps
};

// Covers named keys, codes, raw bytes and skipped line ends in one typed line. In a<#130><#255>b
// the two codes become the bytes 0x82 and 0xFF, which the file keeps as they are and the screen
// shows as UTF-8.
TEST(Headless, KeyNotationInATypedLine) {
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
    // The <eNtEr> in front answers the first-run prompt and opens the name prompt. The case's own
    // keys start behind it.
    RunResult result = pc.run("VELTRANE", accept() + "<eNtEr>" + c.keys + c.enter);

    EXPECT_EQ(pc.read(saved("TEMP.DAT")), c.name + "\r\n") << result.output;
    EXPECT_TRUE(result.shows(line(askName) + utf8Of(c.name))) << "the echo, as UTF-8";
    EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
    // Bogus is the one unknown name in the table. It must be named on the error output, and the
    // other cases must leave that output empty.
    const bool unknownName = c.keys.find("Bogus") != std::string::npos;
    EXPECT_EQ(result.errors.find("Bogus") != std::string::npos, unknownName) << result.errors;
    if (!unknownName) {
      EXPECT_EQ(result.errors, "");
    }
  }
}

// At most one flag is set in a case. Neither set, as for <F2>, means that the key leads on to the
// name prompt.
struct PromptKeyCase {
  const char* what;
  std::string key;
  bool quits;     ///< Esc: the run ends, nothing recorded
  bool helps;     ///< F1: the help window
};

// The input ends right after the key. A key that does not quit therefore leaves the tracker at
// another read, which meets the end of the input and shows ^C; after Esc no ^C may appear.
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
    // Searching from the prompt's screen on keeps earlier screens out. Not found is negative, so
    // it also fails to exceed the prompt's index.
    EXPECT_EQ(result.screenShowing(" Help ", prompt) > prompt, c.helps) << result.output;
    EXPECT_EQ(result.shows(line(askName)), !c.quits && !c.helps) << result.output;
    EXPECT_EQ(result.last().shows("^C"), !c.quits) << "the input ran out at a key wait";
    EXPECT_TRUE(result.last().shows(line(closingNotice)));
    EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
    EXPECT_EQ(result.exitStatus, 0);
  }
}

struct BreakCase {
  const char* what;
  std::string keys;
};

// Breaks off the run at the dialogue, at the prompt and inside a typed line, once by running out
// of keys and once by a named break key. The outcome must be the same in all cases: ^C, the
// closing text, nothing recorded and exit code 0.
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
    ASSERT_GE(caret, 0) << end.text();
    EXPECT_EQ(rowShowing(end, line(closingNotice)), caret + 1) << "^C, a line end, then the closing text";
    EXPECT_EQ(countScreens(result, "VELTRANE", "exit"), 1);
    EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
    EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
    EXPECT_EQ(result.exitStatus, 0) << "the handler ends every program with 0";
  }
}

// ---- Programs ----

/// The keys of a first run that goes straight on into the second, which
/// starts the remover.
std::string bothRunsKeys() { return firstRunKeys("Both") + "<Enter><Enter>"; }

/// Checks the end of a second run: the remover started with the program
/// directory found, its screens on the same output between the tracker's.
void expectRemoverRunFrom(const RunResult& result, const std::string& running) {
  int prompt = result.screenShowing(line(secondRunPrompt));
  int start = result.screenShowing(running);
  // These assertions return from this helper alone. The calling test goes on after a failure here,
  // so callers should not rely on the helper to stop them.
  ASSERT_GE(prompt, 0) << result.output;
  ASSERT_GE(start, 0) << result.output;
  // The child's screens come between the prompt and the tracker's next
  // screen, which shows the line written before the child started.
  int firstChild = -1;
  // The test on firstChild keeps the first of the remover's screens, since later ones would
  // otherwise overwrite the index.
  for (std::size_t i = 0; i < result.screens.size(); ++i)
    if (result.screens[i].program == "Ripulo18" && firstChild < 0) firstChild = static_cast<int>(i);
  EXPECT_GT(firstChild, prompt) << result.output;
  EXPECT_LT(firstChild, start) << "the tracker waits for its child";
  // One exit screen from each program shows that the child ended by itself and that the tracker
  // ended once, after it.
  EXPECT_EQ(countScreens(result, "Ripulo18", "exit"), 1);
  EXPECT_EQ(countScreens(result, "VELTRANE", "exit"), 1);
  EXPECT_EQ(result.last().program, "VELTRANE");
  EXPECT_EQ(result.last().event, "exit");
  EXPECT_EQ(result.exitStatus, 0);
}

// Starts the tracker from three places and reads from the Running line which DOS path it worked
// out for itself, as the remover is started from that same directory.
TEST(Programs, OwnPathIsTheRealPathSeenThroughTheDrives) {
  {
    SCOPED_TRACE("started through a symbolic link on drive A:");
    Pc pc;
    pc.makeFolder("A:\\LINKS");
    // Link name and link folder both differ from the program's. UNINSTAL.INI and the name VELTRANE
    // can therefore be found only by following the link to the real file.
    fs::create_symlink(pc.host("C:\\VELTRANE\\VELTRANE"), pc.host("A:\\LINKS") + "/TRACKER");
    RunResult result =
        runLaunch(pc, {pc.host("A:\\LINKS") + "/TRACKER", pc.host("A:\\LINKS"), {}, {}, false}, bothRunsKeys());
    EXPECT_TRUE(result.shows(line(noRegisterDialogue))) << "UNINSTAL.INI found in C:\\VELTRANE";
    EXPECT_EQ(result.screens.front().program, "VELTRANE") << "the name is the real file's";
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
  }
  {
    SCOPED_TRACE("the longest drive root wins: D: is C:\\VELTRANE");
    Pc pc;
    // The suite's folder can now be reached as C:\VELTRANE and as the root of D:. The root of D:
    // covers more of the host path, so the remover must be shown as D:\Ripulo18.
    fs::create_directory_symlink(pc.host("C:\\VELTRANE"), pc.root + "/prefix/dosdevices/d:");
    RunResult result = pc.run("VELTRANE", bothRunsKeys());
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   D:\\Ripulo18");
  }
  {
    SCOPED_TRACE("a folder on no drive is on Z:");
    Pc pc;
    const std::string outside = pc.root + "/outside";
    fs::create_directories(outside);
    // The files are copied, not linked, because a link would lead back to the folder on C: and
    // give that path again.
    for (const fs::directory_entry& entry : fs::directory_iterator(pc.host("C:\\VELTRANE")))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), outside + "/" + entry.path().filename().string());
    // Z: stands for the root of the host's file system. A host folder /x/outside becomes
    // Z:\x\outside: the letter goes in front, then the slashes are turned.
    std::string zPath = "Z:" + outside;
    std::replace(zPath.begin(), zPath.end(), '/', '\\');
    RunResult result = runLaunch(pc, {outside + "/VELTRANE", outside, {}, {}, false}, bothRunsKeys());
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   " + zPath + "\\Ripulo18");
  }
}

TEST(Programs, DriveMapOfTheDefaultPrefixAndOfAnOwnZ) {
  {
    SCOPED_TRACE("no WINEPREFIX: $HOME/.wine");
    Pc pc;
    const std::string home = pc.root + "/home";
    fs::create_directories(home);
    // The folder behind C: lies beside the prefix, at drive_c under the same root. The move thus
    // takes the drive links along and leaves the suite's files where they are.
    fs::rename(pc.root + "/prefix", home + "/.wine");
    RunResult result = runLaunch(
        pc, {pc.host("C:\\VELTRANE\\VELTRANE"), pc.host("C:\\VELTRANE"), {}, {{"HOME", home}}, true},
        bothRunsKeys());
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
  }
  {
    SCOPED_TRACE("relative links, as Wine makes them");
    Pc pc;
    // The old link must go first, since creating a symbolic link fails when the name is taken.
    fs::remove(pc.root + "/prefix/dosdevices/c:");
    // A relative target counts from the folder that holds the link: from prefix/dosdevices,
    // ../../drive_c leads to drive_c beside the prefix.
    fs::create_directory_symlink("../../drive_c", pc.root + "/prefix/dosdevices/c:");
    RunResult result = pc.run("VELTRANE", bothRunsKeys());
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
  }
  {
    SCOPED_TRACE("dosdevices has its own z:");
    Pc pc;
    const std::string zRoot = pc.root + "/drive_z";
    fs::create_directories(zRoot + "/SUITE");
    for (const fs::directory_entry& entry : fs::directory_iterator(pc.host("C:\\VELTRANE")))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), zRoot + "/SUITE/" + entry.path().filename().string());
    // With its own z: link the letter no longer stands for the host's root. The path shown must be
    // Z:\SUITE, counted from the link's target, and not the full host path behind Z:.
    fs::create_directory_symlink(zRoot, pc.root + "/prefix/dosdevices/z:");
    RunResult result = runLaunch(pc, {zRoot + "/SUITE/VELTRANE", zRoot + "/SUITE", {}, {}, false}, bothRunsKeys());
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   Z:\\SUITE\\Ripulo18");
  }
}

TEST(Programs, CtrlBreakAsASignalEndsTheProgramAtItsNextRead) {
  Pc pc;
  Session session = pc.start("VELTRANE");
  session.waitFor(line(noRegisterDialogue));
  // Sent after the dialogue has come, because a signal that arrives during start-up could meet the
  // process before it is ready to handle it.
  ASSERT_EQ(kill(session.pid, SIGINT), 0);
  // Were these keys acted on after the break, they would record the name Never, and TEMP.DAT would
  // give it away.
  session.type(accept() + "<Enter>Never<Enter>");
  RunResult result = session.finish();

  int caret = rowShowing(result.last(), "^C");
  ASSERT_GE(caret, 0) << result.output;
  EXPECT_EQ(rowShowing(result.last(), line(closingNotice)), caret + 1);
  EXPECT_FALSE(pc.exists(saved("TEMP.DAT"))) << "no key after the break is acted on";
  EXPECT_EQ(result.exitStatus, 0) << "the process exits, it is not killed by the signal";
}

struct TailCase {
  // Host arguments, one string each. A string may hold several words, and the list must not be
  // empty because the trace takes its first element.
  std::vector<std::string> arguments;
  std::string shown;
};

// The first word of the tail decides. "/? /h" and "/x /?" reach the program as one argument each;
// the first gives help for its /?, the second an error for its /x although /? follows.
TEST(Programs, CommandTailWords) {
  const std::vector<TailCase> cases = {
      {{"/?"}, " Help "},
      {{"/h"}, " Help "},
      {{"/H", "more"}, " Help "},
      {{"/x"}, "Error. Allowed parameters: /?,/h"},
      {{"/? /h"}, " Help "},  // one host argument holding two words: the first counts
      {{"/x /?"}, "Error. Allowed parameters: /?,/h"},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    Pc pc;
    RunResult result = pc.run("VELTRANE", "", c.arguments);
    EXPECT_TRUE(result.shows(c.shown)) << result.output;
    EXPECT_FALSE(result.shows(line(noRegisterDialogue))) << "any argument: the tracker does no work";
    // An empty savings directory shows that the run stopped before it recorded anything.
    EXPECT_EQ(pc.names(saveDir), Lines{});
    EXPECT_EQ(result.exitStatus, 0);
  }
}

TEST(Programs, ComspecNamesTheInterpreterShown) {
  Pc pc;
  // A path other than C:\COMMAND.COM, which the other tests see without this variable, so the text
  // shown must come from COMSPEC.
  pc.environment = {{"COMSPEC", "C:\\DOS\\COMMAND.COM"}};
  RunResult result = pc.run("VELTRANE", bothRunsKeys());
  expectRemoverRunFrom(result, "Running C:\\DOS\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
}

TEST(Programs, ChildScreensHaveTheSameForm) {
  Pc pc;
  pc.environment = {{"LINES", "50"}};
  RunResult result = pc.run("VELTRANE", bothRunsKeys());
  // The reader takes one height for the whole output. A child that fell back to 25 rows while its
  // parent used 50 would show up as a fault.
  StrictOutput strict = readStrictly(result.output, 50);
  EXPECT_EQ(strict.fault, "") << result.output;
  result.screens = strict.screens;  // the shared reader knows 25 rows only
  expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
}

TEST(Programs, ChildReadsTheKeysThatFollow) {
  Pc pc;
  // A child that asks for keys: the tracker's own program under the
  // remover's name (the same length, so its own-file check passes).
  pc.write("C:\\VELTRANE\\Ripulo18", pc.read("C:\\VELTRANE\\VELTRANE"));
  // The replaced file must be executable, or the tracker could not start it.
  fs::permissions(pc.host("C:\\VELTRANE\\Ripulo18"), fs::perms::owner_all, fs::perm_options::add);

  // The child's keys stand right behind the parent's in one input: the
  // parent must not have read them ahead.
  RunResult result = pc.run("VELTRANE", bothRunsKeys() + stop() + "xy");

  int child = -1;
  // The loop ends at the first screen of the child, so the screen after it is the child's reaction
  // to its one answer.
  for (std::size_t i = 0; i < result.screens.size() && child < 0; ++i)
    if (result.screens[i].program == "Ripulo18") child = static_cast<int>(i);
  ASSERT_GE(child, 0) << result.output;
  EXPECT_TRUE(result.screens[child].shows(line(noRegisterDialogue))) << result.screens[child].text();
  EXPECT_EQ(result.screens[child + 1].program, "Ripulo18");
  EXPECT_TRUE(result.screens[child + 1].shows(line(closingNotice))) << "the child took its stop key";
  EXPECT_FALSE(result.shows("^C")) << "no one found the input at its end before the last key";
  EXPECT_EQ(result.last().program, "VELTRANE");
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(Programs, MissingConfigurationIsReportedByTheTracker) {
  Pc pc;
  pc.remove("C:\\VELTRANE\\UNINSTAL.INI");
  RunResult result = pc.run("VELTRANE", "");
  // The language is set in the missing file, so no catalogue can be chosen and the message has to
  // come in both languages.
  EXPECT_TRUE(result.last().shows("Il programma necessita del file UNINSTAL.INI nella sua directory"))
      << result.output;
  EXPECT_TRUE(result.last().shows("(Program needs UNINSTAL.INI file in its directory.)"));
  EXPECT_FALSE(result.shows(line(noRegisterDialogue)));
  EXPECT_FALSE(pc.exists("C:\\VELTRANE\\UNINSTAL.INI")) << "nothing writes it anew";
  EXPECT_FALSE(result.shows("^C")) << "the exit handler's key read at the input's end is Enter";
  EXPECT_EQ(result.exitStatus, 0);
}

// Waits for the remover's and the consolidator's own start-up: both programs
// are still stand-ins that start the PC and end through it.
TEST(Programs, DISABLED_MissingConfigurationIsReportedByTheRemoverAndTheConsolidator) {
  for (const char* program : {"Ripulo18", "TIDY!"}) {
    SCOPED_TRACE(program);
    Pc pc;
    pc.remove("C:\\VELTRANE\\UNINSTAL.INI");
    RunResult result = pc.run(program, "", {"C:\\ELSEWHERE"});
    EXPECT_TRUE(result.shows("Il programma necessita del file UNINSTAL.INI nella sua directory")) << result.output;
    // The wording is compared to the letter: here it says "his directory", while the tracker's
    // message says "its directory".
    EXPECT_TRUE(result.shows("(Program needs UNINSTAL.INI file in his directory.)"));
    EXPECT_EQ(result.exitStatus, 0);
  }
}

// Waits for the remover's and the consolidator's own start-up: both programs
// are still stand-ins that start the PC and end through it.
TEST(Programs, DISABLED_RemoverAndConsolidatorReportAFatalErrorAndWaitForAKey) {
  for (const char* program : {"Ripulo18", "TIDY!"}) {
    SCOPED_TRACE(program);
    Settings settings;
    // No file of this language is installed, so opening the catalogue fails with DOS error 2, file
    // not found.
    settings.language = "klingon";
    Pc pc(settings);
    RunResult result = pc.run(program, "", {"C:\\ELSEWHERE"});
    EXPECT_GE(result.screenShowing("err. n.2 - "), 0) << result.output;
    EXPECT_GE(countScreens(result, program, "key"), 1) << "the report waits for a key";
    EXPECT_EQ(result.exitStatus, 0);
  }
}

struct FatalCase {
  const char* what;
  std::string language;
  // Set for the case where reading the configuration works and writing it back is refused.
  bool readOnlyConfig;
  // The DOS error number as text, since it is compared with what stands on the screen: 2 is file
  // not found, 5 access denied.
  std::string code;
  std::string text;  ///< the report's text line
};

TEST(Programs, FatalErrorIsReportedAndTheProcessStillEndsWithZero) {
  const std::vector<FatalCase> cases = {
      {"a catalogue that cannot be opened", "klingon", false, "2",
       "Undefined error; couldn't find klingon.err file."},
      {"a read-only UNINSTAL.INI written back, as root too", "english", true, "5",
       line(errorLabel) + " " + errorFileLine(5)},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.what);
    Settings settings;
    settings.language = c.language;
    Pc pc(settings);
    // Read-only still allows reading, so the run gets through the name entry and fails at the
    // write.
    if (c.readOnlyConfig) pc.setReadOnly("C:\\VELTRANE\\UNINSTAL.INI");
    RunResult result = pc.run("VELTRANE", firstRunKeys("Fatal"));

    const Screen& end = result.last();
    EXPECT_EQ(end.event, "exit");
    EXPECT_TRUE(end.shows(c.text)) << end.text();
    EXPECT_TRUE(showsAddressLine(end, c.code)) << end.text();
    EXPECT_EQ(countScreens(result, "VELTRANE", "exit"), 1);
    EXPECT_EQ(result.exitStatus, 0);
  }
}

// ---- Drives and paths ----

TEST(Drives, NotReadyDriveIsAskedAboutAndRetried) {
  Settings settings;
  // Adds a watched directory on D:. Its listing in the first run is what touches the drive, and
  // APPDIR names the list file, APPDIR.001.
  settings.dirLists.push_back({"D:\\APPS", "APPDIR"});
  Pc pc(settings);
  const std::string later = pc.root + "/later";
  fs::create_directory_symlink(later, pc.root + "/prefix/dosdevices/d:");  // points nowhere yet

  Session session = pc.start("VELTRANE");
  // All keys of the first run go in at once, yet the run must stop at the drive question, since
  // the listing cannot go on without an answer.
  session.type(firstRunKeys("Late drive"));
  Screen asked = session.waitFor("Abort, Retry, Fail?");
  EXPECT_TRUE(asked.shows("Not ready reading drive D")) << asked.text();
  EXPECT_FALSE(pc.exists(saved("WIN.001"))) << "the listing comes before the configuration files";

  // The diskette goes in; Retry finds it.
  fs::create_directories(later + "/APPS");
  std::ofstream(later + "/APPS/TOOL.EXE") << "MZ tool";
  session.type("R");
  session.waitFor(line(pressKeyAfterFirst));
  session.type("<Esc>");
  RunResult result = session.finish();

  // The listing holds the file that was added after the question, so Retry read the drive again.
  EXPECT_EQ(pc.lines(saved("APPDIR.001")), Lines{"TOOL.EXE"});
  EXPECT_EQ(pc.read(saved("WIN.001")), originalWinIni());
  EXPECT_EQ(result.exitStatus, 0);
}

// A drive link that leads nowhere and a missing link must both count as a drive that is not ready.
// The added A answers the question, and the run has to end before the configuration files are
// saved.
TEST(Drives, AbortAtTheNotReadyQuestionEndsTheProgram) {
  for (bool linkExists : {true, false}) {
    SCOPED_TRACE(linkExists ? "d: points nowhere" : "no d: at all");
    Settings settings;
    settings.dirLists.push_back({"D:\\APPS", "APPDIR"});
    Pc pc(settings);
    if (linkExists) fs::create_directory_symlink(pc.root + "/nowhere", pc.root + "/prefix/dosdevices/d:");
    RunResult result = pc.run("VELTRANE", firstRunKeys("No drive") + "A");
    int asked = result.screenShowing("Abort, Retry, Fail?");
    ASSERT_GE(asked, 0) << result.output;
    EXPECT_TRUE(result.screens[asked].shows("Not ready reading drive D"));
    // A negative index means that no screen shows the text: the wait after a completed first run
    // was not reached.
    EXPECT_LT(result.screenShowing(line(pressKeyAfterFirst)), 0);
    EXPECT_FALSE(pc.exists(saved("WIN.001")));
    EXPECT_EQ(result.last().event, "exit");
    EXPECT_EQ(result.exitStatus, 0);
  }
}

TEST(Drives, SavingsDirectoryOnADriveThatPointsNowhere) {
  Settings settings;
  settings.saveDir = "D:\\SAVE";
  Pc pc(settings);
  fs::create_directory_symlink(pc.root + "/nowhere", pc.root + "/prefix/dosdevices/d:");
  RunResult result = pc.run("VELTRANE", "");
  int failed = result.screenShowing(line(saveDirNotCreated));
  ASSERT_GE(failed, 0) << result.output;
  EXPECT_TRUE(result.screens[failed].shows("\"D:\\SAVE\""));
  // fs::exists follows links, so this checks that the tracker did not create the link's missing
  // target while it tried to make its savings directory.
  EXPECT_FALSE(fs::exists(pc.root + "/nowhere"));
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(Drives, DriveCThatPointsNowhere) {
  Pc pc;
  // The suite itself stays where it is; only the drive's link goes astray.
  fs::remove(pc.root + "/prefix/dosdevices/c:");
  // The savings directory lies on C:, so the first failure shown is that it could not be made,
  // although the program itself was found and started.
  fs::create_directory_symlink(pc.root + "/nowhere", pc.root + "/prefix/dosdevices/c:");
  RunResult result = pc.run("VELTRANE", firstRunKeys("No C"));
  EXPECT_TRUE(result.shows(line(saveDirNotCreated))) << result.output;
  EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
  EXPECT_EQ(result.last().event, "exit");
  EXPECT_EQ(result.exitStatus, 0);
}

// Lower case, forward slashes, a dot, a dot-dot and a trailing backslash must all lead to the same
// folder. The expected list is the same for each spelling.
TEST(Paths, WatchedDirectoryInAnySpelling) {
  const std::vector<std::string> spellings = {
      "C:\\WINDOWS\\SYSTEM", "c:\\windows\\system", "C:/Windows/System", "C:\\WINDOWS\\.\\SYSTEM",
      "C:\\VELTRANE\\..\\WINDOWS\\SYSTEM\\",
  };
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    Settings settings;
    settings.dirLists = {{spelling, "SYSDIR"}};
    Pc pc(settings);
    RunResult result = pc.run("VELTRANE", firstRunKeys("Spelled"));
    EXPECT_EQ(pc.lines(saved("SYSDIR.001")), (Lines{"GDI.EXE", "KRNL386.EXE", "VGA.DRV"})) << result.output;
  }
}

TEST(Paths, ConfiguredNamesMatchAnyCaseAndNewFilesKeepTheirs) {
  Settings settings;
  settings.saveDir = "c:\\veltrane\\save";
  settings.winDir = "c:\\windows";
  // The names differ in case from WIN.INI and SYSTEM.INI on disk. Finding the sources ignores that
  // difference, while the saved copies take the spelling given here: win.001 and System.001.
  settings.iniNames = {"win", "System"};
  settings.dirLists = {{"c:\\windows", "WinDir"}};
  Pc pc(settings);
  RunResult result = pc.run("VELTRANE", firstRunKeys("Cased"));

  // Sorted by byte value, where capitals come before small letters. This is why win.001 stands
  // behind WinDir.001.
  EXPECT_EQ(pc.names(saveDir), (Lines{"System.001", "TEMP.DAT", "WinDir.001", "win.001"})) << result.output;
  EXPECT_EQ(pc.read(saved("win.001")), originalWinIni());
  EXPECT_EQ(pc.lines(saved("WinDir.001")), (Lines{"NOTEPAD.EXE", "SYSTEM.INI", "WIN.COM", "WIN.INI"}));
}

TEST(Paths, LinksInsideADriveAreFollowed) {
  Settings settings;
  settings.dirLists = {{"C:\\LINKED", "LNKDIR"},
                       {"C:\\WINDOWS\\VIA\\SYSTEM", "VIADIR"},
                       {"C:\\LINKED\\..\\WINDOWS\\SYSTEM", "UPDIR"}};
  Pc pc(settings);
  // One link leaves the drive for a host folder; the other stays inside it.
  const std::string elsewhere = pc.root + "/elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere + "/FAR.EXE") << "MZ far";
  fs::create_directory_symlink(elsewhere, pc.host("C:\\LINKED"));
  // VIA leads back to the folder that contains it, so C:\WINDOWS\VIA\SYSTEM has to list the same
  // files as C:\WINDOWS\SYSTEM.
  fs::create_directory_symlink(pc.host("C:\\WINDOWS"), pc.host("C:\\WINDOWS") + "/VIA");
  pc.run("VELTRANE", firstRunKeys("Linked"));
  EXPECT_EQ(pc.lines(saved("LNKDIR.001")), Lines{"FAR.EXE"});
  EXPECT_EQ(pc.lines(saved("VIADIR.001")), (Lines{"GDI.EXE", "KRNL386.EXE", "VGA.DRV"}));
  // C:\LINKED\.. must mean C:\. Taken from the link's target it would be the folder above
  // elsewhere, which has no WINDOWS, and the list would not match.
  EXPECT_EQ(pc.lines(saved("UPDIR.001")), (Lines{"GDI.EXE", "KRNL386.EXE", "VGA.DRV"}))
      << ".. after a link goes back along the path named, not from the link's target";
}

TEST(Paths, AnExactMatchComesFirst) {
  Pc pc;
  // The tracker names the copy's source WIN.ini; the folder holds WIN.INI too.
  std::ofstream(pc.host("C:\\WINDOWS") + "/WIN.ini", std::ios::binary) << "[exact]\r\n";
  pc.run("VELTRANE", firstRunKeys("Exact"));
  // Both spellings exist side by side on the host, and their contents differ. The saved text shows
  // that the exact name was preferred to one that matches only without regard to case.
  EXPECT_EQ(pc.read(saved("WIN.001")), "[exact]\r\n");
}

TEST(Paths, HostNamesAsDosSeesThem) {
  Settings settings;
  settings.dirLists = {{"C:\\NAMES", "NAMDIR"}};
  Pc pc(settings);
  const std::string folder = pc.host("C:\\NAMES");
  fs::create_directories(folder);
  // Six of these ten names can be listed. The others hold a backslash, which separates folders in
  // DOS, a control byte, a byte that is not valid UTF-8, and a character without a place in code
  // page 437.
  for (const char* name : {"b.txt", "A.TXT", "C.txt", "NODOT", "_UNDER.TXT", "\xC3\x89T\xC3\x89.TXT",  // ÉTÉ
                           "BACK\\SL.TXT", "CTRL\x01.TXT", "BAD\xFF.TXT", "\xE6\x97\xA5.TXT"})  // 日
    std::ofstream(folder + "/" + name) << "x";
  std::ofstream(folder + "/.DOTTED") << "hidden by its name";
  fs::create_directories(folder + "/SUBDIR");
  // Read-only must not keep a file out of the list, unlike the hidden entries beside it.
  pc.setReadOnly("C:\\NAMES\\C.txt");
  pc.run("VELTRANE", firstRunKeys("Names"));
  // Case kept, the order of the upper-case forms, code page 437 in the list,
  // read-only files too; names DOS cannot express, dot names (hidden) and
  // folders are left out.
  EXPECT_EQ(pc.lines(saved("NAMDIR.001")),
            (Lines{"A.TXT", "b.txt", "C.txt", "NODOT", "_UNDER.TXT", "\x90T\x90.TXT"}))
      << pc.read(saved("NAMDIR.001"));
}

TEST(TextFiles, OverlongLineIsCutAndItsRestSkipped) {
  Pc pc;
  // Were the rest of the long line read as a line of its own, it would be
  // the first [RichiestaNome] of the file and make this a second run.
  std::string text = ";" + std::string(1000, 'x') + "[RichiestaNome]\r\nchiesto\r\n" + configText(Settings());
  // The long line starts with ; and has the section name from index 1,001 on. The true
  // configuration follows, so the first run must go by that and not by the tail of the long line.
  pc.write("C:\\VELTRANE\\UNINSTAL.INI", text);
  RunResult result = pc.run("VELTRANE", stop());
  EXPECT_TRUE(result.shows(line(noRegisterDialogue))) << result.output;
  EXPECT_FALSE(result.shows(line(secondRunPrompt)));
}

TEST(Files, DeletingAReadOnlyFileIsAccessDeniedAsRootToo) {
  Pc pc;
  pc.run("VELTRANE", firstRunKeys("Kept"));
  playInstaller(pc);
  // Linux decides about deleting by the rights on the folder, not on the file. The refusal
  // therefore has to come from the program's own check of the read-only state, which also makes it
  // hold for root.
  pc.setReadOnly(saved("TEMP.DAT"));
  RunResult second = pc.run("VELTRANE", "<Enter>");
  EXPECT_TRUE(pc.exists(saved("TEMP.DAT")));
  EXPECT_GE(second.screenShowing("Code: 5; Address: "), 0) << second.output;
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << "the run ended before the register line";
  // The failed second run leaves the section as the first run set it, so the name still counts as
  // asked.
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  EXPECT_EQ(second.exitStatus, 0);
}

struct RelativeCase {
  std::string saveDir;     ///< as UNINSTAL.INI gives it
  std::string currentDir;  ///< the DOS folder the tracker starts in
  std::string meant;       ///< the folder it names
};

// A bare name starts at the current folder, a leading backslash at the root of the current drive,
// and .. goes up from the current folder. A path with drive and root ignores the current folder:
// A:\DISK\SAVE stays the same when started from C:\VELTRANE.
TEST(Paths, PathsWithoutDriveOrRootStartAtTheCurrentFolder) {
  const std::vector<RelativeCase> cases = {
      {"SAVE2", "C:\\VELTRANE", "C:\\VELTRANE\\SAVE2"},
      {"SAVE2", "A:\\", "A:\\SAVE2"},
      {"\\SAVE3", "C:\\WINDOWS\\SYSTEM", "C:\\SAVE3"},
      {"..\\SAVE4", "C:\\VELTRANE\\SAVE", "C:\\VELTRANE\\SAVE4"},
      {"A:\\DISK\\SAVE", "C:\\VELTRANE", "A:\\DISK\\SAVE"},
  };
  for (const RelativeCase& c : cases) {
    SCOPED_TRACE(c.saveDir + " from " + c.currentDir);
    Settings settings;
    settings.saveDir = c.saveDir;
    Pc pc(settings);
    // Made beforehand so that the run finds its savings directory. A path read in another way
    // would put TEMP.DAT elsewhere, and the read below would not give the name.
    pc.makeFolder(c.meant);
    RunResult result = runLaunch(
        pc, {pc.host("C:\\VELTRANE\\VELTRANE"), pc.host(c.currentDir), {}, {}, false}, firstRunKeys("Here"));
    EXPECT_EQ(pc.read(c.meant + "\\TEMP.DAT"), "Here\r\n") << result.output;
  }
}

TEST(Paths, DotDotAboveTheDriveRootFindsNothing) {
  Settings settings;
  // On the host this path would work, since the folder behind C: is called drive_c and .. followed
  // by that name leads back into it. The empty list shows that .. is not followed above the
  // drive's root.
  settings.dirLists = {{"C:\\..\\drive_c\\WINDOWS", "UPDIR"}};
  Pc pc(settings);
  RunResult result = pc.run("VELTRANE", firstRunKeys("Jail"));
  EXPECT_TRUE(pc.lines(saved("UPDIR.001")).empty()) << "C:\\.. is no path: " << pc.read(saved("UPDIR.001"));
  EXPECT_EQ(result.exitStatus, 0);
}

// ---- DOS attributes in extended attributes ----

const char* const dosAttrib = "user.DOSATTRIB";
// Stands beside the attribute byte. Its content is not interpreted here; the tests check that it
// exists, copy it or remove it.
const char* const dosAttribStamp = "user.DOSATTRIB.stamp";

/// The attribute byte stored for a file; -1 when none is stored.
int storedAttributes(const Pc& pc, const std::string& dosPath) {
  // Without a stored text the result is -1, which differs from a stored 0x0. All bits of -1 are
  // set, so a check such as (value & 0x20) == 0 fails for a missing attribute instead of passing
  // by chance.
  std::optional<std::string> text = extendedAttribute(pc.host(dosPath), dosAttrib);
  return text ? dosAttributeByte(*text) : -1;
}

TEST(Attributes, FirstRunStoresTheArchiveBitClearedAndAStamp) {
  Pc pc;
  // The file system decides whether user attributes can be kept. Where it cannot, the test is
  // skipped instead of failing.
  if (!keepsExtendedAttributes(pc.root)) GTEST_SKIP() << "no user extended attributes here";
  pc.run("VELTRANE", firstRunKeys("Attributes"));

  for (const char* file : {"C:\\WINDOWS\\WIN.INI", "C:\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\NOTEPAD.EXE",
                           "C:\\WINDOWS\\SYSTEM\\GDI.EXE", "C:\\WINDOWS\\SYSTEM\\VGA.DRV"}) {
    SCOPED_TRACE(file);
    std::optional<std::string> text = extendedAttribute(pc.host(file), dosAttrib);
    ASSERT_TRUE(text.has_value()) << "the watched files are marked";
    EXPECT_TRUE(std::regex_match(*text, std::regex("0x[0-9a-fA-F]{1,2}")))
        << "the text 0x and the byte in hexadecimal, as Wine reads it: " << *text;
    int byte = dosAttributeByte(*text);
    // 0x20 is the archive bit, and other bits are left free: 0x01 passes, 0x21 does not.
    EXPECT_EQ(byte & 0x20, 0) << *text;
    EXPECT_TRUE(extendedAttribute(pc.host(file), dosAttribStamp).has_value());
  }
  // What the platform writes itself carries the archive bit.
  for (const std::string& file : {saved("WIN.001"), saved("TEMP.DAT"), saved("WINDIR.001")}) {
    SCOPED_TRACE(file);
    int byte = storedAttributes(pc, file);
    // A file without a stored byte is accepted too. If a byte is stored, its archive bit must be
    // set.
    EXPECT_TRUE(byte < 0 || (byte & 0x20) != 0) << byte;
  }
}

/// How another program changes WIN.INI between the tracker's runs, keeping
/// its size and its extended attributes.
enum class OutsideChange { inPlaceLater, replacedSameTime, stampDropped };

struct OutsideChangeCase {
  const char* what;
  OutsideChange change;
};

// After the first run has cleared the archive bit, WIN.INI is changed behind the platform's back.
// The stored byte still says clear in each case, so the second run has to notice the change by
// other means and save a marked copy.
TEST(Attributes, OutsideChangeOfTheSameSizeSetsTheArchiveBitAgain) {
  const std::vector<OutsideChangeCase> cases = {
      {"rewritten in place, a later time", OutsideChange::inPlaceLater},
      {"replaced by another file of the same size and time, attributes copied", OutsideChange::replacedSameTime},
      {"rewritten in place, the time put back, the stamp dropped as Wine leaves it",
       OutsideChange::stampDropped},
  };
  for (const OutsideChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    if (!keepsExtendedAttributes(pc.root)) GTEST_SKIP() << "no user extended attributes here";
    pc.run("VELTRANE", firstRunKeys("Rewrite"));
    const std::string winIni = pc.host("C:\\WINDOWS\\WIN.INI");
    ASSERT_EQ(storedAttributes(pc, "C:\\WINDOWS\\WIN.INI") & 0x20, 0);
    // Taken after the first run, so two of the cases can put the file back to the time at which
    // its attributes were stored.
    const fs::file_time_type before = fs::last_write_time(winIni);

    std::string edited = originalWinIni();
    // Old and new text are both eight characters long, so the file size cannot give the change
    // away.
    edited.replace(edited.find("Beep=yes"), 8, "Beep=off");
    switch (c.change) {
      case OutsideChange::inPlaceLater:
        pc.write("C:\\WINDOWS\\WIN.INI", edited);
        pc.touch("C:\\WINDOWS\\WIN.INI");
        break;
      case OutsideChange::replacedSameTime: {
        // Written beside the original and renamed over it, which puts a different file under the
        // same name.
        const std::string fresh = winIni + ".new";
        std::ofstream(fresh, std::ios::binary) << edited;
        for (const char* name : {dosAttrib, dosAttribStamp})
          ASSERT_TRUE(setExtendedAttribute(fresh, name, extendedAttribute(winIni, name).value_or("")));
        // Comes after the content is written, which would set a new time, and before the rename,
        // which keeps the time of the file.
        fs::last_write_time(fresh, before);
        fs::rename(fresh, winIni);
        break;
      }
      case OutsideChange::stampDropped:
        pc.write("C:\\WINDOWS\\WIN.INI", edited);
        fs::last_write_time(winIni, before);
        // With size and time as before, the missing stamp is the sign of change that this case
        // tests.
        ASSERT_TRUE(removeExtendedAttribute(winIni, dosAttribStamp));
        break;
    }
    ASSERT_EQ(storedAttributes(pc, "C:\\WINDOWS\\WIN.INI") & 0x20, 0) << "the stored text still says clear";

    RunResult second = pc.run("VELTRANE", "<Enter>");

    EXPECT_EQ(pc.read(saved("WIN.001")), originalWinIni()) << second.output;
    std::string marked = edited;
    // The second run's copy marks a changed line with ! in front, so Beep=off is expected as
    // !Beep=off and the other lines as they are.
    marked.replace(marked.find("Beep=off"), 8, "!Beep=off");
    EXPECT_EQ(pc.read(saved("WIN.003")), marked) << "WIN.INI read as changed";
    EXPECT_FALSE(pc.exists(saved("SYSTEM.003"))) << "SYSTEM.INI was not touched";
  }
}

struct OtherToolCase {
  const char* what;
  std::string stored;  ///< user.DOSATTRIB as another tool left it, without a stamp
  bool listed;         ///< an ordinary entry, found by the tracker's listing
};

// Bit 0x02 is hidden and 0x04 is system; a file with either is left out of the listing. 0x22 is
// hidden plus archive, 0x20 + 0x02, and stays out, while 0x20 alone is listed.
TEST(Attributes, HiddenAndSystemStoredByOtherToolsAreHonoured) {
  const std::vector<OtherToolCase> cases = {
      {"hidden, as Wine stores it", "0x2", false},
      {"system", "0x4", false},
      {"hidden and archive", "0x22", false},
      {"upper-case digits, Samba's trailing NUL", std::string("0X6\0", 4), false},
      {"archive only", "0x20", true},
      {"nothing set", "0x0", true},
  };
  for (const OtherToolCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    if (!keepsExtendedAttributes(pc.root)) GTEST_SKIP() << "no user extended attributes here";
    pc.write("C:\\WINDOWS\\OTHER.DAT", "from another tool");
    // Only the byte is stored and no stamp, as another tool would leave it. Hidden and system must
    // count all the same.
    ASSERT_TRUE(setExtendedAttribute(pc.host("C:\\WINDOWS\\OTHER.DAT"), dosAttrib, c.stored));
    pc.run("VELTRANE", firstRunKeys("Others"));
    Lines listed = pc.lines(saved("WINDIR.001"));
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "OTHER.DAT") != listed.end(), c.listed)
        << pc.read(saved("WINDIR.001"));
  }
}

TEST(Attributes, ReadOnlyFileIsListedAndKeepsItsPermission) {
  Pc pc;
  pc.setReadOnly("C:\\WINDOWS\\NOTEPAD.EXE");
  pc.run("VELTRANE", firstRunKeys("Read only"));
  EXPECT_EQ(pc.lines(saved("WINDIR.001")), (Lines{"NOTEPAD.EXE", "SYSTEM.INI", "WIN.COM", "WIN.INI"}));
  // The first run clears the archive bit of the files it lists, and that change must not give the
  // owner the write right back.
  EXPECT_EQ(fs::status(pc.host("C:\\WINDOWS\\NOTEPAD.EXE")).permissions() & fs::perms::owner_write,
            fs::perms::none)
      << "clearing the archive bit leaves read-only as it was";
}

// ---- Text files ----

TEST(TextFiles, ConfigurationWithLinuxLineEndsIsReadAndWrittenBackWithCrLf) {
  Pc pc;
  std::string text = configText(Settings());
  std::string linuxText;
  for (char c : text)
    if (c != '\r') linuxText += c;
  pc.write("C:\\VELTRANE\\UNINSTAL.INI", linuxText);

  RunResult result = pc.run("VELTRANE", firstRunKeys("Linux"));

  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Linux\r\n") << result.output;
  const std::string written = pc.read("C:\\VELTRANE\\UNINSTAL.INI");
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  // The input had no CR at all, so each CR found here was written by the tracker. Checking every
  // LF also covers lines that it merely copied.
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\n') {
      ASSERT_TRUE(i > 0 && written[i - 1] == '\r') << "a line written without CR: " << written;
    }
  }
}

TEST(TextFiles, CatalogueEditedOnLinuxReadsTheSame) {
  Pc pc;
  std::string linuxText;
  for (char c : pc.read("C:\\VELTRANE\\english.MES"))
    if (c != '\r') linuxText += c;
  pc.write("C:\\VELTRANE\\english.MES", linuxText);
  // Accepting the dialogue needs its letter line as well as its text, so the run reaches the
  // prompt only if both are read correctly without CR.
  RunResult result = pc.run("VELTRANE", accept());
  EXPECT_TRUE(result.shows(line(noRegisterDialogue))) << result.output;
  EXPECT_TRUE(result.shows(line(firstRunPrompt)));
  EXPECT_FALSE(result.shows("\u266A")) << "no CR left in a line";  // ♪, the glyph of CR
}

TEST(TextFiles, CtrlZEndsTheConfiguration) {
  Pc pc;
  // The language section stands only after the Ctrl-Z, where nothing reads.
  std::string text = configText(Settings());
  // Removes 19 characters: 8 for [Lingua], 7 for english and two line ends of 2 each.
  text.erase(text.find("[Lingua]\r\nenglish\r\n"), 19);
  pc.write("C:\\VELTRANE\\UNINSTAL.INI", text + "\x1A" + "[Lingua]\r\nenglish\r\n");
  RunResult result = pc.run("VELTRANE", stop());
  // The language cannot be known without this section, so the message comes in Italian and no
  // dialogue follows.
  EXPECT_TRUE(result.shows("Sezione [Lingua] non presente.")) << result.output;
  EXPECT_FALSE(result.shows(line(noRegisterDialogue)));
  EXPECT_EQ(result.exitStatus, 0);
}

}  // namespace
}  // namespace e2e
