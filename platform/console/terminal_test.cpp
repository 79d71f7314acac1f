// The terminal backend in a real terminal: a small program draws a framed,
// coloured window through the console inside tmux and shows the codes of the
// keys it reads; the test looks at the pane and types keys into it.
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/program.h"
#include "platform/console/screen_memory.h"
#include "platform/test_child.h"

namespace platform {
namespace {

void drawFrame(int left, int top, int right, int bottom) {
  moveCursor(left, top);
  writeText("\xC9" + std::string(static_cast<std::size_t>(right - left - 1), '\xCD') + "\xBB");  // ╔═╗
  for (int row = top + 1; row < bottom; ++row) {
    moveCursor(left, row);
    writeText("\xBA");  // ║
    moveCursor(right, row);
    writeText("\xBA");
  }
  moveCursor(left, bottom);
  writeText("\xC8" + std::string(static_cast<std::size_t>(right - left - 1), '\xCD') + "\xBC");  // ╚═╝
}

// Its exit handler says how it ended and waits for a key, so that the pane
// stays to be looked at.
void closingKeyWait() {
  unhookExitHandler();
  writeLine("ended " + std::to_string(exitCode()));
  readKeyByte();
  setExitCode(0);
}

// The program that runs inside tmux.
void showKeyCodes() {
  startAsChildProgram();
  installExitHandler(closingKeyWait);
  setForeground(15);
  setBackground(1);
  clearWindow();
  drawFrame(1, 1, 80, 24);  // not row 25: its last cell would scroll the screen
  // A demo started by a demo (key r) is one level deeper.
  const char* levelText = std::getenv("VELTRANE_DEMO_LEVEL");
  int level = levelText == nullptr ? 0 : std::atoi(levelText);
  moveCursor(34, 1);
  setForeground(14);
  writeText(" Key codes " + std::to_string(level) + " ");
  setWindow(3, 3, 78, 22);
  setForeground(7);
  setBackground(4);
  clearWindow();
  writeLine("ready " + std::to_string(getpid()) + " rows " + std::to_string(screenRows()));
  for (;;) {
    uint8_t key = readKeyByte();
    if (key == 'q') haltProgram(0);
    if (key == 'w') {  // two lines at once, then work without console calls
      writeLine("first line");
      writeLine("second line");
      usleep(3000 * 1000);
      writeLine("work done");
      continue;
    }
    if (key == 'm') {  // what the help window does at its end
      writeLine("masking");
      readKeyByte();
      pauseMs(200);
      uint8_t start = peekBiosByte(biosKeyboardStart);
      for (int slot = 0; slot < 16; ++slot) pokeBiosByte(static_cast<uint16_t>(start + 2 * slot), 0xFF);
      continue;
    }
    if (key == 'r') {
      setenv("VELTRANE_DEMO_LEVEL", std::to_string(level + 1).c_str(), 1);
      uint16_t result = runProgram("C:\\COMMAND.COM", "/C " + programPath());
      writeLine("back " + std::to_string(result));
      continue;
    }
    writeText("key " + std::to_string(key));
    if (key == 0) writeText(" " + std::to_string(readKeyByte()));
    writeLine(" .");
  }
}
const bool terminalRole = addChildRole("terminal", showKeyCodes);

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The shell command that starts the demo.
std::string demoInvocation(const std::string& term) {
  char exe[PATH_MAX];
  if (realpath("/proc/self/exe", exe) == nullptr) return {};
  // LINES is for headless runs: the terminal's own size decides here.
  return "env VELTRANE_TEST_CHILD=terminal TERM=" + term + " LANG=C LINES=50 " +
         shellQuoted(exe);
}

// The same, quoted as the command of a pane.
std::string demoCommand(const std::string& term) { return shellQuoted(demoInvocation(term)); }

class Tmux {
 public:
  // A socket of its own for each server: a new server on the socket of one
  // just killed may find it still going away and fail to start.
  Tmux() : socket("veltrane-test-" + std::to_string(getpid()) + "-" + std::to_string(++servers)) {}
  ~Tmux() { run("kill-server"); }

