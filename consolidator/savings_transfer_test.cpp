/*
 * Runs whole transfers from C:\SAVE to C:\BACKUP and checks the files, the new register, the
 * totals and the screen they leave. A test writes the source register and savings files, calls
 * transferSavings, and then reads the results back. The splitting of a register line and the
 * summary are also tested by themselves, the summary with totals set by hand. File contents
 * usually carry the source name, so a copy under a new suffix still shows where it came from.
 */
#include "consolidator/savings_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "consolidator/driver.h"
#include "consolidator/step_test_pc.h"
#include "consolidator/transfer_summary.h"

namespace consolidator {
namespace {

// The limit is tested at each digit, so 99999 is refused at its third digit, when the number
// reaches 999, and long digit strings cannot overflow. A tab does not count as the blank.
TEST(SavingsTransfer, RegisterLinesSplitAtTheFirstBlank) {
  struct Case {
    const char* line;
    bool valid;
    int16_t number;
    const char* rest;
  } cases[] = {
      {"1 First", true, 1, "First"},
      {"13 Two words  and more ", true, 13, "Two words  and more "},
      {"7 ", true, 7, ""},
      {"004 zeros", true, 4, "zeros"},
      {"0 nought", true, 0, "nought"},
      {"997 last", true, 997, "last"},
      {"998 beyond", false, 0, ""},
      {"99999 beyond", false, 0, ""},
      {"", false, 0, ""},
      {"12", false, 0, ""},
      {" 4 leading blank", false, 0, ""},
      {"x4 name", false, 0, ""},
      {"4x name", false, 0, ""},
      {"-4 name", false, 0, ""},
      {"4\tname", false, 0, ""},
  };
  for (const Case& c : cases) {
    RegisterLine split;
    EXPECT_EQ(splitRegisterLine(c.line, split), c.valid) << c.line;
    // A refused line leaves the split unfilled, so the number and rest in those rows are not
    // compared.
    if (!c.valid) continue;
    EXPECT_EQ(split.firstNumber, c.number) << c.line;
    EXPECT_EQ(split.rest, c.rest) << c.line;
  }
}

// The first numbers 1, 7 and 13 become 1, 4 and 7, and the two suffixes after each move along with
// it: WIN.009 belongs to 7 + 2 and becomes WIN.006, which is 4 + 2.
TEST(SavingsTransfer, RenumbersInRegisterOrderAndCopiesEveryGroup) {
  StepTestPc t;
  t.pc.write("C:\\SAVE\\NOMEINST.DAT", "1 First\r\n7 Third one\r\n13 Fourth\r\n");
  for (const char* name : {"WINDIR.003", "WIN.007", "WIN.009", "SYSDIR.009", "WIN.013", "WIN.015", "TEMP.DAT",
                           "WIN.004"})
    t.pc.write(std::string("C:\\SAVE\\") + name, std::string("data of ") + name);

  transferSavings();

  EXPECT_EQ(t.pc.read("C:\\BACKUP\\NOMEINST.DAT"), "1 First\r\n4 Third one\r\n7 Fourth\r\n");
  EXPECT_EQ(t.names("BACKUP"), (std::set<std::string>{"NOMEINST.DAT", "WINDIR.003", "WIN.004", "WIN.006",
                                                      "SYSDIR.006", "WIN.007", "WIN.009"}));
  // The source has a WIN.004 of its own, but no register line covers number 4, so the name is free
  // for the copy of WIN.007.
  EXPECT_EQ(t.pc.read("C:\\BACKUP\\WIN.004"), "data of WIN.007");
  EXPECT_EQ(t.pc.read("C:\\BACKUP\\WIN.007"), "data of WIN.013");
  EXPECT_EQ(t.pc.read("C:\\BACKUP\\SYSDIR.006"), "data of SYSDIR.009");
  EXPECT_TRUE(notCopied.empty()) << "suffixes without files are no failure";
  EXPECT_EQ(installationsCopied, 3);
  // The progress line puts a blank on both sides of the old suffix but none between the second
  // label and the new one.
  EXPECT_TRUE(StepTestPc::shows("M62 013 M63007\n"));
  EXPECT_TRUE(StepTestPc::shows("M62 015 M63009\n"));
}

TEST(SavingsTransfer, LinesThatCannotBeRenumberedUseUpNoNumber) {
  StepTestPc t;
  t.pc.write("C:\\SAVE\\NOMEINST.DAT", "4 Kept\r\n\r\nx7 bad\r\n7\r\n1000 big\r\n7 Also kept\r\n 10 bad\r\n");
  for (const char* name : {"WIN.004", "WIN.007", "WIN.010", "WIN.1000"})
    t.pc.write(std::string("C:\\SAVE\\") + name, name);

  transferSavings();

  EXPECT_EQ(t.pc.read("C:\\BACKUP\\NOMEINST.DAT"), "1 Kept\r\n4 Also kept\r\n");
  EXPECT_EQ(t.names("BACKUP"), (std::set<std::string>{"NOMEINST.DAT", "WIN.001", "WIN.004"}));
  EXPECT_EQ(t.pc.read("C:\\BACKUP\\WIN.004"), "WIN.007");
  ASSERT_EQ(notCopied.size(), 5u);
  EXPECT_EQ(notCopied[0].what, "Register line 2 \"\"");
  EXPECT_EQ(notCopied[4].what, "Register line 7 \" 10 bad\"");
  EXPECT_EQ(notCopied[4].reason, "no number (0-997) and blank at its start");
  EXPECT_TRUE(StepTestPc::shows("Register line 7 skipped: it does not start with a number (0-997) and a blank:\n"
                                "\" 10 bad\"\n"));
}

TEST(SavingsTransfer, ALineTooLongToReadWholeIsSkippedNotCut) {
  StepTestPc t;
  // With its number and blank the line has 1102 characters, above the 1024 allowed. The transfer
  // reads at most 1025 of them, enough to tell that the line is too long.
  const std::string longLine = "4 " + std::string(1100, 'n');
  t.pc.write("C:\\SAVE\\NOMEINST.DAT", longLine + "\r\n7 Kept\r\n");
  t.pc.write("C:\\SAVE\\WIN.004", "WIN.004");
  t.pc.write("C:\\SAVE\\WIN.007", "WIN.007");

  transferSavings();

  EXPECT_EQ(t.pc.read("C:\\BACKUP\\NOMEINST.DAT"), "1 Kept\r\n");
  EXPECT_EQ(t.pc.read("C:\\BACKUP\\WIN.001"), "WIN.007");
  // A single entry shows that the unread end of the long line does not come back as a line of its
  // own.
  ASSERT_EQ(notCopied.size(), 1u);
  EXPECT_EQ(notCopied[0].what, "Register line 1");
  EXPECT_TRUE(StepTestPc::shows("Register line 1 skipped: too long (over 1024 characters):\n"));
}

TEST(SavingsTransfer, TheNumbersStopAt999AndWhatWasCopiedStays) {
  StepTestPc t;
  std::string lines;
  // The lines share the source number 1, which is not refused: each is a separate installation and
  // copies the same WIN.001 again under its own new suffix.
  for (int i = 1; i <= 335; ++i) lines += "1 Installation " + std::to_string(i) + "\r\n";
  t.pc.write("C:\\SAVE\\NOMEINST.DAT", lines);
  t.pc.write("C:\\SAVE\\WIN.001", "old WIN.INI");

  transferSavings();

  std::string expected;
  for (int i = 1; i <= 333; ++i) expected += std::to_string(3 * i - 2) + " Installation " + std::to_string(i) + "\r\n";
  EXPECT_EQ(t.pc.read("C:\\BACKUP\\NOMEINST.DAT"), expected);
  EXPECT_EQ(t.pc.read("C:\\BACKUP\\WIN.997"), "old WIN.INI");
  EXPECT_EQ(t.names("BACKUP").size(), 334u) << "333 copies and the register";
  EXPECT_EQ(installationsCopied, 333);
  // One entry stands for both lines left, 334 and 335.
  ASSERT_EQ(notCopied.size(), 1u);
  EXPECT_EQ(notCopied[0].what + ": " + notCopied[0].reason, "Register lines from 334 on: the numbers end at 999");
  EXPECT_TRUE(StepTestPc::shows("More than 333 installations: the numbers end at 999.\n"
                                "What was copied stays in C:\\BACKUP; register lines from 334 on were not copied."));
}

TEST(SavingsTransfer, LongNamesAndAnOldRegisterOfTheDestination) {
  StepTestPc t;
  // With "100 " in front the line has 259 characters, more than a Text255 can hold, so it must be
  // read and written without passing through one. No savings files exist for it, yet it counts as
  // copied.
  const std::string name(255, 'n');
  t.pc.write("C:\\SAVE\\NOMEINST.DAT", "100 " + name + "\r\n");
  t.pc.write("C:\\BACKUP\\nomeinst.dat", "1 Older store\r\n4 Gone\r\n");

  transferSavings();

  EXPECT_EQ(t.pc.read("C:\\BACKUP\\NOMEINST.DAT"), "1 " + name + "\r\n") << "replaced whole, the name uncut";
  EXPECT_EQ(t.names("BACKUP"), (std::set<std::string>{"NOMEINST.DAT"})) << "a new file in the old one's place";
}

TEST(SavingsTransfer, AnInstallationNotWhollyCopiedLeavesNoCopyAndNoLineAndKeepsItsNumber) {
  StepTestPc t;
  t.pc.write("C:\\SAVE\\NOMEINST.DAT", "1 First\r\n4 Second\r\n7 Third\r\n");
  for (const char* name : {"WIN.001", "WINDIR.003", "WIN.004", "SYSDIR.006", "WIN.006", "WIN.007"})
    t.pc.write(std::string("C:\\SAVE\\") + name, std::string("data of ") + name);
  // Second keeps the number 4, so its WIN.006 meets this file under the same name. The different
  // content makes that copy fail after others of the installation were made.
  t.pc.write("C:\\BACKUP\\WIN.006", "the destination's own");

  transferSavings();

  EXPECT_EQ(t.pc.read("C:\\BACKUP\\NOMEINST.DAT"), "1 First\r\n7 Third\r\n")
      << "Second is left out, and Third keeps the number it would have had";
  EXPECT_EQ(t.names("BACKUP"), (std::set<std::string>{"NOMEINST.DAT", "WIN.001", "WINDIR.003", "WIN.006", "WIN.007"}))
      << "the copies made for Second (WIN.004, SYSDIR.006) are gone again";
  // Only names that the transfer itself added are taken back, so the file that caused the failure
  // stays.
  EXPECT_EQ(t.pc.read("C:\\BACKUP\\WIN.006"), "the destination's own");
  EXPECT_EQ(installationsCopied, 2);
  ASSERT_EQ(notCopied.size(), 1u);
  EXPECT_EQ(notCopied[0].what, "4 Second");
  EXPECT_EQ(notCopied[0].reason, "C:\\BACKUP\\WIN.006 is there with other content");
}

// The summary has 16 rows at most. Fifteen failures fit below the heading; with 16 the last row is
// needed for the remainder, so 14 are listed and 2 counted, and with 40 it is 14 and 26.
TEST(SavingsTransfer, TheSummaryFitsItsRows) {
  struct Case {
    std::size_t failures;
    std::size_t rows;
    const char* last;
  } cases[] = {
      {0, 1, "Installations copied: 3."},
      {2, 3, "Installation 2: reason 2"},
      {15, 16, "Installation 15: reason 15"},
      {16, 16, "... and 2 more."},
      {40, 16, "... and 26 more."},
  };
  for (const Case& c : cases) {
    StepTestPc t;
    installationsCopied = 3;
    // The expected totals hold only if the list is empty at the start of each case.
    for (std::size_t i = 1; i <= c.failures; ++i)
      notCopied.push_back({"Installation " + std::to_string(i), "reason " + std::to_string(i)});
    // Only the first entry is made too long, so the last row can still be compared whole.
    if (c.failures > 0) notCopied[0].reason += std::string(200, '!');

    writeTransferSummary();

    const std::string shown = StepTestPc::shown();
    EXPECT_EQ(static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n')), c.rows) << shown;
    EXPECT_EQ(platform::screenRowText(static_cast<int>(c.rows)), c.last) << shown;
    // Without failures the only row is the one just compared.
    if (c.failures == 0) continue;
    EXPECT_EQ(platform::screenRowText(1), "Installations copied: 3; not wholly copied: " + std::to_string(c.failures) +
                                             " (left out of the new register):");
    const std::string cut = platform::screenRowText(2);
    EXPECT_EQ(cut.size(), 79u) << "a long entry is cut to one row";
    EXPECT_TRUE(cut.starts_with("Installation 1: reason 1!!!") && cut.ends_with("!...")) << cut;
  }
}

TEST(SavingsTransfer, FinalMessageSaysWhetherEverythingWasCopied) {
  for (bool existing : {false, true}) {
    StepTestPc t;
    t.pc.write("C:\\SAVE\\NOMEINST.DAT", "1 First\r\n4 Second\r\n");
    t.pc.write("C:\\SAVE\\WIN.001", "first");
    t.pc.write("C:\\SAVE\\WIN.006", "second");
    // First then meets other content under its new name and is left out, while Second is still
    // copied as number 4. The copy status is reset before each file, so at the end it tells
    // nothing of the earlier failure.
    if (existing) t.pc.write("C:\\BACKUP\\WIN.001", "kept");

    transferSavings();
    writeFinalMessage();

    EXPECT_EQ(t.pc.read("C:\\BACKUP\\WIN.001"), existing ? "kept" : "first") << "never overwritten";
    EXPECT_EQ(t.pc.read("C:\\BACKUP\\WIN.006"), "second") << "the last copy succeeded in both cases";
    EXPECT_EQ(t.pc.read("C:\\BACKUP\\NOMEINST.DAT"), existing ? "4 Second\r\n" : "1 First\r\n4 Second\r\n")
        << "no installation registered over a file of other content";
    // The message ends its line, so the cursor already stands one row below it.
    const int row = platform::cursorRow() - 1;
    EXPECT_EQ(platform::screenRowText(row), existing ? "Error." : "M64") << "an earlier failure counts too";
    EXPECT_EQ(platform::cellAttribute(1, row), 14 + 128) << "blinking yellow";
    // The mask keeps the blink bit with the text colour, so blinking must be off again as well.
    EXPECT_EQ(platform::textAttribute() & 0x8F, 7) << "back to light grey";
  }
}

}  // namespace
}  // namespace consolidator
