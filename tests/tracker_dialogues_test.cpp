// The tracker's dialogues and orderly ends, end to end: the no-register
// dialogue, Esc and F1 at the prompts, a missing TEMP.DAT, a savings clash and
// the command line. Each leaves [RichiestaNome] as the run's state requires.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "tests/support/contract_support.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

/// An extended key whose second byte is the code of letter k.
std::string extendedLetter(int k) {
  // The cast keeps a letter above 127 from becoming a negative number where char is signed. A
  // letter 'S', for instance, becomes "<0:83>": a zero byte, then the letter's code in decimal.
  return "<0:" + std::to_string(static_cast<unsigned char>(noRegisterLetter(k)[0])) + ">";
}

// One way of answering the no-register dialogue. The two outcomes vary separately: a run may go on
// with the same directory or with a newly typed one.
struct NoRegisterCase {
  const char* what;
  // Must also end the run: a case that goes on to the first-run prompt needs an Esc there, after
  // the dialogue's own answer.
  std::string keys;
  bool goesOn;          ///< the first-run prompt follows
  std::string saveDirAfter;  ///< [SaveDir] afterwards
};

TEST(TrackerDialogues, NoRegisterDialogueAnswers) {
  // Letters 1, 2 and 3 accept the directory, ask for another and stop. The lower-case row shows
  // that a typed key is raised to upper case before it is compared, and the last row that the byte
  // after an extended key's zero is compared like a plain key.
  const std::vector<NoRegisterCase> cases = {
      {"first letter accepts", noRegisterLetter(1) + "<Esc>", true, saveDir},
      {"the key is taken in upper case", std::string(1, static_cast<char>(std::tolower(noRegisterLetter(1)[0]))) + "<Esc>",
       true, saveDir},
      {"second letter asks for another directory", noRegisterLetter(2) + "C:\\OTHER<Enter><Esc>", true,
       "C:\\OTHER"},
      {"third letter stops", noRegisterLetter(3), false, saveDir},
      {"Esc stops", "<Esc>", false, saveDir},
      {"other keys and F1 wait again", "Z<F1> " + noRegisterLetter(3), false, saveDir},
      {"an extended key's second byte counts as a letter", extendedLetter(3), false,
       saveDir},
  };
  for (const NoRegisterCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new PC for each case, because an answer can rewrite [SaveDir] and the next case must start
    // from the default again.
    Pc pc;
    RunResult result = pc.run("VELTRANE", c.keys);

    int dialogue = result.screenShowing(line(5));
    // The index is negative when no screen matches, so this must stop the test before the index is
    // used. It leaves the whole test, so the cases after a failing one don't run.
    ASSERT_GE(dialogue, 0) << result.output;
    EXPECT_TRUE(result.screens[dialogue].shows("(C:\\VELTRANE\\SAVE)"));
    EXPECT_EQ(result.shows(line(firstRunPrompt)), c.goesOn) << result.output;
    EXPECT_TRUE(result.last().shows(line(closingNotice))) << result.last().text();
    // A directory typed in the dialogue stays in the settings even though the Esc at the following
    // prompt ends the run, while [RichiestaNome] still says that the first run is due.
    EXPECT_EQ(pc.section("[SaveDir]"), c.saveDirAfter);
    EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
    EXPECT_EQ(pc.names(saveDir), Lines{}) << "nothing stored";
    // Differs from the check above only in the C:\OTHER case, where both the refused directory and
    // the chosen one must be empty.
    EXPECT_EQ(pc.names(c.saveDirAfter), Lines{}) << "nothing stored";
  }
}

TEST(TrackerDialogues, OtherSavingsDirectoryIsCreated) {
  Pc pc;
  RunResult result = pc.run("VELTRANE", noRegisterLetter(2) + "C:\\OTHER<Enter><Esc>");
  EXPECT_TRUE(result.shows(line(askSaveDir))) << result.output;
  EXPECT_TRUE(result.shows(line(creatingSaveDir) + "\"C:\\OTHER\"")) << result.output;
  EXPECT_TRUE(std::filesystem::is_directory(pc.host("C:\\OTHER")));
}