  int run(const std::string& arguments) {
    std::string command =
        "tmux -L " + socket + " -f /dev/null " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  /// What a tmux command prints.
  std::string output(const std::string& arguments) {
    std::string command = "tmux -L " + socket + " -f /dev/null " + arguments + " 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
      pclose(pipe);
    }
    return text;
  }

  std::string capture() { return output("capture-pane -p -e -t demo"); }

  /// Starts the demo in a pane of that size.
  bool startDemo(int columns, int rows, const std::string& term = "screen-256color") {
    return startShell(columns, rows, demoCommand(term));
  }

  /// Runs a shell command (quoted for the shell) in a pane of that size.
  bool startShell(int columns, int rows, const std::string& command) {
    return run("-u new-session -d -s demo -x " + std::to_string(columns) + " -y " +
               std::to_string(rows) + " " + command) == 0;
  }

  /// True once the pane shows `part`, within a generous while.
  bool shows(const std::string& part) { return waitFor(part).find(part) != std::string::npos; }

  // The pane once it shows `part`; what it shows after a generous while else.
  std::string waitFor(const std::string& part) {
    std::string pane;
    for (int attempt = 0; attempt < 600; ++attempt) {
      pane = capture();
      if (pane.find(part) != std::string::npos) break;
      usleep(50 * 1000);
    }
    return pane;
  }

