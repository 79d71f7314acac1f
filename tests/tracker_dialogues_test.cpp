// The tracker's dialogues and orderly ends, end to end: the no-register
// dialogue, Esc and F1 at the prompts, a missing TEMP.DAT, a savings clash and
// the command line. Each leaves [RichiestaNome] as the run's state requires.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "tests/support/installation.h"
#include "tests/support/pc.h"

namespace e2e {
namespace {

const char* const save = "C:\\VELTRANE\\SAVE\\";

std::string saved(const std::string& name) { return save + name; }

std::string letter(int k) { return std::string(1, answerLetter("english", noRegisterLetters, k)); }

struct NoRegisterCase {
  const char* what;
  std::string keys;
  bool goesOn;          ///< the first-run prompt follows
  std::string saveDir;  ///< [SaveDir] afterwards
};

TEST(TrackerDialogues, NoRegisterDialogueAnswers) {
  const std::vector<NoRegisterCase> cases = {
      {"first letter accepts", letter(1) + "<Esc>", true, "C:\\VELTRANE\\SAVE"},
      {"the key is taken in upper case", std::string(1, static_cast<char>(std::tolower(letter(1)[0]))) + "<Esc>",
       true, "C:\\VELTRANE\\SAVE"},
      {"second letter asks for another directory", letter(2) + "C:\\OTHER<Enter><Esc>", true,
       "C:\\OTHER"},
      {"third letter stops", letter(3), false, "C:\\VELTRANE\\SAVE"},
      {"Esc stops", "<Esc>", false, "C:\\VELTRANE\\SAVE"},
      {"other keys and F1 wait again", "Z<F1> " + letter(3), false, "C:\\VELTRANE\\SAVE"},
  };
  for (const NoRegisterCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    RunResult result = pc.run("VELTRANE", c.keys);

    int dialogue = result.screenShowing(line(5));
    ASSERT_GE(dialogue, 0) << result.output;
    EXPECT_TRUE(result.screens[dialogue].shows("(C:\\VELTRANE\\SAVE)"));
    EXPECT_EQ(result.shows(line(firstRunPrompt)), c.goesOn) << result.output;
    EXPECT_TRUE(result.last().shows(line(closingNotice))) << result.last().text();
    EXPECT_EQ(pc.section("[SaveDir]"), c.saveDir);
    EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
    EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
  }
}

TEST(TrackerDialogues, OtherSavingsDirectoryIsCreated) {
  Pc pc;
  RunResult result = pc.run("VELTRANE", letter(2) + "C:\\OTHER<Enter><Esc>");
  EXPECT_TRUE(result.shows(line(askSaveDir))) << result.output;
  EXPECT_TRUE(result.shows(line(creatingSaveDir) + "\"C:\\OTHER\"")) << result.output;
  EXPECT_TRUE(std::filesystem::is_directory(pc.host("C:\\OTHER")));
}

TEST(TrackerDialogues, MissingSavingsDirectoryIsCreated) {
  Settings settings;
  settings.saveDir = "C:\\NEWSAVE";
  Pc pc(settings);
  RunResult result = pc.run("VELTRANE", firstRunKeys("App"));
  EXPECT_TRUE(result.shows(line(creatingSaveDir) + "\"C:\\NEWSAVE\"")) << result.output;
  EXPECT_EQ(pc.read("C:\\NEWSAVE\\TEMP.DAT"), "App\r\n");
  EXPECT_EQ(pc.section("[SaveDir]"), "C:\\NEWSAVE");
}

TEST(TrackerDialogues, EscAtFirstRunPromptKeepsFirstRunDue) {
  Pc pc;
  pc.write(saved("NOMEINST.DAT"), "1 Older\r\n");
  RunResult result = pc.run("VELTRANE", "<F1> <Esc>");

  int help = result.screenShowing(" Help ");
  EXPECT_GE(help, result.screenShowing(line(firstRunPrompt))) << "F1 shows the help at the prompt";
  EXPECT_FALSE(result.shows(line(askName)));
  EXPECT_TRUE(result.last().shows(line(closingNotice)));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
  EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
  EXPECT_FALSE(pc.exists(saved("WINDIR.004"))) << "nothing of the pass ran";
}

TEST(TrackerDialogues, CtrlBreakWhileTheNameIsTypedKeepsFirstRunDue) {
  Pc pc;
  RunResult result = pc.run("VELTRANE", letter(1) + "<Enter>Half<Break>");
  EXPECT_TRUE(result.shows(line(askName))) << result.output;
  EXPECT_TRUE(result.last().shows("^C"));
  EXPECT_TRUE(result.last().shows(line(closingNotice)));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
  EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(TrackerDialogues, EscAtSecondRunPromptKeepsSecondRunDue) {
  Pc pc;
  pc.run("VELTRANE", firstRunKeys("Pending"));
  ASSERT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  playInstaller(pc);

  RunResult result = pc.run("VELTRANE", "<F1> <Esc>");

  int prompt = result.screenShowing(line(secondRunPrompt));
  ASSERT_GE(prompt, 0) << result.output;
  EXPECT_GE(result.screenShowing(" Help ", prompt), 0);
  EXPECT_TRUE(result.last().shows(line(closingNotice)));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Pending\r\n");
  EXPECT_TRUE(pc.exists(saved("WINDIR.001"))) << "the before lists wait for the second run";
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));