// An installation takes three numbers for its files: 001 before, 002 after, 003 marked. The
// register's last entry here is 4, so the next free number is 4 + 3 = 7, and the first run's files
// end in .007.
TEST(TrackerDialogues, AnotherSavingsDirectoryWithARegisterGivesTheNumbers) {
  Pc pc;
  pc.write("C:\\OTHER\\NOMEINST.DAT", "4 There\r\n");
  RunResult result = pc.run("VELTRANE", noRegisterLetter(2) + "C:\\OTHER<Enter>" + firstRunKeys("Here", true));

  // The dialogue's answer stands for number 1; the register found there
  // decides the numbers the run writes.
  int prompt = result.screenShowing(line(firstRunPrompt));
  ASSERT_GE(prompt, 0) << result.output;
  // The prompt still shows 1, although the files below are written with 7. A change that makes the
  // two agree has to change this line as well.
  EXPECT_TRUE(result.screens[prompt].shows(line(13) + " 1")) << result.screens[prompt].text();
  EXPECT_EQ(pc.section("[SaveDir]"), "C:\\OTHER");
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  EXPECT_EQ(pc.names("C:\\OTHER"),
            (Lines{"NOMEINST.DAT", "SYSDIR.007", "SYSTEM.007", "TEMP.DAT", "WIN.007", "WINDIR.007"}));
  EXPECT_EQ(pc.read("C:\\OTHER\\TEMP.DAT"), "Here\r\n7\r\n") << "the number the files were written with";
  EXPECT_EQ(pc.names(saveDir), Lines{});
}

TEST(TrackerDialogues, MissingSavingsDirectoryIsCreated) {
  Settings settings;
  settings.saveDir = "C:\\NEWSAVE";
  // Only the setting names the directory; the folder itself doesn't exist when the run starts, so
  // the files read below prove that it was made.
  Pc pc(settings);
  RunResult result = pc.run("VELTRANE", firstRunKeys("App"));
  EXPECT_TRUE(result.shows(line(creatingSaveDir) + "\"C:\\NEWSAVE\"")) << result.output;
  EXPECT_EQ(pc.read("C:\\NEWSAVE\\TEMP.DAT"), "App\r\n1\r\n");
  EXPECT_EQ(pc.section("[SaveDir]"), "C:\\NEWSAVE");
}

TEST(TrackerDialogues, EscAtFirstRunPromptKeepsFirstRunDue) {
  Pc pc;
  // With a register in place the no-register dialogue doesn't come up, so the keys below go
  // straight to the first-run prompt.
  pc.write(saved("NOMEINST.DAT"), "1 Older\r\n");
  RunResult result = pc.run("VELTRANE", "<F1> <Esc>");

  int prompt = result.screenShowing(line(firstRunPrompt));
  ASSERT_GE(prompt, 0) << result.output;
  // The search starts from the prompt's screen, so a help screen shown before it would not satisfy
  // the check.
  EXPECT_GE(result.screenShowing(" Help ", prompt), 0) << "F1 shows the help at the prompt";
  EXPECT_FALSE(result.shows(line(askName)));
  EXPECT_TRUE(result.last().shows(line(closingNotice)));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
  EXPECT_EQ(pc.names(saveDir), Lines{"NOMEINST.DAT"}) << "no TEMP.DAT, nothing of the pass";
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Older\r\n");
}

/// True when every file directly in the folder still shows its archive bit:
/// no marking has touched it.
bool archiveBitsUntouched(const Pc& pc, const std::string& folder) {
  for (const std::string& name : pc.names(folder)) {
    // A file without the attribute counts as untouched. Where there is one, 0x20 is the DOS
    // archive bit: a byte of 0x21 (read-only and archive) passes, 0x01 makes the whole folder
    // fail.
    const std::optional<std::string> stored = extendedAttribute(pc.host(folder + "\\" + name), "user.DOSATTRIB");
    if (stored && !(dosAttributeByte(*stored) & 0x20)) return false;
  }
  return true;
}