 private:
  static inline int servers = 0;
  std::string socket;
};

bool tmuxMissing() { return std::system("command -v tmux >/dev/null 2>&1") != 0; }

TEST(TerminalTest, FramedColouredWindowAndKeyCodesInTmux) {
  if (tmuxMissing()) GTEST_SKIP() << "no tmux here";
  // 16 colours, and 8 colours with bold for the bright ones; a C locale, in
  // which the backend has to choose UTF-8 itself.
  for (std::string term : {"screen-256color", "screen"}) {
    SCOPED_TRACE(term);
    if (std::system(("tput -T " + term + " longname >/dev/null 2>&1").c_str()) != 0) continue;
    Tmux tmux;
    ASSERT_TRUE(tmux.startDemo(100, 30, term));

    // A redraw reaches the pane row by row: the line of text is in it before
    // the frame's bottom row, which is waited for too.
    tmux.waitFor("ready");
    std::string pane = tmux.waitFor("\u255d");
    ASSERT_NE(pane.find("ready"), std::string::npos) << pane;
    EXPECT_NE(pane.find(" rows 25"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\u2554\u2550\u2550"), std::string::npos) << "╔══ in the pane:\n" << pane;
    EXPECT_NE(pane.find("\u255d"), std::string::npos) << "╝ in the pane:\n" << pane;
    EXPECT_NE(pane.find("Key codes"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\x1b["), std::string::npos) << "colours in the pane:\n" << pane;
    EXPECT_NE(pane.find("44m"), std::string::npos) << "a blue or red background:\n" << pane;

    tmux.run("send-keys -t demo Up");
    EXPECT_TRUE(tmux.shows("key 0 72 .")) << tmux.capture();
    tmux.run("send-keys -t demo F1");
    EXPECT_TRUE(tmux.shows("key 0 59 .")) << tmux.capture();
    struct {
      const char* key;
      const char* shown;
    } keys[] = {{"Home", "key 0 71 ."},  {"End", "key 0 79 ."},   {"PPage", "key 0 73 ."},
                {"NPage", "key 0 81 ."}, {"IC", "key 0 82 ."},    {"DC", "key 0 83 ."},
                {"F10", "key 0 68 ."},   {"Enter", "key 13 ."},   {"BSpace", "key 8 ."},
                {"Tab", "key 9 ."},      {"Escape", "key 27 ."}};
    for (const auto& k : keys) {
      tmux.run(std::string("send-keys -t demo ") + k.key);
      EXPECT_TRUE(tmux.shows(k.shown)) << k.key;
    }
    tmux.run("send-keys -t demo a Z");
    pane = tmux.waitFor("key 90 .");
    EXPECT_NE(pane.find("key 97 ."), std::string::npos) << pane;
    EXPECT_NE(pane.find("key 90 ."), std::string::npos) << pane;
    tmux.run("send-keys -t demo q");
  }
}

TEST(TerminalTest, ChildProgramTakesTheTerminalAndGivesItBack) {
  if (tmuxMissing()) GTEST_SKIP() << "no tmux here";
  Tmux tmux;
  ASSERT_TRUE(tmux.startDemo(100, 30));
  ASSERT_NE(tmux.waitFor("ready").find("Key codes 0"), std::string::npos) << tmux.capture();
  tmux.run("send-keys -t demo r");
  std::string pane = tmux.waitFor("Key codes 1");
  EXPECT_NE(pane.find("Key codes 1"), std::string::npos) << pane;
  tmux.run("send-keys -t demo Down");
  EXPECT_TRUE(tmux.shows("key 0 80 .")) << tmux.capture();
  tmux.run("send-keys -t demo q");
  EXPECT_TRUE(tmux.shows("ended 0")) << tmux.capture();
  tmux.run("send-keys -t demo x");  // the child's closing key
  pane = tmux.waitFor("back 0");
  EXPECT_NE(pane.find("back 0"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Key codes 0"), std::string::npos) << "drawn again:\n" << pane;
  EXPECT_EQ(pane.find("key 0 80 ."), std::string::npos) << "the child's screen is gone:\n" << pane;
  tmux.run("send-keys -t demo Up");  // the keypad is the parent's again
  EXPECT_TRUE(tmux.shows("key 0 72 .")) << tmux.capture();
  tmux.run("send-keys -t demo q");
}

TEST(TerminalTest, CtrlBreakSentAsASignalEndsAKeyWait) {
  if (tmuxMissing()) GTEST_SKIP() << "no tmux here";
  Tmux tmux;
  ASSERT_TRUE(tmux.startDemo(100, 30));
  std::string pane = tmux.waitFor("ready ");
  std::size_t ready = pane.find("ready ");
  ASSERT_NE(ready, std::string::npos) << pane;
  pid_t demo = std::atoi(pane.c_str() + ready + 6);
  ASSERT_GT(demo, 0) << pane;
  kill(demo, SIGINT);
  pane = tmux.waitFor("ended 255");
  EXPECT_NE(pane.find("^C"), std::string::npos) << pane;
  EXPECT_NE(pane.find("ended 255"), std::string::npos) << pane;
  tmux.run("send-keys -t demo q");
}

// A signal that ends the program leaves the terminal as it found it: its
// modes, the normal screen instead of the full-screen one, the cursor shown
// and the keypad in its normal mode.
TEST(TerminalTest, SignalThatEndsTheProgramRestoresTheTerminal) {
  if (tmuxMissing()) GTEST_SKIP() << "no tmux here";
  std::string folder = "/tmp/terminal-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    Tmux tmux;
    const std::string before = folder + "/before", after = folder + "/after";
    ASSERT_TRUE(tmux.startShell(
        100, 30,
        shellQuoted("stty -g >" + before + "; " + demoInvocation("screen-256color") + "; stty -g >" +
                    after + "; echo the shell goes on; exec sleep 60")));
    std::string pane = tmux.waitFor("ready ");
    std::size_t ready = pane.find("ready ");
    ASSERT_NE(ready, std::string::npos) << pane;
    pid_t demo = std::atoi(pane.c_str() + ready + 6);
    ASSERT_GT(demo, 0) << pane;
    EXPECT_EQ(tmux.output("display -p -t demo '#{alternate_on}'"), "1\n");
    kill(demo, signalNumber);
    pane = tmux.waitFor("the shell goes on");
    EXPECT_NE(pane.find("the shell goes on"), std::string::npos) << pane;
    EXPECT_EQ(readWholeFile(after), readWholeFile(before)) << "the terminal's modes";
    EXPECT_FALSE(readWholeFile(before).empty());
    EXPECT_EQ(tmux.output("display -p -t demo "
                          "'#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}'"),
              "0 1 0 0\n")
        << "normal screen, cursor shown, keypad and cursor keys in their normal modes";
  }
  std::filesystem::remove_all(folder);
}

// Too small a terminal shows what fits with the request to enlarge it; keys
// and Ctrl-C reach the program there, and once enlarged the whole screen is
// shown, never a blank one.
TEST(TerminalTest, SmallTerminalShowsWhatFitsAndAsksToGrow) {
  if (tmuxMissing()) GTEST_SKIP() << "no tmux here";
  Tmux tmux;
  ASSERT_TRUE(tmux.startDemo(70, 20));
  std::string pane = tmux.waitFor("enlarge");
  EXPECT_NE(pane.find("Please enlarge the terminal to 80 x 25 (now 70 x 20)"), std::string::npos)
      << pane;
  pane = tmux.waitFor("ready");
  EXPECT_NE(pane.find("Key codes"), std::string::npos) << pane;
  tmux.run("send-keys -t demo a");
  EXPECT_TRUE(tmux.shows("key 97 .")) << tmux.capture();
  tmux.run("send-keys -t demo C-c");
  pane = tmux.waitFor("ended 255");
  EXPECT_NE(pane.find("^C"), std::string::npos) << pane;
  EXPECT_NE(pane.find("ended 255"), std::string::npos) << pane;
  tmux.run("resize-window -t demo -x 90 -y 27");
  pane = tmux.waitFor("\u255d");
  EXPECT_NE(pane.find("\u255d"), std::string::npos) << "the frame's bottom row:\n" << pane;
  EXPECT_NE(pane.find("ended 255"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("enlarge"), std::string::npos) << pane;
  tmux.run("send-keys -t demo q");
}

// A change made right after a redraw is shown while the program goes on
// working without console calls, not only at its next one.
TEST(TerminalTest, ChangesAreShownWhileTheProgramWorks) {
  if (tmuxMissing()) GTEST_SKIP() << "no tmux here";
  Tmux tmux;
  ASSERT_TRUE(tmux.startDemo(100, 30));
  ASSERT_TRUE(tmux.shows("ready")) << tmux.capture();
  tmux.run("send-keys -t demo w");
  std::string pane = tmux.waitFor("second line");
  EXPECT_NE(pane.find("second line"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("work done"), std::string::npos) << "shown only after the work:\n" << pane;
  EXPECT_TRUE(tmux.shows("work done")) << tmux.capture();
  tmux.run("send-keys -t demo q");
}

// Keys typed ahead are in the keyboard ring when a program masks it, as on the
// PC: the key after the one that closed the help window arrives as 255.
TEST(TerminalTest, KeysTypedAheadAreMaskedInTheRing) {
  if (tmuxMissing()) GTEST_SKIP() << "no tmux here";
  Tmux tmux;
  ASSERT_TRUE(tmux.startDemo(100, 30));
  ASSERT_TRUE(tmux.shows("ready")) << tmux.capture();
  tmux.run("send-keys -t demo m");
  ASSERT_TRUE(tmux.shows("masking")) << tmux.capture();
  tmux.run("send-keys -t demo ab");
  std::string pane = tmux.waitFor("key 255 .");
  EXPECT_NE(pane.find("key 255 ."), std::string::npos) << pane;
  EXPECT_EQ(pane.find("key 98 ."), std::string::npos) << pane;
  tmux.run("send-keys -t demo q");
}

// A terminal that cannot place the cursor, and one that is unknown: the
// headless mode, said on standard error, with keys typed in its notation.
TEST(TerminalTest, TerminalThatCannotShowTheScreenFallsBackToHeadless) {
  if (tmuxMissing()) GTEST_SKIP() << "no tmux here";
  for (std::string term : {"dumb", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    Tmux tmux;
    ASSERT_TRUE(tmux.startDemo(100, 40, term));
    // The whole first screen: the frame's bottom row comes last.
    std::string pane = tmux.waitFor("\u255d");
    EXPECT_NE(pane.find("=== platform_tests key ==="), std::string::npos) << pane;
    EXPECT_NE(pane.find("TERM=" + term), std::string::npos) << pane;
    EXPECT_NE(pane.find("(headless mode)"), std::string::npos) << pane;
    EXPECT_NE(pane.find("ready"), std::string::npos) << pane;
    tmux.run("send-keys -t demo '<F1>x' Enter");
    pane = tmux.waitFor("key 120 .");
    EXPECT_NE(pane.find("key 0 59 ."), std::string::npos) << pane;
    EXPECT_NE(pane.find("key 120 ."), std::string::npos) << pane;
    tmux.run("send-keys -t demo q Enter");
  }
}

}  // namespace
}  // namespace platform
