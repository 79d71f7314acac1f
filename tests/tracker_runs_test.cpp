// The tracker's two runs around an installation, end to end: as two program
// starts, and in one process with the installation made while the first run
// waits for its key. Both must leave the same savings store.
#include <gtest/gtest.h>

#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

/// The store after one recorded installation, file by file. The hidden file
/// that the installer adds is in no list.
void expectInstallationRecorded(const Pc& pc, const std::string& name) {
  // These names hold only for the first installation of an empty register: 1 is the state before,
  // 2 the state after, and 3 what was added. A caller whose register already has lines needs other
  // suffixes.
  EXPECT_EQ(pc.lines(saved("WINDIR.003")), addedToWindows);
  EXPECT_EQ(pc.lines(saved("SYSDIR.003")), addedToSystem);
  EXPECT_EQ(pc.read(saved("WIN.001")), originalWinIni()) << "the old WIN.INI, byte for byte";
  EXPECT_EQ(pc.read(saved("WIN.003")), markedWinIni());
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 " + name + "\r\n");
  // The whole directory is compared, so any leftover fails as well as any missing file. SYSTEM.INI
  // did not change, hence no SYSTEM.003.
  EXPECT_EQ(pc.names(saveDir),
            (Lines{"NOMEINST.DAT", "SYSDIR.003", "WIN.001", "WIN.003", "WINDIR.003"}))
      << "before and after lists, the unchanged SYSTEM.INI's copy and TEMP.DAT are gone";
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
}

