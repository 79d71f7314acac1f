// The remover's main path, end to end: started by the tracker's second run
// through the command interpreter, or by the user, it removes a recorded
// installation to drive A:, or forgets it.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/remover_store.h"

namespace e2e {
namespace {

// One live session rather than a fixed string of keys, because two programs take the keyboard in
// turn. Each waitFor holds the next key back until the right prompt is up, so a key meant for the
// remover is not typed while the tracker still has the screen.
TEST(RemoverRuns, TrackerStartsTheRemoverAndTheUserRemovesTheInstallation) {
  Pc pc;
  Session session = pc.start("VELTRANE");
  session.type(firstRunKeys("My App"));
  session.waitFor(line(pressKeyAfterFirst));
  // The installer's changes have to land here, while the tracker waits between its first and
  // second run. Made earlier or later they would not lie between the two states it compares, and
  // there would be no installation to remove.
  playInstaller(pc);
  session.type("<Enter>");
  session.waitFor(line(secondRunPrompt));
  session.type("<Enter>");
  session.waitFor(line(startPrompt));
  session.type("<Enter>");
  Screen choice = session.waitFor(line(choiceHeading));
  EXPECT_TRUE(choice.shows("1 My App")) << choice.text();
  session.type("<Enter>" + removeKeys() + quit());
  RunResult result = session.finish();

  // Three added files and two saved copies, without the folders they came from: MYAPP.DLL stood in
  // C:\WINDOWS\SYSTEM and lies beside the files of C:\WINDOWS. A removal thus moves the saved
  // copies as well, where forgetting leaves them.
  EXPECT_EQ(pc.names("A:\\"), (Lines{"MYAPP.DLL", "MYAPP.HLP", "SETUP.LOG", "WIN.001", "WIN.003"}))
      << result.output;
  EXPECT_EQ(pc.read("A:\\MYAPP.HLP"), "added MYAPP.HLP");
  EXPECT_EQ(pc.read("A:\\WIN.001"), originalWinIni()) << "the old WIN.INI, byte for byte";
  EXPECT_EQ(pc.read("A:\\WIN.003"), markedWinIni());
  for (const std::string& name : addedToWindows) EXPECT_FALSE(pc.exists("C:\\WINDOWS\\" + name));
  for (const std::string& name : addedToSystem) EXPECT_FALSE(pc.exists("C:\\WINDOWS\\SYSTEM\\" + name));
  EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"), installedWinIni()) << "nothing is copied back";
  EXPECT_EQ(pc.names(saveDir), Lines{}) << "lists, copies and the register with its only line gone";
  EXPECT_TRUE(result.shows(line(savedCopiesWarning))) << "WIN.003 goes to A: too";
  EXPECT_TRUE(result.shows(line(removalQuestion)));
  EXPECT_TRUE(result.shows(line(removalStarts)));
  // screenShowing gives the index of the screen that shows the text, and a negative number where
  // none does, so 0 or more means it was shown.
  EXPECT_GE(result.screenShowing(line(closingNotice)), 0) << "the tracker closes after the remover";
  // Control goes back to the tracker when the remover ends, so the last screen and the exit status
  // below are the tracker's, not the remover's.
  EXPECT_EQ(result.last().program, "VELTRANE");
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(RemoverRuns, TheListShowsTheAddedFilesTheirTotalAndTheSavedCopies) {
  Pc pc;
  record(pc, {});
  // Written after record, to replace the short file made there with one whose size needs two
  // thousands separators. The total expected below is 1234567 + 15 + 15 = 1234597, the saved
  // copies not counted in.
  pc.write("C:\\WINDOWS\\MYAPP.HLP", std::string(1234567, 'h'));
  RunResult result = pc.run("Ripulo18", chooseKeys() + "<PgDn>" + no() + quit());

  int list = result.screenShowing(line(listTitle));
  ASSERT_GE(list, 0) << result.output;
  const Screen& first = result.screens[list];
  EXPECT_TRUE(first.shows("003")) << first.text();
  EXPECT_TRUE(first.shows("My App"));
  EXPECT_TRUE(first.shows(listed("C:\\WINDOWS\\MYAPP.HLP", sizeField("1.234.567")))) << first.text();
  EXPECT_TRUE(first.shows(listed("C:\\WINDOWS\\SETUP.LOG", sizeField("15"))));
  EXPECT_TRUE(first.shows(line(moreLines)));
  // The screen brought up by the PgDn. The list runs over one screen, which is why the first must
  // show the line that tells of more.
  const Screen& second = result.screens[list + 1];
  EXPECT_TRUE(second.shows(listed("C:\\WINDOWS\\SYSTEM\\MYAPP.DLL", sizeField("15")))) << second.text();
  EXPECT_TRUE(second.shows("TOT:   1.234.597 bytes."));
  EXPECT_TRUE(second.shows("C:\\VELTRANE\\SAVE\\WIN.001"));
  EXPECT_TRUE(second.shows("C:\\VELTRANE\\SAVE\\WIN.003"));
  EXPECT_TRUE(pc.exists("C:\\WINDOWS\\MYAPP.HLP")) << "leaving the list removes nothing";
  EXPECT_EQ(pc.names("A:\\"), Lines{});
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(RemoverRuns, RemovingOneInstallationLeavesTheOthers) {
  Pc pc;
  record(pc, {1, "First", {"FIRST.EXE"}, {}, {"WIN.001"}});
  record(pc, {4, "Second", {"SECOND.EXE"}, {"SECOND.DLL"}, {"WIN.004", "SYSTEM.006"}});
  pc.write(saved("TEMP.DAT"), "Pending one\r\n");
  // The argument counts down the list from 0, so 1 takes the second installation, the one recorded
  // as number 4.
  RunResult result = pc.run("Ripulo18", chooseKeys(1) + removeKeys() + quit());

  EXPECT_EQ(pc.names("A:\\"), (Lines{"SECOND.DLL", "SECOND.EXE", "SYSTEM.006", "WIN.004"})) << result.output;
  // Only the removed line goes. The register file itself is erased when its last line goes, as the
  // tests with a single installation expect.
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 First\r\n");
  EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "TEMP.DAT", "WIN.001", "WINDIR.003"}));
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Pending one\r\n")
      << "the tracker's pending name between its runs survives a removal";
  EXPECT_TRUE(pc.exists("C:\\WINDOWS\\FIRST.EXE"));
}

TEST(RemoverRuns, AnItalianRemovalAnswersToItsOwnLetters) {
  Settings settings;
  settings.language = "Italian";  // the remover ignores letter case here
  Pc pc(settings);
  // The second name climbs out of C:\WINDOWS through its "..". Such a file is listed with a note
  // that it is kept, and is not moved, so A: must end up with MIA.EXE and WIN.003 alone.
  record(pc, {1, "Mia App", {"MIA.EXE", "..\\FUORI.TXT"}, {}, {"WIN.003"}});
  const std::string yesIt(1, answerLetter("italian", 11, 1));
  const std::string deleteIt(1, answerLetter("italian", 37, 2));
  const std::string quitIt(1, answerLetter("italian", 44, 2));
  // The keys in order: the delete letter, yes to the saved copies, yes to the removal, a key to go
  // on after it, and quit.
  RunResult result = pc.run("Ripulo18", chooseKeys() + deleteIt + yesIt + yesIt + "<Enter>" + quitIt);

  EXPECT_TRUE(result.shows(listed("C:\\WINDOWS\\..\\FUORI.TXT", " (fuori, tenuto)"))) << result.output;
  EXPECT_TRUE(result.shows("Spostamento file C:\\WINDOWS\\MIA.EXE:"));
  EXPECT_EQ(pc.names("A:\\"), (Lines{"MIA.EXE", "WIN.003"}));
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
}

TEST(RemoverRuns, ForgettingAsksFirst) {
  struct Case {
    const char* what;
    std::string answer;
    bool forgotten;
  } cases[] = {{"yes", yes(), true}, {"no", no(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    record(pc, {});
    // Esc at the question is passed over; after the answer the choice comes again.
    RunResult result = pc.run("Ripulo18", chooseKeys() + no() + forget() + "<Esc>" + c.answer + "<Esc>");

    // The index is kept because the search for the new pass must start behind it. The choice
    // heading was already on screen before the question, so a search from the first screen would
    // find that one and pass without any new pass.
    int question = result.screenShowing(line(forgetQuestion));
    ASSERT_GE(question, 0) << result.output;
    // The new pass lists the installation again, or finds none once it is
    // forgotten.
    const int next = result.screenShowing(line(c.forgotten ? noInstallation : choiceHeading), question + 1);
    ASSERT_GE(next, 0) << "a new pass\n" << result.output;
    EXPECT_FALSE(result.screens[next].shows(line(forgetQuestion))) << result.screens[next].text();
    // With one installation recorded, forgetting it takes the whole register file along with both
    // lists. After a no, all three must still be there.
    EXPECT_EQ(pc.exists(saved("NOMEINST.DAT")), !c.forgotten);
    EXPECT_EQ(pc.exists(saved("WINDIR.003")), !c.forgotten);
    EXPECT_EQ(pc.exists(saved("SYSDIR.003")), !c.forgotten);
    EXPECT_TRUE(pc.exists(saved("WIN.001"))) << "the saved copies stay";
    EXPECT_TRUE(pc.exists(saved("WIN.003")));
    EXPECT_TRUE(pc.exists("C:\\WINDOWS\\MYAPP.HLP")) << "the added files stay";
    EXPECT_EQ(pc.names("A:\\"), Lines{});
  }
}

// Nothing is recorded in the usual savings directory, so the line "1 Elsewhere" can only have come
// from the directory given as argument.
TEST(RemoverRuns, SavingsDirectoryFromTheCommandLine) {
  Pc pc;
  pc.makeFolder("C:\\OTHER");
  pc.write("C:\\OTHER\\NOMEINST.DAT", "1 Elsewhere\r\n");
  RunResult given = pc.run("Ripulo18", "<Enter><Esc>", {"C:\\OTHER"});
  EXPECT_TRUE(given.shows("C:\\OTHER")) << given.output;
  EXPECT_TRUE(given.shows("1 Elsewhere"));

  RunResult wrong = pc.run("Ripulo18", "<Enter>", {"C:\\NOWHERE"});
  EXPECT_TRUE(wrong.shows(line(noInstallation))) << wrong.output;
  EXPECT_TRUE(wrong.shows(line(normalEnd)));
  // Finding nothing ends the run with the normal closing text and still not with statusDone, so a
  // script can tell a mistyped directory from finished work.
  EXPECT_EQ(wrong.exitStatus, statusNotDone) << "nothing recorded there";
}

// Esc where the remover asks for another savings directory gives up, as the
// tracker's prompts do: the run ends there, nothing read after the Esc.
TEST(RemoverRuns, EscWhereASavingsDirectoryIsTypedStopsWithNothingWritten) {
  struct Case {
    const char* what;
    std::string keys;  ///< up to the Esc
  };
  const std::vector<Case> cases = {
      {"at the first question", "<Esc>"},
      {"half a directory typed", "C:\\VELT<Esc>"},
      {"at the question after a wrong one", "C:\\NOWHERE<Enter><Esc>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings settings;
    // A savings directory that does not exist makes the remover ask for another, the question
    // under test. The installation is still recorded in the real one, so there is something to
    // lose if the run went on.
    settings.saveDir = "C:\\NOPE";
    Pc pc(settings);
    record(pc, {});
    const std::string before = pc.read("C:\\VELTRANE\\UNINSTAL.INI");
    const Lines store = pc.names(saveDir);
    // What follows the Esc is a complete, valid answer: the real directory, then every key of a
    // removal. Were the Esc passed over, the run would go on to move the files to A:, and the
    // checks below would show it.
    RunResult result = pc.run("Ripulo18", c.keys + "C:\\VELTRANE\\SAVE<Enter><Enter>" + chooseKeys() +
                                              removeKeys() + quit());

    EXPECT_TRUE(result.shows(line(askSaveDir))) << result.output;
    EXPECT_EQ(result.exitStatus, statusNotDone);
    EXPECT_EQ(result.last().event, "exit");
    EXPECT_FALSE(result.last().shows("^C")) << "no Ctrl-Break: the Esc ended the run";
    EXPECT_FALSE(result.shows(line(startPrompt))) << "the keys after the Esc are not read";
    EXPECT_FALSE(result.shows(line(choiceHeading)));
    EXPECT_EQ(pc.read("C:\\VELTRANE\\UNINSTAL.INI"), before);
    EXPECT_EQ(pc.names(saveDir), store);
    EXPECT_TRUE(pc.exists("C:\\WINDOWS\\MYAPP.HLP"));
    EXPECT_EQ(pc.names("A:\\"), Lines{});
  }
}

// A script tells from the exit status how the run ended: the work asked for
// done, stopped by the user or left short, or an error.
TEST(RemoverRuns, EachEndHasTheExitStatusOfHowTheRunEnded) {
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> arguments;
    int status;
  };
  // Quitting from the menu after a look counts as done, but Esc or Ctrl-Break at a prompt does
  // not. Asking for another installation once the last is removed stays done, unlike a start that
  // finds none. A failed move outweighs the quit after it.
  const std::vector<Case> cases = {
      {"a removal, then quit", chooseKeys() + removeKeys() + quit(), {}, statusDone},
      {"a look at the list, then quit", chooseKeys() + no() + quit(), {}, statusDone},
      {"the last installation removed, then another asked for", chooseKeys() + removeKeys() + again(), {},
       statusDone},
      {"Esc at the start prompt", "<Esc>", {}, statusNotDone},
      {"Esc at the choice", "<Enter><Esc>", {}, statusNotDone},
      {"Ctrl-Break at the choice", "<Enter><Break>", {}, statusNotDone},
      {"a removal stopped after a failed move", chooseKeys() + removeKeys() + "<Esc>" + quit(), {}, statusNotDone},
      {"--help, then Esc at the start prompt", "x<Esc>", {"--help"}, statusNotDone},
      {"an option of the Linux form", "<Enter>", {"--bogus"}, statusError},
      {"another option of that form", "<Enter>", {"-x"}, statusError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    record(pc, {});
    // A folder of the name on A: makes the move of SETUP.LOG fail.
    if (std::string_view(c.what).find("failed move") != std::string_view::npos) pc.makeFolder("A:\\SETUP.LOG");
    RunResult result = pc.run("Ripulo18", c.keys, c.arguments);
    EXPECT_EQ(result.exitStatus, c.status) << result.output;
    EXPECT_EQ(result.last().event, "exit");
    // The x closes the help screen, and the run then goes on to its start prompt as usual. The Esc
    // there, not the help, is what gives this case its status.
    if (c.arguments == std::vector<std::string>{"--help"}) {
      EXPECT_TRUE(result.shows(" Help ")) << result.output;
    }
    if (c.status == statusError) {
      EXPECT_TRUE(result.shows("ERROR: allowed parameters:")) << result.output;
      EXPECT_FALSE(result.shows(line(choiceHeading))) << "no savings directory of that name is looked at";
    }
  }
}

// A removal can be undone with the dates as they were: every file on A:
// has its source's modification time, to the nanosecond, whichever way its
// copy was written (a read-only file's under a scratch name, the others
// without one).
TEST(RemoverRuns, AMovedFileKeepsItsModificationTime) {
  Pc pc;
  record(pc, {});
  // Takes this one file down the scratch name way, so that a single run covers both ways of
  // writing a copy.
  pc.setReadOnly("C:\\WINDOWS\\SETUP.LOG");
  // Files from both watched folders and a saved copy, since all of them go to A: in the same
  // removal.
  const std::vector<std::string> moved = {"C:\\WINDOWS\\MYAPP.HLP", "C:\\WINDOWS\\SETUP.LOG",
                                          "C:\\WINDOWS\\SYSTEM\\MYAPP.DLL", saved("WIN.001")};
  std::vector<std::string> onA;
  for (std::size_t i = 0; i < moved.size(); ++i) {
    // 2001-02-03, a second and a few nanoseconds apart.
    const timespec times[2] = {{981158400 + static_cast<time_t>(i), 123456789}, {981158400 + static_cast<time_t>(i), 123456789}};
    // Set last, after the files are written and the read-only mark is on, as a later write would
    // put the current time back.
    ASSERT_EQ(utimensat(AT_FDCWD, pc.host(moved[i]).c_str(), times, 0), 0) << moved[i];
    // Only the part behind the last backslash is kept: C:\WINDOWS\SYSTEM\MYAPP.DLL is looked for
    // as A:\MYAPP.DLL.
    onA.push_back("A:\\" + moved[i].substr(moved[i].rfind('\\') + 1));
  }
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());

  for (std::size_t i = 0; i < moved.size(); ++i) {
    struct stat st{};
    ASSERT_EQ(stat(pc.host(onA[i]).c_str(), &st), 0) << onA[i] << "\n" << result.output;
    // Each file expects a second of its own, the third one 981158402, so a time taken from a
    // neighbouring file fails here. The nanoseconds are checked apart, as a copy that kept whole
    // seconds only would pass this line.
    EXPECT_EQ(st.st_mtim.tv_sec, 981158400 + static_cast<time_t>(i)) << onA[i];
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789) << onA[i];
  }
}

}  // namespace
}  // namespace e2e
