#include "remover/browser.h"

#include <gtest/gtest.h>

#include "conkit/line_list.h"
#include "platform/console/console.h"
#include "remover/step_test_pc.h"

namespace remover {
namespace {

/// A list of `lines` lines on a 25-row screen (10 lines a page).
void listOf(int lines) {
  listRows = 19;
  conkit::startLines();
  for (int i = 1; i <= lines; ++i) conkit::appendLine("line " + std::to_string(i), false);
  conkit::appendLine("", true);
  topLine = 1;
  conkit::lastKeyChar = 0;
}

TEST(Browser, TheRemovalQuestion) {
  struct Case {
    const char* keys;
    bool savedCopies;
    bool requested;
    bool stopped;
  } cases[] = {
      {"YY<Enter>", false, true, false},   // yes, then a key that goes on
      {"YY<Esc>", false, true, true},      // yes, then Esc: the driver drops the request
      {"YN", false, false, false},         // any other key at the question
      {"Y<F1>x" "Y<Enter>", false, true, false},  // F1 shows help and the question waits
      {"YYY<Enter>", true, true, false},   // the saved-copies warning answered yes
      {"YN", true, false, true},           // ... and no
      {"Y<Esc>", true, false, true},       // ... and Esc
      {"K", false, false, false},          // the keep letter asks nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StepTestPc pc;
    listOf(3);
    savedIniFound = c.savedCopies;
    platform::feedKeysForTests(c.keys);
    browseAddedFiles();
    EXPECT_EQ(removeRequested, c.requested);
    EXPECT_EQ(userStopped, c.stopped);
  }
}

TEST(Browser, PagingStopsAtTheEnds) {
  struct Case {
    const char* keys;
    int16_t top;
  } cases[] = {
      {"<Down>", 2}, {"<PgDn>", 11}, {"<PgDn><PgDn>", 16}, {"<PgDn><PgDn><Down>", 16},
      {"<Up>", 1},   {"<PgDn><PgUp>", 1}, {"<PgDn><Up>", 10},
      {"<End>", 16}, {"<End><Home>", 1}, {"<Home>", 1}, {"<End><Up>", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StepTestPc pc;
    listOf(25);
    platform::feedKeysForTests(c.keys);
    for (std::string_view keys = c.keys; !keys.empty(); keys.remove_prefix(keys.find('>') + 1))
      browseAddedFiles();
    EXPECT_EQ(topLine, c.top);
  }
}

TEST(Browser, AListOfOnePageDoesNotMove) {
  StepTestPc pc;
  listOf(5);
  platform::feedKeysForTests("<Down><PgDn>");
  browseAddedFiles();
  browseAddedFiles();
  EXPECT_EQ(topLine, 1);
}

}  // namespace
}  // namespace remover
