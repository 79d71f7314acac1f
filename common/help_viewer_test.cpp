#include "common/help_viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "platform/console/screen_memory.h"
#include "platform/test_child.h"
#include "platform/test_pc.h"

namespace common {
namespace {

const char helpFile[] =
    "Not a topic\r\n"
    "Scelta nome\r\n"
    "Line one\r\n"
    "Line two\r\n"
    "@\r\n"
    "ELENCO FILES AGGIUNTI\r\n"
    "Added files\r\n"
    "@ end lines may carry text\r\n"
    "Cancellazione files\r\n"
    "@\r\n"
    "\r\n"
    "after the empty line\r\n"
    "@\r\n"
    "Inizio di Ripulo\r\n"
    "last topic, no end line\r\n";

/// The interior of a help window opened at (11, 2, 68, 20): columns 14 to 67,
/// rows 5 to 19, each cut after its last character, down to the last row with text.
std::vector<std::string> interiorLines() {
  std::vector<std::string> lines;
  for (int row = 5; row <= 19; ++row) {
    std::string line;
    for (int column = 14; column <= 67; ++column)
      line += static_cast<char>(platform::videoMemory()[((row - 1) * 80 + column - 1) * 2]);
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

/// Puts a key into the BIOS keyboard ring, as if typed while the program was busy.
void typeAhead(uint8_t character, uint8_t scanCode) {
  const uint16_t tail = platform::peekBiosWord(platform::biosKeyboardTail);
  platform::pokeBiosByte(tail, character);
  platform::pokeBiosByte(static_cast<uint16_t>(tail + 1), scanCode);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= platform::peekBiosWord(platform::biosKeyboardEnd))
    next = platform::peekBiosWord(platform::biosKeyboardStart);
  platform::pokeBiosWord(platform::biosKeyboardTail, next);
}

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetConsoleForTests();
    platform::resetIoStatus();
    pc.write("C:\\VELTRANE\\english.hel", helpFile);
    pc.write("C:\\VELTRANE\\short.hel", "Primo avviamento\r\ntext\r\n@\r\n");
    pc.write("C:\\VELTRANE\\tail.hel", "x\r\nCommand line\r\n");
    usePrograms(Program::remover);
  }

  static void usePrograms(Program program) {
    resetProgramState(program);
    programDir = "C:\\VELTRANE";
    config.language = "english";
  }

  platform::TestPc pc;
};

struct LookupCase {
  Program program;
  const char* language;
  const char* topic;
  std::vector<std::string> lines;
};

const char* programName(Program program) {
  return program == Program::tracker ? "tracker" : "remover";
}

void PrintTo(const LookupCase& c, std::ostream* out) {
  *out << programName(c.program) << " " << c.language << " \"" << c.topic << "\"";
}

class HelpLookup : public HelpTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(HelpLookup, ShowsTheTopicFromItsSecondRowAtColumnTwo) {
  const LookupCase& c = GetParam();
  usePrograms(c.program);
  config.language = c.language;
  showHelpTopic(c.topic, 11, 2, 68, 20, 2, 0);
  EXPECT_EQ(interiorLines(), c.lines);
}

const Program remover = Program::remover;
const Program tracker = Program::tracker;

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, HelpLookup,
    ::testing::Values(
        LookupCase{remover, "english", "Scelta nome", {"", " Line one", " Line two"}},
        LookupCase{tracker, "english", "scelta NOME", {"", " Line one", " Line two"}},
        // A topic line in capitals matches.
        LookupCase{remover, "english", "Elenco files aggiunti", {"", " Added files"}},
        // The end line right after the topic line: only the blank first row.
        LookupCase{remover, "english", "Cancellazione files", {}},
        // An empty topic is found at the first empty line.
        LookupCase{remover, "english", "", {"", " after the empty line"}},
        LookupCase{remover, "english", "Nessun argomento", {"No help available"}},
        LookupCase{tracker, "english", "Nessun argomento", {}},
        LookupCase{remover, "french", "Scelta nome", {"Help error."}},
        LookupCase{tracker, "french", "Scelta nome", {"File error."}},
        // A topic that runs to the end of the file: the tracker shows nothing.
        LookupCase{remover, "english", "Inizio di Ripulo", {"", " last topic, no end line"}},
        LookupCase{tracker, "english", "Inizio di Ripulo", {}},
        LookupCase{remover, "short", "Primo avviamento", {"", " text"}},
        LookupCase{tracker, "short", "Primo avviamento", {}},
        // A topic line that is the file's last line is no topic.
        LookupCase{remover, "tail", "Command line", {"No help available"}},
        LookupCase{tracker, "tail", "Command line", {}}));

TEST_F(HelpTest, ALongTopicScrollsTheInterior) {
  std::string text = "Long\r\n";
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
  pc.write("C:\\VELTRANE\\long.hel", text + "@\r\n");
  config.language = "long";
  showHelpTopic("Long", 11, 2, 68, 20, 2, 0);
  // Fifty lines are read; the interior of 15 rows keeps the last of them, and
  const std::vector<std::string> lines = interiorLines();
  // its last row is the blank one the last line ended on.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines.front(), " line 37");
  EXPECT_EQ(lines.back(), " line 50");
}

