/*
 * Checks what a program shows and which status it returns when it ends. Most tests run a body in a
 * child process with scripted keys, because the report ends its process, and then compare the
 * screens parsed from the child's output and its exit status. The fixture writes a catalogue and
 * an error file whose lines mostly carry their own numbers, so an expected row such as "catalogue
 * 53" names the line that must have been used. The last test calls the text writers in the test's
 * own process, since they return, and reads colours from the console.
 */
#include "common/exit_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "platform/test_child.h"
#include "platform/test_pc.h"

namespace common {
namespace {

/// One screen of the headless output: "key" or "exit", and its rows down to
/// the last one with text.
struct Screen {
  std::string kind;
  std::vector<std::string> rows;
  bool operator==(const Screen&) const = default;
};

// GoogleTest finds this operator by the argument's namespace and prints the rows of a failed
// comparison with it.
std::ostream& operator<<(std::ostream& out, const Screen& screen) {
  out << screen.kind << " {";
  for (const std::string& row : screen.rows) out << " \"" << row << "\"";
  return out << " }";
}

// Cuts the child's output at its "=== " header lines. Lines outside a header and the rows after it
// are skipped.
std::vector<Screen> screensOf(const std::string& output) {
  std::vector<Screen> screens;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // A size above 8 means that something stands between the opening "=== " and the closing "
    // ===".
    if (line.rfind("=== ", 0) == 0 && line.size() > 8) {
      const bool exit = line.ends_with(" exit ===");
      screens.push_back({exit ? "exit" : "key", {}});
      // Rows are taken by count, not up to the next header, so screen text that looks like a
      // header stays text.
      for (int row = 0; row < 25 && std::getline(lines, line); ++row) screens.back().rows.push_back(line);
      std::vector<std::string>& rows = screens.back().rows;
      while (!rows.empty() && rows.back().empty()) rows.pop_back();
    }
  }
  return screens;
}

std::string numberedLines(const std::string& text, int count) {
  std::string lines;
  for (int n = 1; n <= count; ++n) lines += text + " " + std::to_string(n) + "\r\n";
  return lines;
}

class ExitReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetConsoleForTests();
    platform::resetIoStatus();
    pc.write("C:\\VELTRANE\\UNINSTAL.INI", "[Lingua]\r\nenglish\r\n");
    // The answer-letter lines hold letters that a key can answer.
    std::string catalogue = numberedLines("catalogue", 89);
    // The "\r" makes the number match whole, so "catalogue 8" does not hit "catalogue 80". The
    // replacement is one character shorter than the match and leaves the "\r" in place, which
    // keeps the line numbering.
    for (const char* letters : {"catalogue 8\r", "catalogue 11\r", "catalogue 37\r", "catalogue 44\r"})
      catalogue.replace(catalogue.find(letters), std::string_view(letters).size() - 1, "ANS");
    pc.write("C:\\VELTRANE\\english.MES", catalogue);
    pc.write("C:\\VELTRANE\\english.err", numberedLines("error text", 120));
    start(Program::remover);
  }

  // The folder is set between the reset and the load: it stands whatever the reset does, and is
  // there when the language's files are looked for.
  static void start(Program program) {
    resetProgramState(program);
    programDir = "C:\\VELTRANE";
    loadMessageCatalogue();
  }

  /// Runs `body` as the program, its exit report installed, with the keys of `input`.
  platform::ChildOutcome run(Program program, const std::string& input,
                             const std::function<void()>& body) {
    // The state is set up again inside the child, before the body, so a body can change language,
    // flags or status after the catalogue is loaded.
    return platform::runInChild(input, [&] {
      start(program);
      installExitReport();
      body();
    });
  }

  platform::TestPc pc;
};

TEST_F(ExitReportTest, RemoverAndConsolidatorCloseANormalEndWithLine53) {
  for (Program program : {Program::remover, Program::consolidator}) {
    for (uint16_t code : {0, 255}) {
      const platform::ChildOutcome child = run(program, "x", [&] {
        // A status other than endError, which is what a program that sets none ends with, shows
        // that the value set here gets through, even with code 255.
        endStatus = endDone;
        platform::haltProgram(code);
      });
      EXPECT_EQ(child.exitStatus, endDone);
      // One key, then the window is cleared.
      EXPECT_EQ(screensOf(child.output),
                (std::vector<Screen>{{"key", {"catalogue 53"}}, {"exit", {}}}))
          << static_cast<int>(program) << " " << code;
    }
  }
}

TEST_F(ExitReportTest, CtrlBreakAtAPromptClosesLikeANormalEndAsNotDone) {
  // The Break ends the body's key wait; the x answers the wait of the report.
  const platform::ChildOutcome child =
      run(Program::remover, "<Break>x", [] { platform::readKeyByte(); });
  EXPECT_EQ(child.exitStatus, endNotDone);
  const std::vector<Screen> screens = screensOf(child.output);
  ASSERT_FALSE(screens.empty());
  // The last screen is the exit, the one before it the report's key wait. Counting from the end
  // leaves out whatever the prompt itself put before them.
  EXPECT_EQ(screens.end()[-2], (Screen{"key", {"^C", "catalogue 53"}}));
}

