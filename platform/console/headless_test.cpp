/*
 * Pins down the text the headless console writes to standard output: a screen headed "key" before
 * a key is taken from standard input, and one headed "exit" at the end of the program. Tests that
 * read keys or end the program run a lambda through runInChild, whose first argument is the
 * child's input, and compare the captured output with screens that expectedScreen builds by hand.
 * The row count taken from LINES is checked directly and through a started program.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "platform/test_child.h"

namespace platform {
namespace {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetIoStatus();
    resetConsoleForTests();
  }
};

// The screen as the headless mode writes it, built by hand: the header and
// the given rows, blank rows up to `rows`.
std::string expectedScreen(const std::string& label, std::vector<std::string> lines,
                           int rows = 25) {
  std::string screen = "=== platform_tests " + label + " ===\n";
  // The added rows are empty strings, not 80 spaces, because screenRowText cuts the trailing
  // blanks of a row.
  lines.resize(static_cast<std::size_t>(rows));
  for (const std::string& line : lines) screen += line + "\n";
  return screen;
}

TEST_F(HeadlessTest, ScreenDumpIsAHeaderAndOneUtf8LinePerRow) {
  moveCursor(70, 1);
  writeText("\xC9\xCD\xBB   ");  // ╔═╗ and trailing blanks
  moveCursor(1, 3);
  writeText("caf\x82 \x01");  // café ☺
  // Starting at column 70 leaves 69 blanks on the left, which stay; the three blanks after the
  // frame are cut.
  EXPECT_EQ(screenDump("key"),
            expectedScreen("key", {std::string(69, ' ') + "╔═╗", "", "café ☺"}));
}

TEST_F(HeadlessTest, EveryKeyReadFromTheInputShowsTheScreenFirst) {
  ChildOutcome outcome = runInChild("ab<F1>line<Enter>", [] {
    writeText("first");
    readKeyByte();
    clearWindow();
    writeText("second");
    readKeyByte();
    readKeyByte();  // the F1: 0, and then its scan code without a new screen
    readKeyByte();
    writeText("typed: ");
    std::string line = readTypedLine();  // one key read, at its start
    writeText(line + "!");
    haltProgram(0);
  });
  EXPECT_EQ(outcome.exitStatus, 0);
  // The four key screens belong to a, b, F1 and the l of "line". The last one reads "secondtyped:"
  // because its trailing blank is cut; on the exit screen that blank shows, since the typed line
  // follows it.
  EXPECT_EQ(outcome.output, expectedScreen("key", {"first"}) + expectedScreen("key", {"second"}) +
                                expectedScreen("key", {"second"}) +
                                expectedScreen("key", {"secondtyped:"}) +
                                expectedScreen("exit", {"secondtyped: line", "line!"}));
}

TEST_F(HeadlessTest, KeyWaitingShowsTheScreenAndWaitsForTheNextKey) {
  ChildOutcome outcome = runInChild("k", [] {
    writeText("polling");
    // This does not spin: with the ring empty, keyWaiting shows the screen and blocks in fetchKey,
    // which stores the k. readKeyByte then finds it in the ring, so no second key screen is
    // written.
    while (!keyWaiting()) {
    }
    writeText(" ");
    writeChar(static_cast<char>(readKeyByte()));
    haltProgram(0);
  });
  EXPECT_EQ(outcome.output,
            expectedScreen("key", {"polling"}) + expectedScreen("exit", {"polling k"}));
}

TEST_F(HeadlessTest, FedKeysAndPausesWriteNothing) {
  ChildOutcome outcome = runInChild("", [] {
    feedKeysForTests("x");
    writeText("quiet");
    readKeyByte();
    pauseMs(60000);
  });
  EXPECT_EQ(outcome.output, "");
}

TEST_F(HeadlessTest, HeaderShowsControlBytesOfTheProgramNameAsGlyphs) {
  // This test program under a name with an Esc in it, playing the role that
  // reads two keys.
  char self[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
  std::filesystem::path copy = std::filesystem::path(self).parent_path() / "esc\x1b[1mname";
  std::error_code failed;
  // A file left by an earlier run would make create_hard_link fail, so it goes first. Where
  // linking fails anyway, the program is copied.
  std::filesystem::remove(copy, failed);
  std::filesystem::create_hard_link(self, copy, failed);
  if (failed) std::filesystem::copy_file(self, copy);
  ChildOutcome outcome = runInChild("ab", [&copy] {
    setenv("VELTRANE_TEST_CHILD", "keys", 1);
    execl(copy.c_str(), copy.c_str(), nullptr);
  });
  std::filesystem::remove(copy);
  EXPECT_NE(outcome.output.find("\n=== esc\u2190[1mname key ===\n"), std::string::npos)
      << outcome.output;
  EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos);
  EXPECT_NE(outcome.output.find("=== esc\u2190[1mname exit ===\n"), std::string::npos);
}

TEST_F(HeadlessTest, RowsComeFromLines) {
  struct Case {
    const char* lines;
    int rows;
  } cases[] = {{"43", 43}, {"50", 50}, {"30", 25}, {"", 25}, {nullptr, 25}};
  for (const Case& c : cases) {
    if (c.lines)
      setenv("LINES", c.lines, 1);
    else
      unsetenv("LINES");
    EXPECT_EQ(headlessRows(), c.rows) << (c.lines ? c.lines : "unset");
  }
  unsetenv("LINES");
}

TEST_F(HeadlessTest, FiftyRowScreenAfterStart) {
  ChildOutcome outcome = runInChild("", [] {
    setenv("LINES", "50", 1);
    char name[] = "platform_tests";
    char* argv[] = {name, nullptr};
    startProgram(1, argv);
    // A window of row 50 alone puts the text on the last row, so the dump must reach all 50 rows
    // to show it.
    setWindow(1, 50, 80, 50);
    writeText("bottom row");
    haltProgram(0);
  });
  std::vector<std::string> rows(50);
  rows[49] = "bottom row";
  EXPECT_EQ(outcome.output, expectedScreen("exit", rows, 50));
}

}  // namespace
}  // namespace platform