// Covers the places where text is being typed rather than a single key chosen. The name is reached
// through the dialogue; the directory question comes first when [SaveDir] is empty or can't be
// created.
TEST(TrackerDialogues, EscWhereADirectoryOrANameIsTypedStopsWithNothingWritten) {
  struct Case {
    const char* what;
    std::string saveDirSetting;  ///< [SaveDir] before
    std::string keys;            ///< up to the Esc, and keys that must not be read
    std::string question;        ///< the question answered by Esc
  };
  const std::vector<Case> cases = {
      {"the name", saveDir, noRegisterLetter(1) + "<Enter>Half<Esc>", line(askName)},
      {"an empty [SaveDir]", "", "<Esc>", line(askSaveDir)},
      {"a savings directory that cannot be made", "Q:\\NOPE", "<Esc>", line(askSaveDir)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings settings;
    settings.saveDir = c.saveDirSetting;
    Pc pc(settings);
    // The file is compared as a whole, so a rewrite of any section shows up, not just of the two
    // named below.
    const std::string before = pc.read("C:\\VELTRANE\\UNINSTAL.INI");
    // The keys after the Esc are complete answers to the questions that could follow. A run that
    // went on reading would create C:\TYPED and carry on into the first run, and the checks below
    // would catch it.
    RunResult result = pc.run("VELTRANE", c.keys + "C:\\TYPED<Enter>" + noRegisterLetter(1) + "<Enter>Later<Enter><Enter>");

    EXPECT_TRUE(result.shows(c.question)) << result.output;
    EXPECT_TRUE(result.last().shows(line(closingNotice))) << result.last().text();
    // Ctrl-Break also ends with the closing notice and the same exit status, so the missing "^C"
    // is what tells the two endings apart.
    EXPECT_FALSE(result.last().shows("^C")) << "no Ctrl-Break: the Esc ended the run";
    EXPECT_EQ(result.exitStatus, statusNotDone);
    EXPECT_EQ(pc.read("C:\\VELTRANE\\UNINSTAL.INI"), before) << "[SaveDir] and [RichiestaNome] as they were";
    EXPECT_FALSE(pc.exists("C:\\TYPED")) << "the keys after the Esc are not read";
    EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
    EXPECT_TRUE(archiveBitsUntouched(pc, "C:\\WINDOWS"));
  }
}

TEST(TrackerDialogues, ASavingsDirectoryThatCannotBeMadeSaysWhy) {
  Settings settings;
  settings.saveDir = "Q:\\NOPE";
  Pc pc(settings);
  // The first text answers the directory question that follows the failure on Q:. C:\MADE has no
  // register either, so the dialogue comes next and its third letter ends the run.
  RunResult result = pc.run("VELTRANE", "C:\\MADE<Enter>" + noRegisterLetter(3));

  const int refused = result.screenShowing(line(3));
  ASSERT_GE(refused, 0) << result.output;
  const Screen& screen = result.screens[static_cast<std::size_t>(refused)];
  const int row = rowShowing(screen, "\"Q:\\NOPE\" ...");
  ASSERT_GE(row, 0) << screen.text();
  // The reason must stand on the row directly below the name and start right at the box's left
  // border, so a message elsewhere on the screen doesn't count.
  EXPECT_NE(screen.rows[static_cast<std::size_t>(row + 1)].find("\u2551" + line(70) + " Drive not ready "),
            std::string::npos)
      << "the DOS error's text under the name: " << screen.text();
  // The replacement directory is stored before the dialogue is answered: stopping there doesn't
  // bring Q:\NOPE back.
  EXPECT_EQ(pc.section("[SaveDir]"), "C:\\MADE") << result.output;
}

TEST(TrackerDialogues, CtrlBreakWhileTheNameIsTypedKeepsFirstRunDue) {
  Pc pc;
  RunResult result = pc.run("VELTRANE", noRegisterLetter(1) + "<Enter>Half<Break>");
  EXPECT_TRUE(result.shows(line(askName))) << result.output;
  EXPECT_TRUE(result.last().shows("^C"));
  EXPECT_TRUE(result.last().shows(line(closingNotice)));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
  EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
  EXPECT_EQ(result.exitStatus, statusNotDone);
}

TEST(TrackerDialogues, EscAtSecondRunPromptKeepsSecondRunDue) {
  Pc pc;
  pc.run("VELTRANE", firstRunKeys("Pending"));
  // The rest of the test means something only if the first run was completed, so it stops here
  // otherwise.
  ASSERT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  playInstaller(pc);

  RunResult result = pc.run("VELTRANE", "<F1> <Esc>");

  int prompt = result.screenShowing(line(secondRunPrompt));
  ASSERT_GE(prompt, 0) << result.output;
  EXPECT_GE(result.screenShowing(" Help ", prompt), 0);
  EXPECT_TRUE(result.last().shows(line(closingNotice)));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  // TEMP.DAT carries the name and the file number from the first run to the second; the Esc must
  // leave both for the next start.
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Pending\r\n1\r\n");
  EXPECT_EQ(pc.names(saveDir), (Lines{"SYSDIR.001", "SYSTEM.001", "TEMP.DAT", "WIN.001", "WINDIR.001"}))
      << "the first run's files wait for the second run";

  // Started again, the second run is still due and records the installation.
  pc.run("VELTRANE", "<Enter>");
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Pending\r\n");
}

TEST(TrackerDialogues, MissingTempDatStopsTheSecondRun) {
  Settings settings;
  // Puts the PC into a state that a first run would leave, but without the TEMP.DAT that belongs
  // to it.
  settings.nameAsked = "chiesto";
  Pc pc(settings);
  // Both starts use the same PC on purpose: the first failure must not change the state, so the
  // second start has to report the same thing.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    RunResult result = pc.run("VELTRANE", "<Enter>");
    EXPECT_TRUE(result.shows(line(tempMissing) + ":")) << result.output;
    EXPECT_FALSE(result.shows(line(secondRunPrompt)));
    EXPECT_TRUE(result.last().shows(line(closingNotice)));
    EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
    EXPECT_EQ(pc.names(saveDir), Lines{}) << "nothing stored";
  }
}