// A normal end gives the status the program set (endError where it set
// none); Ctrl-Break and a run-time error overrule it.
TEST_F(ExitReportTest, EveryEndGivesTheEndStatusTheProgramSetOrWhatOverrulesIt) {
  // Ctrl-Break also arrives as code 255, so the exit code alone cannot tell it from the program's
  // own 255; the two rows check that only the Break overrules the status.
  struct Case {
    const char* what;
    std::function<void()> end;
    int overruledBy;  ///< -1: the status set stands
  } cases[] = {
      {"a normal end", [] { platform::haltProgram(0); }, -1},
      {"the program's own 255", [] { platform::haltProgram(255); }, -1},
      {"Ctrl-Break", [] { platform::readKeyByte(); }, endNotDone},
      {"a run-time error", [] { platform::runError(101, {0x1234, 0x00ab}); }, endError},
  };
  for (const Case& c : cases) {
    for (Program program : {Program::tracker, Program::remover, Program::consolidator}) {
      // -1 leaves the status as the reset made it. Four ends, three programs and four statuses
      // make 48 child runs.
      for (int status : {-1, int{endDone}, int{endNotDone}, int{endError}}) {
        // All rows get the same keys. Where the body reads none, the Break meets the report's own
        // key wait, if it has one, and the expected status is still the one set.
        const platform::ChildOutcome child = run(program, "<Break>x", [&] {
          if (status >= 0) endStatus = static_cast<uint8_t>(status);
          c.end();
        });
        const int set = status >= 0 ? status : endError;
        EXPECT_EQ(child.exitStatus, c.overruledBy >= 0 ? c.overruledBy : set)
            << c.what << ", program " << static_cast<int>(program) << ", status set " << status;
      }
    }
  }
}

TEST_F(ExitReportTest, RunTimeErrorReports) {
  struct Case {
    Program program;
    bool errorFile;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {Program::remover, true,
       {"catalogue 70 error text 101", "err. n.101 - 1234:00ab", "catalogue 35"}},
      {Program::remover, false, {"catalogue 72", "err. n.101 - 1234:00ab", "catalogue 35"}},
      {Program::consolidator, true, {"err. n.101 - 1234:00ab", "catalogue 35"}},
  };
  for (const Case& c : cases) {
    const platform::ChildOutcome child = run(c.program, "x", [&] {
      // No .err file has this name. The catalogue is already loaded, so its messages still appear.
      if (!c.errorFile) config.language = "missing";
      platform::runError(101, {0x1234, 0x00ab});
    });
    EXPECT_EQ(child.exitStatus, endError);
    // The report stays on the screen after the key.
    EXPECT_EQ(screensOf(child.output),
              (std::vector<Screen>{{"key", c.rows}, {"exit", c.rows}}));
  }
}

// An error file that is there but cannot be read (a folder of that name): the
// report goes on without the text, waits for its key and ends with the error
// status.
TEST_F(ExitReportTest, ErrorFileThatCannotBeReadLeavesOnlyItsTextOut) {
  // The search for the error file also finds a folder, so the notice of a missing file is not
  // given; the failure comes only at the reading.
  pc.makeFolder("C:\\VELTRANE\\folder.err");
  struct Case {
    Program program;
    std::vector<Screen> screens;
  };
  const std::vector<std::string> removerRows = {"err. n.101 - 1234:00ab", "catalogue 35"};
  // The tracker has no "key" screen here because its run-time error report does not wait for a
  // key.
  const Case cases[] = {
      {Program::remover, {{"key", removerRows}, {"exit", removerRows}}},
      {Program::tracker, {{"exit", {"Code: 101; Address: 1234:00ab"}}}},
  };
  for (const Case& c : cases) {
    const platform::ChildOutcome child = run(c.program, "x", [] {
      config.language = "folder";
      platform::runError(101, {0x1234, 0x00ab});
    });
    EXPECT_EQ(child.exitStatus, endError) << static_cast<int>(c.program);
    EXPECT_EQ(screensOf(child.output), c.screens) << static_cast<int>(c.program);
  }
}

TEST_F(ExitReportTest, RemoverReportLeavesTheScreensLastRowAlone) {
  const platform::ChildOutcome child = run(Program::remover, "x", [] {
    platform::setTextAttribute(0x1E);
    platform::writeText("a dialogue");
    platform::moveCursor(1, 25);
    platform::writeText("the last row");
    platform::runError(2, {0x0001, 0x0002});
  });
  const std::vector<Screen> screens = screensOf(child.output);
  ASSERT_EQ(screens.size(), 2u);
  const std::vector<std::string>& rows = screens[0].rows;
  // Trailing empty rows are dropped in parsing, so 25 rows are left only because the last one
  // still has its text.
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "catalogue 70 error text 2");
  EXPECT_EQ(rows[1], "err. n.2 - 0001:0002");
  EXPECT_EQ(rows[23], "");
  EXPECT_EQ(rows[24], "the last row");
}