/// The end of every second run: the remover started through the command
/// interpreter, then the closing notice.
void expectRemoverStarted(const RunResult& result) {
  // The index is kept as the starting point of the later search for the closing notice, which ties
  // the order: the remover is announced first, the notice comes after.
  int running = result.screenShowing("Running C:\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
  EXPECT_GE(running, 0) << result.output;
  bool removerRan = false;
  // One screen drawn by the remover is enough. The announcement alone would not prove it, since it
  // is also shown when the start fails.
  for (const Screen& screen : result.screens) removerRan |= screen.program == "Ripulo18";
  EXPECT_TRUE(removerRan) << result.output;
  EXPECT_GE(result.screenShowing(line(closingNotice), running), 0);
  // The last screen is the tracker's again, so control came back from the remover.
  EXPECT_EQ(result.last().program, "VELTRANE");
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(TrackerRuns, FirstRunSavesTheStateBeforeTheInstallation) {
  Pc pc;
  RunResult first = pc.run("VELTRANE", firstRunKeys("My App"));

  EXPECT_TRUE(first.shows("VELTRANE: per ALLEGGERIRE Windows")) << first.output;
  EXPECT_TRUE(first.shows(line(firstRunNotice)));
  EXPECT_GE(first.screenShowing(line(pressKeyAfterFirst)), 0);
  // Each marking line ends in its closing word, not in the indicator's last frame.
  EXPECT_TRUE(first.shows(line(56) + " C:\\WINDOWS....  OK.")) << first.output;
  EXPECT_TRUE(first.shows(line(56) + " C:\\WINDOWS\\SYSTEM....  OK.")) << first.output;
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "My App\r\n1\r\n") << "the name, and the first number its files are under";
  EXPECT_EQ(pc.lines(saved("WINDIR.001")), (Lines{"NOTEPAD.EXE", "SYSTEM.INI", "WIN.COM", "WIN.INI"}));
  EXPECT_EQ(pc.lines(saved("SYSDIR.001")), (Lines{"GDI.EXE", "KRNL386.EXE", "VGA.DRV"}));
  EXPECT_EQ(pc.read(saved("WIN.001")), pc.read("C:\\WINDOWS\\WIN.INI"));
  EXPECT_EQ(pc.read(saved("SYSTEM.001")), pc.read("C:\\WINDOWS\\SYSTEM.INI"));
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  // The input ends at the key wait: Ctrl-Break, and the closing notice.
  EXPECT_TRUE(first.last().shows(line(closingNotice))) << first.last().text();
  EXPECT_EQ(first.exitStatus, statusNotDone) << "the input ran out before the second run";
}

TEST(TrackerRuns, SecondRunStartedAnewRecordsTheInstallation) {
  Pc pc;
  pc.run("VELTRANE", firstRunKeys("My App"));
  // This setting makes the next start a second run. Without it that start would ask for a name
  // again, and the checks below would say nothing about recording.
  ASSERT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  playInstaller(pc);

  // One key is enough, because the name is taken from TEMP.DAT and only has to be confirmed.
  RunResult second = pc.run("VELTRANE", "<Enter>");

  int prompt = second.screenShowing(line(secondRunPrompt));
  ASSERT_GE(prompt, 0) << second.output;
  EXPECT_TRUE(second.screens[prompt].shows("(" + line(pendingNameLabel) + "My App)"));
  EXPECT_TRUE(second.screens[prompt].shows(line(13) + " 1")) << "numbers 1 and 2 are installation 1";
  expectInstallationRecorded(pc, "My App");
  expectRemoverStarted(second);
}

TEST(TrackerRuns, FirstRunGoesOnIntoTheSecondInOneProcess) {
  Pc pc;
  // A started session stays alive between keys, unlike a complete run, so the test can change the
  // disk while the tracker waits.
  Session session = pc.start("VELTRANE");
  session.type(firstRunKeys("My App"));
  // The installer must not play before this text appears. Files added earlier could get into the
  // .001 lists, and would then be missing from the .003 lists as nothing new.
  session.waitFor(line(pressKeyAfterFirst));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");

  // The installation runs while the tracker waits for its key.
  playInstaller(pc);
  session.type("<F1>");  // passed over at this wait
  session.type("<Enter>");
  Screen prompt = session.waitFor(line(secondRunPrompt));
  EXPECT_TRUE(prompt.shows("(" + line(pendingNameLabel) + "My App)")) << prompt.text();
  session.type("<Enter>");
  // The result covers the whole session, both runs, so the search for the help text below also
  // takes in the wait where F1 was typed.
  RunResult result = session.finish();

  EXPECT_FALSE(result.shows(" Help ")) << "F1 shows no help at the wait after the first run";
  expectInstallationRecorded(pc, "My App");
  expectRemoverStarted(result);
}

// The next number is the last line's plus 3, so 7 gives 10 and the gap at 4 is not filled. The
// installation shown follows from the number and not from the count of lines: 10 is (10 + 2) / 3 =
// 4, although the register has two lines.
TEST(TrackerRuns, NextInstallationFollowsTheRegister) {
  Pc pc;
  pc.write(saved("NOMEINST.DAT"), "1 Older\r\n7 Newer one\r\n");
  RunResult first = pc.run("VELTRANE", firstRunKeys("Third", true));
  EXPECT_TRUE(first.shows(line(13) + " 4")) << "numbers 10 and 11 are installation 4";
  EXPECT_TRUE(pc.exists(saved("WINDIR.010")));
  playInstaller(pc);

  pc.run("VELTRANE", "<Enter>");

  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Older\r\n7 Newer one\r\n10 Third\r\n");
  // 10 is the state before, 11 the state after and 12 the difference, the same pattern as 1, 2 and
  // 3 for a first installation.
  EXPECT_EQ(pc.lines(saved("WINDIR.012")), addedToWindows);
  EXPECT_EQ(pc.read(saved("WIN.010")), originalWinIni());
  EXPECT_EQ(pc.read(saved("WIN.012")), markedWinIni());
}

// With no difference found, the lists and copies of both runs are deleted and no register line is
// written. The setting still returns to "nonchiesto", so the next start is a first run, and the
// remover is started all the same.
TEST(TrackerRuns, SecondRunWithoutChangesRecordsNothing) {
  Pc pc;
  pc.run("VELTRANE", firstRunKeys("Nothing"));
  // Rewritten with the same content: the archive bit is set again, and the
  // comparison finds every line unchanged.
  pc.write("C:\\WINDOWS\\WIN.INI", originalWinIni());
  pc.touch("C:\\WINDOWS\\WIN.INI");

  RunResult second = pc.run("VELTRANE", "<Enter>");

  // TEMP.DAT outlives the run here, while a recorded installation removes it.
  EXPECT_EQ(pc.names(saveDir), (Lines{"TEMP.DAT"}));
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Nothing\r\n1\r\n");
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
  expectRemoverStarted(second);
}

TEST(TrackerRuns, ItalianCatalogueAndCompiledTexts) {
  Settings settings;
  settings.language = "italian";
  Pc pc(settings);
  // The answer letter depends on the language, so it is looked up in the Italian catalogue and put
  // before the name by hand.
  std::string keys = std::string(1, answerLetter("italian", noRegisterLetters, 1)) + "<Enter>Prova<Enter>";
  RunResult first = pc.run("VELTRANE", keys);
  EXPECT_TRUE(first.shows(catalogueLine("italian", firstRunPrompt))) << first.output;
  // Written out here rather than fetched with catalogueLine, unlike the prompt and the closing
  // notice around it.
  EXPECT_TRUE(first.shows("Copiatura file C:\\WINDOWS\\WIN.ini:"));
  EXPECT_TRUE(first.last().shows(catalogueLine("italian", closingNotice)));
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Prova\r\n1\r\n");
}

TEST(TrackerRuns, RemoverThatCannotStartIsReported) {
  struct Case {
    const char* what;
    std::string comspec;  ///< empty: the platform's default interpreter
    bool removeRemover;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"no remover", "", true, "Error n. 2 starting C:\\COMMAND.COM /C C:\\VELTRANE\\Ripulo18"},
      {"no interpreter", "C:\\NOWHERE.COM", false,
       "Error n. 2 starting C:\\NOWHERE.COM /C C:\\VELTRANE\\Ripulo18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    if (!c.comspec.empty()) pc.environment = {{"COMSPEC", c.comspec}};
    if (c.removeRemover) pc.remove("C:\\VELTRANE\\Ripulo18");
    pc.run("VELTRANE", firstRunKeys("Lone"));
    playInstaller(pc);

    RunResult second = pc.run("VELTRANE", "<Enter>");

    int error = second.screenShowing(c.shown);
    ASSERT_GE(error, 0) << second.output;
    EXPECT_TRUE(second.screens[error].shows("Running " + (c.comspec.empty() ? "C:\\COMMAND.COM" : c.comspec)));
    EXPECT_TRUE(second.last().shows(line(closingNotice)));
    EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Lone\r\n") << "recorded before the remover";
    EXPECT_EQ(second.exitStatus, statusError);
  }
}

}  // namespace
}  // namespace e2e