struct PopupCase {
  Program program;
  uint8_t frameAttribute;   // the help colours
  uint8_t normalAttribute;  // the colours after the help
};

void PrintTo(const PopupCase& c, std::ostream* out) { *out << programName(c.program); }

class HelpPopup : public HelpTest, public ::testing::WithParamInterface<PopupCase> {};

void reportColoursAtBreak() {
  std::printf("frame %02x interior %02x\n", platform::cellAttribute(13, 4),
              platform::cellAttribute(30, 10));
}

// The window as the user sees it while the help waits for its key; the input
// then ends, which acts as Ctrl-Break and ends the child through the handler.
TEST_P(HelpPopup, WindowSpansColumns13To68AndRows4ToRowsMinus5) {
  const PopupCase& c = GetParam();
  const platform::ChildOutcome child = platform::runInChild("", [&] {
    usePrograms(c.program);
    platform::installExitHandler(&reportColoursAtBreak);
    helpPopup("Scelta nome");
  });
  std::istringstream output(child.output);
  std::vector<std::string> rows;
  for (std::string line; std::getline(output, line);) rows.push_back(line);
  ASSERT_GE(rows.size(), 27u) << child.output;
  EXPECT_NE(rows[0].find(" key ==="), std::string::npos);
  const std::string margin(12, ' ');
  const std::string bar = [] {
    std::string s;
    for (int i = 0; i < 24; ++i) s += "\u2550";  // ═
    return s;
  }();
  EXPECT_EQ(rows[4], margin + "\u2554" + bar + " Help " + bar + "\u2557");  // ╔ ╗
  EXPECT_EQ(rows[5], margin + "\u2551" + std::string(54, ' ') + "\u2551");  // ║
  EXPECT_EQ(rows[6], margin + "\u2551 Line one" + std::string(45, ' ') + "\u2551");
  EXPECT_EQ(rows[7], margin + "\u2551 Line two" + std::string(45, ' ') + "\u2551");
  EXPECT_EQ(rows[20].substr(0, 15), margin + "\u255a");  // ╚
  EXPECT_EQ(rows[21], "");
  char colours[64];
  std::snprintf(colours, sizeof colours, "frame %02x interior %02x", c.frameAttribute,
                c.frameAttribute);
  EXPECT_NE(child.output.find(colours), std::string::npos) << child.output;
}

TEST_P(HelpPopup, ScreenWindowAndCursorComeBackWithTheNormalColours) {
  const PopupCase& c = GetParam();
  usePrograms(c.program);
  platform::setTextAttribute(0x4E);
  for (int row = 1; row <= 25; ++row) {
    platform::moveCursor(row, row);
    platform::writeText("under the help " + std::to_string(row));
  }
  platform::setWindow(5, 3, 60, 22);
  platform::setTextAttribute(0x71);
  platform::writeText("in a window");
  platform::moveCursor(7, 9);
  std::vector<uint8_t> before(platform::videoMemory(), platform::videoMemory() + 4000);

  typeAhead('q', 0x10);
  helpPopup("Scelta nome");

  EXPECT_EQ(std::memcmp(before.data(), platform::videoMemory(), 4000), 0);
  const platform::WindowCorners window = platform::windowCorners();
  EXPECT_EQ((std::vector<int>{window.left, window.top, window.right, window.bottom}),
            (std::vector<int>{4, 2, 59, 21}));
  EXPECT_EQ(platform::cursorColumn(), 7);
  EXPECT_EQ(platform::cursorRow(), 9);
  EXPECT_EQ(platform::textAttribute(), c.normalAttribute);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, HelpPopup,
                         ::testing::Values(PopupCase{Program::remover, 0x20, 0x1E},
                                           PopupCase{Program::tracker, 0x12, 0x2F}));

struct KeyCase {
  Program program;
  std::vector<uint8_t> nextBytes;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << programName(c.program); }

class HelpKeys : public HelpTest, public ::testing::WithParamInterface<KeyCase> {};

// F1 closes the help, with "b" typed ahead while it was open: the remover
// leaves F1's scan code behind, the tracker takes it; the typed-ahead key
// arrives with character code 255.
TEST_P(HelpKeys, ClosingKeyAndKeysTypedAhead) {
  const KeyCase& c = GetParam();
  usePrograms(c.program);
  typeAhead(0, 59);
  typeAhead('b', 0x30);
  platform::feedKeysForTests("z");
  helpPopup("Scelta nome");
  std::vector<uint8_t> next;
  for (std::size_t i = 0; i < c.nextBytes.size(); ++i) next.push_back(platform::readKeyByte());
  EXPECT_EQ(next, c.nextBytes);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, HelpKeys,
                         ::testing::Values(KeyCase{Program::remover, {59, 255, 'z'}},
                                           KeyCase{Program::tracker, {255, 'z'}}));

}  // namespace
}  // namespace common
