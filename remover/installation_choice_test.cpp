/*
 * Checks the path from register text to an installation's number: splitting a line, judging it,
 * choosing it by keys and finding it again on disk. The steps share the remover's global state, so
 * loading fills the lines that the choice screen shows, and the choice leaves the line and
 * occurrence that resolving looks for. Resolving reads the register file afresh, which lets a test
 * change it in between.
 */
#include "remover/installation_choice.h"

#include <gtest/gtest.h>

#include "platform/console/console.h"
#include "remover/step_test_pc.h"

namespace remover {
namespace {

/// The choice screen on a register of that text, answered with the keys.
void chooseFrom(StepTestPc& pc, const std::string& registerText, const char* keys) {
  pc.pc.write("C:\\SAVE\\NOMEINST.DAT", registerText);
  loadRegisterNames();
  listRows = 19;
  // The keys must end in Esc or in Enter on a usable line, as nothing else leaves the choice loop.
  platform::feedKeysForTests(keys);
  chooseInstallation();
}

TEST(InstallationChoice, FirstWordAndRestFrom) {
  struct Case {
    const char* line;
    const char* word;
    std::size_t position;
    const char* rest;
  } cases[] = {
      {"4 Paint Shop", "4", 3, "Paint Shop"},
      {"12 ", "12", 4, ""},
      {"noblank", "noblank", 8, ""},
      {" 4 lead", "", 2, "4 lead"},
      {"", "", 1, ""},
  };
  // In "12 " the blank is at index 2, so position becomes 4, one past the length of 3, and the
  // rest is empty.
  for (const Case& c : cases) {
    std::size_t position = 0;
    EXPECT_EQ(firstWord(c.line, position), c.word) << c.line;
    EXPECT_EQ(position, c.position) << c.line;
    EXPECT_EQ(restFrom(c.line, position), c.rest) << c.line;
  }
}

TEST(InstallationChoice, LinesThatCanBeChosen) {
  struct Case {
    const char* line;
    LineFault fault;
  } cases[] = {
      {"1 Editor", LineFault::usable},          {"4 Paint Shop", LineFault::usable},
      {"10 ", LineFault::usable},               {"004 zeros", LineFault::usable},
      {"997 last", LineFault::usable},          {"998 beyond", LineFault::numberTooLarge},
      {"99999999999 far", LineFault::numberTooLarge}, {"noblank", LineFault::noNumber},
      {"", LineFault::noNumber},                {" 4 lead", LineFault::noNumber},
      {"x7 name", LineFault::noNumber},         {"-3 minus", LineFault::noNumber},
      {"0 X", LineFault::numberNotGiven},       {"2 Hand edited", LineFault::numberNotGiven},
      {"3 three", LineFault::numberNotGiven},   {"996 near", LineFault::numberNotGiven},
      {"0010 zeros", LineFault::usable},
  };
  // 997 is 3 * 332 + 1 and passes, 996 is not of that form. The eleven nines stop accumulating at
  // 999, so the value cannot overflow.
  for (const Case& c : cases) EXPECT_EQ(faultOf(c.line), c.fault) << c.line;
}

TEST(InstallationChoice, TheHighlightedLineIsResolvedEvenAmongLinesOfOneName) {
  StepTestPc pc;
  pc.pc.write("C:\\VELTRANE\\UNINSTAL.INI", "[NomiFile]\r\nIni files: 0\r\nWatched dirs:   0\r\n");
  chooseFrom(pc, "1 Editor\r\n4 editor\r\n7 Editor\r\n10 Other\r\n", "<Down><Down><Enter>");
  EXPECT_FALSE(common::stopRequested);
  EXPECT_EQ(chosenLine, "7 Editor");
  EXPECT_EQ(chosenName, "Editor");
  resolveInstallation();
  EXPECT_FALSE(common::stopRequested);
  EXPECT_EQ(installNumber, 7);
  // The last number is 7 + 2 = 9, padded to three digits.
  EXPECT_EQ(addedListsSuffix(), "009");
}

TEST(InstallationChoice, APlainKeyRedrawsTheWholeList) {
  StepTestPc pc;
  chooseFrom(pc, "1 A\r\n4 B\r\n7 C\r\n", "xyz<Esc>");
  EXPECT_TRUE(common::stopRequested);
  for (const char* name : {"1 A", "4 B", "7 C"}) EXPECT_EQ(StepTestPc::rowsShowing(name), 1) << name;
}

TEST(InstallationChoice, ANumberTheTrackerNeverGivesIsNotResolved) {
  StepTestPc pc;
  pc.pc.write("C:\\VELTRANE\\UNINSTAL.INI", "[NomiFile]\r\nIni files: 0\r\nWatched dirs:   0\r\n");
  pc.pc.write("C:\\SAVE\\NOMEINST.DAT", "1 One\r\n2 Hand edited\r\n");
  // Set directly, because Enter on this line would be refused and the screen would stay open. The
  // line is found in the register, so it is faultOf that stops the run, before installNumber is
  // assigned.
  chosenLine = "2 Hand edited";
  chosenOccurrence = 1;
  resolveInstallation();
  EXPECT_TRUE(common::stopRequested);
  EXPECT_EQ(StepTestPc::rowsShowing("M30"), 1);
  EXPECT_EQ(installNumber, 0) << "no savings number to act on";
}

TEST(InstallationChoice, ALineGoneFromTheRegisterIsReported) {
  StepTestPc pc;
  chooseFrom(pc, "1 Editor\r\n4 Paint Shop\r\n", "<Down><Enter>");
  // The chosen line disappears after the choice, so the search reaches the end of the file without
  // a match.
  pc.pc.write("C:\\SAVE\\NOMEINST.DAT", "1 Editor\r\n");
  resolveInstallation();
  EXPECT_TRUE(common::stopRequested);
  EXPECT_EQ(StepTestPc::rowsShowing("M30"), 1);
}

}  // namespace
}  // namespace remover