TEST(TrackerDialogues, EscAtSecondRunPromptInOneProcessKeepsSecondRunDue) {
  Pc pc;
  Session session = pc.start("VELTRANE");
  session.type(firstRunKeys("Later"));
  // Each wait ties the next key to the screen it is meant for, so the Esc is sent only once the
  // second-run prompt is up and can't end an earlier step.
  session.waitFor(line(pressKeyAfterFirst));
  session.type("<Enter>");
  session.waitFor(line(secondRunPrompt));
  session.type("<Esc>");
  RunResult result = session.finish();

  EXPECT_TRUE(result.last().shows(line(closingNotice))) << result.last().text();
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Later\r\n1\r\n");
  EXPECT_EQ(pc.names(saveDir), (Lines{"SYSDIR.001", "SYSTEM.001", "TEMP.DAT", "WIN.001", "WINDIR.001"}));
}

TEST(TrackerDialogues, SavingsClashEndsWithFirstRunDue) {
  // The run looks for every savings file it would write before it writes
  // any, and writes nothing of the installation when one is there.
  struct Case {
    const char* what;
    bool secondRun;
    std::string leftover;  ///< the savings file in the way
    Lines store;           ///< the savings directory afterwards
  };
  // The rows cover the three numbers of one installation, 001 before, 002 after and 003 marked. In
  // the second-run rows the first run's files and TEMP.DAT stay in the store beside the leftover.
  const std::vector<Case> cases = {
      {"first run, a before list in the way", false, "WINDIR.001", {"WINDIR.001"}},
      {"first run, a before copy in the way", false, "SYSTEM.001", {"SYSTEM.001"}},
      {"second run, an after list in the way", true, "SYSDIR.002",
       {"SYSDIR.001", "SYSDIR.002", "SYSTEM.001", "TEMP.DAT", "WIN.001", "WINDIR.001"}},
      {"second run, a marked copy in the way", true, "WIN.003",
       {"SYSDIR.001", "SYSTEM.001", "TEMP.DAT", "WIN.001", "WIN.003", "WINDIR.001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    // The first run has to finish before the leftover is written, so that the clash is met by the
    // second run and not by the first.
    if (c.secondRun) {
      pc.run("VELTRANE", firstRunKeys("Clash"));
      playInstaller(pc);
    }
    pc.write(saved(c.leftover), "LEFT.OVR\r\n");

    RunResult result = pc.run("VELTRANE", c.secondRun ? "<Enter>" : firstRunKeys("Clash"));

    int warning = result.screenShowing(line(clashWarning));
    ASSERT_GE(warning, 0) << result.output;
    // The last screen must name the very file in the way, not just warn of a clash.
    EXPECT_TRUE(result.last().shows(saved(c.leftover))) << result.last().text();
    // Nothing more: no notice, no key wait, no remover.
    EXPECT_EQ(warning, static_cast<int>(result.screens.size()) - 1) << "no key awaited after it";
    EXPECT_FALSE(result.last().shows(line(closingNotice)));
    EXPECT_FALSE(result.last().shows(line(closingAfterClash)));
    EXPECT_FALSE(result.shows(line(firstRunNotice)));
    EXPECT_FALSE(result.shows("Running "));
    // For the second-run cases this is a change of state: the first run had set "chiesto", and the
    // clash takes it back. An Esc at the second-run prompt, by contrast, leaves it set.
    EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
    EXPECT_EQ(pc.read(saved(c.leftover)), "LEFT.OVR\r\n") << "never overwritten";
    // The exact list also shows that a clash in the first run leaves no TEMP.DAT and none of the
    // files that were not in the way.
    EXPECT_EQ(pc.names(saveDir), c.store);
  }
}

TEST(TrackerDialogues, CommandLineArgumentsEndTheRun) {
  struct Case {
    std::string argument;
    std::string shown;
    int status;
  };
  // Help counts as a completed run and an unknown argument as an error. The dashed forms and the
  // upper-case /H are accepted too, though the error text lists only /? and /h.
  const std::vector<Case> cases = {
      {"/X", "Error. Allowed parameters: /?,/h", statusError},
      {"/H", " Help ", statusDone},
      {"--help", " Help ", statusDone},
      {"-h", " Help ", statusDone},
      {"--bogus", "Error. Allowed parameters: /?,/h", statusError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    Pc pc;
    RunResult result = pc.run("VELTRANE", "<Enter>", {c.argument});
    EXPECT_TRUE(result.shows(c.shown)) << result.output;
    EXPECT_FALSE(result.shows(line(58))) << "no run phase";
    EXPECT_FALSE(result.last().shows(line(closingNotice)));
    EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
    EXPECT_EQ(result.exitStatus, c.status);
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(TrackerDialogues, ACatalogueWithoutAnswerLettersIsReportedAtStart) {
  // Without usable letters the no-register dialogue could only be left with
  // Ctrl-Break: the tracker says so at once and does no work.
  for (const char* letters : {"", "aos accept, other, stop"}) {
    SCOPED_TRACE(letters);
    Pc pc;
    std::vector<std::string> lines = pc.lines("C:\\VELTRANE\\english.MES");
    // Index 7 is the eighth line, the number the report below gives. The other lines stay as they
    // were, so the answer letters are the only thing to complain about.
    lines.at(7) = letters;
    pc.write("C:\\VELTRANE\\english.MES", dosText(lines));

    RunResult run = pc.run("VELTRANE", firstRunKeys("Trapped"));

    int report = run.screenShowing("Error in file C:\\VELTRANE\\english.MES, line 8:");
    ASSERT_GE(report, 0) << run.output;
    EXPECT_TRUE(run.screens[report].shows("it must begin with 3 upper-case answer letters."));
    EXPECT_FALSE(run.shows(line(noRegisterDialogue))) << "no dialogue";
    EXPECT_TRUE(run.last().shows(line(closingNotice)));
    // The keys typed would have carried out a whole first run, so an empty store shows that the
    // tracker stopped before using them.
    EXPECT_EQ(pc.names(saveDir), Lines{});
    EXPECT_EQ(run.exitStatus, statusError);
  }
}

}  // namespace
}  // namespace e2e