TEST_F(ExitReportTest, TrackerEnds) {
  struct Case {
    const char* what;
    uint16_t code;
    bool stop;
    bool clash;
    uint8_t status;  ///< what the tracker set
    std::vector<Screen> screens;
    int exitStatus;
  };
  // The stop flag counts only with code 0, the clash flag only with 255. So the clash with code 0
  // ends without text or key wait, and the run-time error shows no closing line although a stop
  // was requested. Its address is zero because haltProgram, unlike runError, is given none.
  const Case cases[] = {
      {"a step stopped the run", 0, true, false, endError,
       {{"key", {"catalogue 27"}}, {"exit", {"catalogue 27"}}}, endError},
      {"the end marker", 255, false, false, endDone,
       {{"key", {"catalogue 27"}}, {"exit", {"catalogue 27"}}}, endDone},
      {"the end marker after a clash", 255, false, true, endError,
       {{"key", {"catalogue 35"}}, {"exit", {"catalogue 35"}}}, endError},
      {"a clash or an argument", 0, false, true, endDone, {{"exit", {}}}, endDone},
      {"a run-time error", 101, true, false, endDone,
       {{"exit", {"catalogue 70 error text 101", "Code: 101; Address: 0000:0000"}}}, endError},
  };
  for (const Case& c : cases) {
    const platform::ChildOutcome child = run(Program::tracker, "x", [&] {
      stopRequested = c.stop;
      savingsClash = c.clash;
      endStatus = c.status;
      platform::haltProgram(c.code);
    });
    EXPECT_EQ(child.exitStatus, c.exitStatus) << c.what;
    EXPECT_EQ(screensOf(child.output), c.screens) << c.what;
  }
}

TEST_F(ExitReportTest, TrackerCalledDirectlyReportsOnce) {
  // The handler is unhooked before the process is halted, so the installed report does not run a
  // second time; a second run would add another "key" screen.
  const platform::ChildOutcome child = run(Program::tracker, "", [] {
    stopRequested = true;
    exitReport();
  });
  EXPECT_EQ(child.exitStatus, endError);
  // The input has ended: inside the report the key wait gets Enter at once.
  EXPECT_EQ(screensOf(child.output),
            (std::vector<Screen>{{"key", {"catalogue 27"}}, {"exit", {"catalogue 27"}}}));
}

TEST_F(ExitReportTest, ErrorTextsAndTheirColours) {
  struct Case {
    Program program;
    const char* language;
    uint16_t n;
    std::vector<std::string> rows;
    uint8_t firstRowAttribute;
  };
  // Error 500 lies past the 120 lines of the file, so its text is empty and the label stands
  // alone. French has no error file, and its notice keeps the colour in force.
  const Case cases[] = {
      {Program::remover, "english", 5, {"catalogue 70 error text 5"}, 0x0E},
      {Program::remover, "english", 500, {"catalogue 70"}, 0x0E},
      {Program::remover, "french", 5, {"catalogue 72"}, 0x07},
      {Program::tracker, "english", 5,
       {"catalogue 70 error text 5", "Code: 5; Address: 0000:0000"}, 0x0E},
      {Program::tracker, "french", 152,
       {"Undefined error; couldn't find french.err file.", "Code: 152; Address: 0000:0000"}, 0x07},
  };
  for (const Case& c : cases) {
    platform::resetConsoleForTests();
    start(c.program);
    // Set after start, so that only the error file's name changes and not the catalogue.
    config.language = c.language;
    if (c.program == Program::tracker)
      reportError(c.n);
    else
      showErrorText(c.n);
    std::vector<std::string> rows;
    // One row more than expected is read, to show that nothing was written below.
    for (int row = 1; row <= static_cast<int>(c.rows.size()) + 1; ++row)
      rows.push_back(platform::screenRowText(row));
    EXPECT_EQ(rows.back(), "");
    rows.pop_back();
    EXPECT_EQ(rows, c.rows) << c.n;
    EXPECT_EQ(platform::cellAttribute(1, 1), c.firstRowAttribute) << c.n;
    // The tracker's code line is still in the colour of the error text; the grey comes back only
    // after it, as the check of the current attribute shows.
    EXPECT_EQ(platform::cellAttribute(1, static_cast<int>(c.rows.size())), c.firstRowAttribute)
        << c.n;
    EXPECT_EQ(platform::textAttribute(), 0x07) << c.n;
  }
}

}  // namespace
}  // namespace common