  // Started again, the second run is still due and records the installation.
  pc.run("VELTRANE", "<Enter>");
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Pending\r\n");
}

TEST(TrackerDialogues, MissingTempDatStopsTheSecondRun) {
  Settings settings;
  settings.nameAsked = "chiesto";
  Pc pc(settings);
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    RunResult result = pc.run("VELTRANE", "<Enter>");
    EXPECT_TRUE(result.shows(line(tempMissing) + ":")) << result.output;
    EXPECT_FALSE(result.shows(line(secondRunPrompt)));
    EXPECT_TRUE(result.last().shows(line(closingNotice)));
    EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  }
}

TEST(TrackerDialogues, SavingsClashEndsWithFirstRunDue) {
  Pc pc;
  pc.write(saved("WINDIR.001"), "LEFT.OVR\r\n");
  RunResult result = pc.run("VELTRANE", firstRunKeys("Clash"));

  int warning = result.screenShowing(line(clashWarning));
  ASSERT_GE(warning, 0) << result.output;
  EXPECT_TRUE(result.last().shows("C:\\VELTRANE\\SAVE\\WINDIR.001")) << result.last().text();
  // Nothing more: no notice, no key wait.
  EXPECT_EQ(warning, static_cast<int>(result.screens.size()) - 1) << "no key awaited after it";
  EXPECT_FALSE(result.last().shows(line(closingNotice)));
  EXPECT_FALSE(result.last().shows(line(closingAfterClash)));
  EXPECT_FALSE(result.shows(line(firstRunNotice)));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
  // The listing stopped at the clash; the configuration files were still saved.
  EXPECT_EQ(pc.read(saved("WINDIR.001")), "LEFT.OVR\r\n");
  EXPECT_FALSE(pc.exists(saved("SYSDIR.001")));
  EXPECT_TRUE(pc.exists(saved("WIN.001")));
}

TEST(TrackerDialogues, CommandLineArgumentsEndTheRun) {
  struct Case {
    std::string argument;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"/X", "Error. Allowed parameters: /?,/h"},
      {"/H", " Help "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    Pc pc;
    RunResult result = pc.run("VELTRANE", "<Enter>", {c.argument});
    EXPECT_TRUE(result.shows(c.shown)) << result.output;
    EXPECT_FALSE(result.shows(line(58))) << "no run phase";
    EXPECT_FALSE(result.last().shows(line(closingNotice)));
    EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
    EXPECT_EQ(result.exitStatus, 0);
  }
}

}  // namespace
}  // namespace e2e
