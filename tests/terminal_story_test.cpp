// The whole story in one terminal, as a person lives it: in a tmux pane of
// 80x25 and of 80x50, VELTRANE's first run (with its help over the prompt),
// an installation while it waits, the second run, the remover it starts,
// the removal to A: with a bar for every file, the final prompts, and then
// TIDY! on the store. Every screen is looked at as it is shown: its frames
// whole and in their colours, the help window over the screen and the screen
// back as it was, and the terminal as it was once the programs are done.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/remover_store.h"
#include "tests/support/contract_support.h"
#include "tests/support/terminal_pane.h"

namespace e2e {
namespace {

/// The six characters of a frame style: corners, then the vertical and the
/// horizontal line.
struct FrameStyle {
  const char* topLeft;
  const char* topRight;
  const char* bottomLeft;
  const char* bottomRight;
  const char* vertical;
  const char* horizontal;
};
const FrameStyle doubleFrame = {"\u2554", "\u2557", "\u255a", "\u255d", "\u2551", "\u2550"};  // ╔╗╚╝║═
const FrameStyle listFrame = {"\u2553", "\u2556", "\u2559", "\u255c", "\u2551", "\u2500"};    // ╓╖╙╜║─

/// A rectangle of the screen, its corners counted from 1.
struct Box {
  int left, top, right, bottom;
};

/// What is wrong with the frame of the box: a cell that is not its line or
/// corner, or not in its colours; empty when it is whole. The top row may
/// hold a title between its lines.
std::string frameFault(const PaneScreen& screen, const Box& box, const FrameStyle& style, int foreground,
                       int background) {
  std::ostringstream fault;
  auto expect = [&](int column, int row, const char* glyph) {
    const Cell& cell = screen.at(column, row);
    if (glyph != nullptr && cell.glyph != glyph)
      fault << "(" << column << "," << row << ") is \"" << cell.glyph << "\", not \"" << glyph << "\"\n";
    else if (cell.foreground != foreground || cell.background != background)
      fault << "(" << column << "," << row << ") is in colours " << cell.foreground << " on " << cell.background
            << ", not " << foreground << " on " << background << "\n";
  };
  expect(box.left, box.top, style.topLeft);
  expect(box.right, box.top, style.topRight);
  expect(box.left, box.bottom, style.bottomLeft);
  expect(box.right, box.bottom, style.bottomRight);
  expect(box.left + 1, box.top, style.horizontal);
  expect(box.right - 1, box.top, style.horizontal);
  for (int column = box.left + 2; column < box.right - 1; ++column) expect(column, box.top, nullptr);
  for (int column = box.left + 1; column < box.right; ++column) expect(column, box.bottom, style.horizontal);
  for (int row = box.top + 1; row < box.bottom; ++row) {
    expect(box.left, row, style.vertical);
    expect(box.right, row, style.vertical);
  }
  return fault.str();
}

/// The number of characters of a UTF-8 text.
int characters(const std::string& text) {
  int count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

/// The column (from 1) at which a row shows the text; 0 when it does not.
int columnOf(const PaneScreen& screen, int row, const std::string& text) {
  const std::string shown = screen.row(row);
  const std::size_t at = shown.find(text);
  if (at == std::string::npos) return 0;
  return 1 + characters(shown.substr(0, at));
}

/// True when the text stands inside the box: on a row between its frame's,
/// from a column after its left side to one before its right side.
bool inside(const PaneScreen& screen, const Box& box, const std::string& text) {
  const int row = screen.rowShowing(text);
  const int column = row > 0 ? columnOf(screen, row, text) : 0;
  return row > box.top && row < box.bottom && column > box.left && column + characters(text) <= box.right;
}

/// A text n times.
std::string repeated(const std::string& text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

/// Every cell inside the box has the background.
bool insideIsOn(const PaneScreen& screen, const Box& box, int background) {
  for (int row = box.top + 1; row < box.bottom; ++row)
    for (int column = box.left + 1; column < box.right; ++column)
      if (screen.at(column, row).background != background) return false;
  return true;
}

/// The PC of the story: an earlier installation recorded, which stays, and a
/// destination for TIDY!.
struct StoryPc : Pc {
  StoryPc() {
    record(*this, {1, "Older", {"OLDER.EXE"}, {}, {"WIN.001"}});
    makeFolder("C:\\BACKUP");
  }
};

/// The shell of the pane: VELTRANE, a line read, TIDY! into C:\BACKUP, with
/// the terminal's modes noted before and after each, then a line read and
/// echoed.
std::string storyShell(const Pc& pc) {
  const std::string modes = shellQuoted(pc.root + "/modes.");
  return "cd " + shellQuoted(pc.host("C:\\VELTRANE")) + " && export WINEPREFIX=" + shellQuoted(pc.root + "/prefix") +
         " TERM=screen-256color LANG=C.UTF-8 && unset LINES COLUMNS COMSPEC; " +
         "stty -g >" + modes + "before; ./VELTRANE; stty -g >" + modes + "veltrane; echo VELTRANE has ended; " +
         "read go; ./TIDY! 'C:\\BACKUP'; stty -g >" + modes + "tidy; echo TIDY has ended; " +
         "read line; echo \"typed: $line\"; exec sleep 600";
}

/// Catalogue lines of the story besides the tracker's and the remover's
/// named ones.
enum StoryLine { browserKeys = 38, tidyDestLabel = 66, tidyDone = 64 };

/// Colours of the programs' screens.
enum Colour { black = 0, blue = 1, green = 2, cyan = 3, lightGrey = 7, lightRed = 12, yellow = 14, white = 15 };

/// The help window over a screen: its frame whole in the program's help
/// colours, with a text in it; a key closes it and the screen comes back as
/// it was.
void expectHelpOverTheScreen(TerminalPane& pane, int rows, int foreground, int background) {
  const PaneScreen before = pane.screen();
  pane.press("F1");
  const Box help = {13, 4, 68, rows - 5};
  const PaneScreen shown = pane.waitFor([&](const PaneScreen& screen) {
    return screen.shows(" Help ") && screen.at(help.right, help.bottom).glyph == doubleFrame.bottomRight;
  });
  EXPECT_EQ(frameFault(shown, help, doubleFrame, foreground, background), "") << shown.text();
  EXPECT_TRUE(insideIsOn(shown, help, background)) << shown.text();
  EXPECT_NE(shown.row(help.top + 2), "") << "the topic's text: " << shown.text();
  EXPECT_FALSE(shown.shows("No help available") || shown.shows("File error.") || shown.shows("Help error."));
  pane.type("x");
  const PaneScreen after = pane.waitFor([&](const PaneScreen& screen) { return screen == before; });
  EXPECT_TRUE(after == before) << "the screen came back as\n" << after.text() << "instead of\n" << before.text();
}

/// The screen once it shows the text; fails the test when it does not come.
PaneScreen awaited(TerminalPane& pane, const std::string& text) {
  PaneScreen screen = pane.waitFor(text);
  EXPECT_TRUE(screen.shows(text)) << "no screen showed \"" << text << "\"; the last:\n" << screen.text();
  return screen;
}

/// What the story's steps share: its PC, the pane it is lived in, the pane's
/// rows and the programs' main frame.
struct Story {
  StoryPc& pc;
  TerminalPane& pane;
  int rows;
  Box main;
};

/// VELTRANE's first run: its prompt in its frame, white on green, the help
/// over it, the installation's name typed, and the notice to install.
void firstRun(Story& story) {
  TerminalPane& pane = story.pane;
  const int rows = story.rows;
  const Box& main = story.main;
  // VELTRANE: the first-run prompt in its frame, white on green.
  PaneScreen screen = awaited(pane, line(firstRunPrompt));
  ASSERT_TRUE(screen.shows(line(firstRunPrompt)));
  EXPECT_EQ(frameFault(screen, main, doubleFrame, white, green), "") << screen.text();
  EXPECT_TRUE(insideIsOn(screen, main, green)) << screen.text();
  const int banner = screen.rowShowing("VELTRANE: per ALLEGGERIRE Windows");
  EXPECT_EQ(screen.at(columnOf(screen, banner, "VELTRANE"), banner).foreground, black) << screen.text();
  EXPECT_EQ(screen.row(rows), "") << "the last row stays empty";
  expectHelpOverTheScreen(pane, rows, green, blue);

  pane.press("Enter");
  awaited(pane, line(askName));
  pane.type("Story");
  pane.press("Enter");
  screen = awaited(pane, line(pressKeyAfterFirst));
  ASSERT_TRUE(screen.shows(line(pressKeyAfterFirst)));
  EXPECT_EQ(frameFault(screen, main, doubleFrame, white, green), "") << screen.text();
}

/// The installation, while VELTRANE waits.
void installation(Story& story) {
  StoryPc& pc = story.pc;
  playInstaller(pc);
  pc.write("C:\\WINDOWS\\MYAPP.DAT", std::string(300000, 'd'));
}

/// The second run's prompt, with the installation's name.
void secondRun(Story& story) {
  TerminalPane& pane = story.pane;
  const Box& main = story.main;
  pane.type("x");
  PaneScreen screen = awaited(pane, line(secondRunPrompt));
  EXPECT_TRUE(screen.shows("Story)")) << screen.text();
  EXPECT_EQ(frameFault(screen, main, doubleFrame, white, green), "") << screen.text();
}

/// The remover that the second run starts, the list of what the
/// installation added, and its removal to A:.
void removerAndRemoval(Story& story) {
  StoryPc& pc = story.pc;
  TerminalPane& pane = story.pane;
  const int rows = story.rows;
  const Box& main = story.main;
  // The second run records the installation and starts the remover, yellow
  // on blue, its banner cyan and "Ripulo" light red.
  pane.type("x");
  PaneScreen screen = awaited(pane, line(startPrompt));
  ASSERT_TRUE(screen.shows(line(startPrompt)));
  EXPECT_EQ(frameFault(screen, main, doubleFrame, yellow, blue), "") << screen.text();
  EXPECT_TRUE(insideIsOn(screen, main, blue)) << screen.text();
  const int programme = screen.rowShowing(" Ripulo ");
  EXPECT_EQ(screen.at(columnOf(screen, programme, "Ripulo"), programme).foreground, lightRed) << screen.text();
  EXPECT_EQ(screen.at(columnOf(screen, programme, "Programma"), programme).foreground, cyan) << screen.text();
  expectHelpOverTheScreen(pane, rows, black, green);

  // The choice, and the list of what the installation added in its window.
  pane.type("x");
  screen = awaited(pane, "4 Story");
  EXPECT_TRUE(screen.shows(line(choiceHeading)) && screen.shows("1 Older")) << screen.text();
  pane.press("Down");
  pane.press("Enter");
  const Box list = {27, 9, 77, rows - 2};
  screen = pane.waitFor([&](const PaneScreen& shown) {
    return shown.shows(line(browserKeys)) && shown.at(list.right, list.bottom).glyph == listFrame.bottomRight;
  });
  EXPECT_EQ(frameFault(screen, list, listFrame, yellow, green), "") << screen.text();
  EXPECT_TRUE(insideIsOn(screen, list, green)) << screen.text();
  EXPECT_TRUE(screen.shows(listed("C:\\WINDOWS\\MYAPP.DAT", sizeField("300.000")))) << screen.text();
  EXPECT_EQ(frameFault(screen, main, doubleFrame, yellow, blue), "") << screen.text();

  // The removal: every file moved with a bar that reaches 100%.
  pane.type(deleteKey());
  awaited(pane, line(savedCopiesWarning));
  pane.type(yes());
  awaited(pane, line(removalQuestion));
  pane.type(yes());
  awaited(pane, line(goOn));
  pane.press("Enter");
  screen = awaited(pane, line(finalPrompt));
  ASSERT_TRUE(screen.shows(line(finalPrompt)));
  int bars = 0;
  for (int row = list.top + 1; row < list.bottom; ++row) {
    if (screen.row(row).find("Moving file ") == std::string::npos) continue;
    ++bars;
    const int bar = row + 1;
    EXPECT_EQ(columnOf(screen, bar, repeated("\u2588", 30) + "100%"), list.left + 1) << screen.text();  // █
    EXPECT_EQ(screen.at(list.left + 1, bar).foreground, yellow) << "the bar's cells";
    EXPECT_EQ(screen.at(list.left + 31, bar).foreground, lightGrey) << "the figure";
  }
  EXPECT_GE(bars, 2) << screen.text();
  EXPECT_EQ(pc.names("A:\\"), (Lines{"MYAPP.DAT", "MYAPP.DLL", "MYAPP.HLP", "SETUP.LOG", "WIN.004", "WIN.006"}));

  // The final prompt in the main frame, which stays whole (the list window
  // under it: RemoverFinalPrompt below).
  EXPECT_TRUE(inside(screen, main, line(finalPrompt))) << screen.text();
  EXPECT_EQ(frameFault(screen, main, doubleFrame, yellow, blue), "") << screen.text();
}

/// The final prompts: the remover's, then VELTRANE's closing notice, and the
/// terminal as it was once VELTRANE has ended.
void finalPrompts(Story& story) {
  StoryPc& pc = story.pc;
  TerminalPane& pane = story.pane;
  const Box& main = story.main;
  // Quit, the remover's closing key (its closing line starts where the
  // prompt ends: RemoverFinalPrompt), VELTRANE's closing notice in its frame
  // and its key.
  pane.type(quit());
  awaited(pane, line(normalEnd).substr(line(normalEnd).find(' ') + 1));
  pane.type("x");
  PaneScreen screen = awaited(pane, line(closingNotice));
  ASSERT_TRUE(screen.shows(line(closingNotice)));
  EXPECT_TRUE(inside(screen, main, line(closingNotice))) << screen.text();
  EXPECT_EQ(frameFault(screen, main, doubleFrame, white, green), "") << screen.text();
  pane.type("x");
  screen = awaited(pane, "VELTRANE has ended");
  ASSERT_TRUE(screen.shows("VELTRANE has ended"));
  EXPECT_EQ(hostBytes(pc.root + "/modes.veltrane"), hostBytes(pc.root + "/modes.before")) << "the terminal's modes";
  pane.press("Enter");
}

/// TIDY! on the store, the terminal as it was, and the shell after it.
void tidy(Story& story) {
  StoryPc& pc = story.pc;
  TerminalPane& pane = story.pane;
  // TIDY! on the store: plain lines, its closing message blinking yellow.
  awaited(pane, line(tidyDestLabel));
  pane.press("Enter");
  PaneScreen screen = awaited(pane, line(normalEnd));
  ASSERT_TRUE(screen.shows(line(tidyDone))) << screen.text();
  const int done = screen.rowShowing(line(tidyDone));
  EXPECT_EQ(screen.at(1, done).foreground, yellow) << screen.text();
  EXPECT_TRUE(screen.at(1, done).blinking);
  EXPECT_TRUE(screen.shows("Installations copied: 1.")) << screen.text();
  pane.type("x");
  screen = awaited(pane, "TIDY has ended");
  ASSERT_TRUE(screen.shows("TIDY has ended"));
  EXPECT_EQ(hostBytes(pc.root + "/modes.tidy"), hostBytes(pc.root + "/modes.before")) << "the terminal's modes";
  EXPECT_FALSE(hostBytes(pc.root + "/modes.before").empty());
  EXPECT_EQ(pane.display("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}"), "0 1 0 0\n")
      << "normal screen, cursor shown, keypad and cursor keys in their normal modes";
  EXPECT_EQ(pc.read("C:\\BACKUP\\NOMEINST.DAT"), "1 Older\r\n");
  EXPECT_EQ(pc.names("C:\\BACKUP"), (Lines{"NOMEINST.DAT", "WIN.001", "WINDIR.003"}));

  // The shell reads and echoes what is typed.
  pane.type("hello");
  pane.press("Enter");
  awaited(pane, "typed: hello");
}

/// The fatal failures of the running test so far.
int fatalFailures() {
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  int count = 0;
  for (int part = 0; part < result.total_part_count(); ++part)
    count += result.GetTestPartResult(part).fatally_failed() ? 1 : 0;
  return count;
}

void liveTheStory(int rows) {
  StoryPc pc;
  TerminalPane pane(80, rows, storyShell(pc));
  ASSERT_TRUE(pane.started());
  Story story = {pc, pane, rows, {2, 2, 79, rows - 1}};
  // A failed assertion ends the story where it failed, also in a step of
  // its own: what follows would only wait for screens that cannot come.
  for (void (*step)(Story&) : {firstRun, installation, secondRun, removerAndRemoval, finalPrompts, tidy}) {
    const int failuresBefore = fatalFailures();
    step(story);
    if (fatalFailures() > failuresBefore) return;
  }
}

TEST(TerminalStory, FromTheFirstRunToTheRemovalAndTidyInOneTerminal) {
  if (!tmuxThere()) GTEST_SKIP() << "no tmux here";
  for (int rows : {25, 50}) {
    SCOPED_TRACE("80x" + std::to_string(rows));
    liveTheStory(rows);
  }
}

// The final prompt stands clear of the list window's frame, and the closing
// line after the quit letter has a row of its own; on 25 rows and on 50 alike.
TEST(RemoverFinalPrompt, StandsClearOfTheListWindowsFrameAndTheClosingLineHasARowOfItsOwn) {
  for (const char* rows : {"25", "50"}) {
    SCOPED_TRACE(std::string(rows) + " rows");
    Pc pc;
    pc.environment = {{"LINES", rows}};
    record(pc, {});
    RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());
    const StrictOutput output = readStrictly(result.output, static_cast<std::size_t>(std::stoi(rows)));
    ASSERT_EQ(output.fault, "") << result.output;

    auto showing = [&output](const std::string& text, std::size_t from) {
      std::size_t at = from;
      while (at < output.screens.size() && !output.screens[at].shows(text)) ++at;
      return at;
    };
    const std::size_t prompt = showing(line(finalPrompt), 0);
    ASSERT_LT(prompt, output.screens.size()) << result.output;
    const Screen& screen = output.screens[prompt];
    const std::size_t listBottom = static_cast<std::size_t>(std::stoi(rows) - 3);
    EXPECT_EQ(screen.rows.at(listBottom),
              " \u2551" + std::string(24, ' ') + "\u2559" + repeated("\u2500", 49) + "\u255c \u2551")
        << "the list window's bottom row, ╙─...─╜:\n" << screen.text();
    const std::size_t closing = showing(line(normalEnd), prompt + 1);
    ASSERT_LT(closing, output.screens.size()) << result.output;
    const Screen& closed = output.screens[closing];
    const int row = rowShowing(closed, line(normalEnd));
    EXPECT_GE(row, 0) << "the closing line whole on one row:\n" << closed.text();
    if (row >= 0) {
      EXPECT_EQ(closed.rows[static_cast<std::size_t>(row)].find(line(finalPrompt)), std::string::npos)
          << "the closing line after the prompt:\n" << closed.text();
    }
  }
}

}  // namespace
}  // namespace e2e
