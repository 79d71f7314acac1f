// TIDY!'s command line and its checks of the directories, end to end: each
// form of the command line, Esc at the prompt, a missing register or
// directory, the root of a drive, directories written with a backslash at the
// end, and one folder given as both source and destination.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/consolidator_store.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Runs TIDY! with one command line after another, each on a PC built afresh, and judges the run by
// its exit status, its screens and what then lies in the destination. Most tests fill a source
// store first, hand TidyRun the status they expect together with the keys and arguments, and read
// the closing screen. Runs refused before the prompt are told by their two screens. The test of
// the extended key drives a Session step by step instead, because it has to look at the process
// while it waits.
const std::vector<std::string> syntaxText = {
    "TIDY! 1.8",
    "",
    "Sintassi: TIDY!  [source] dest",
    "",
    "Il programma trasferisce dalla directory \"source\" alla directory",
    "\"dest\" i salvataggi effettuati da VelTrane, ottimizzando l'assegnazione",
    "dei suffissi dei file.",
    "Se \"source\" non \xC3\xA8 inserita, viene letto il nome della directory",  // è
    "dal file UNINSTAL.INI, presente nella directory del programma.",
    "Esempio: TIDY! BACKUP  copia i files dalla directory specificata nel",
    "file UNINSTAL.INI nella directory BACKUP",
    "",
    "Sintax: TIDY! [source] dest",
    "",
    "Program transfers VelTrane savings form \"sorce\" dir to \"dest\" dir,",
    "optimizing files extensions.",
    "If you do not insert source dir, it will be read from UNINSTAL.INI",
    "file in program directory.",  // its trailing blank goes with the row's
    "Example: TIDY! BACKUP  copies files from directory specified in",
    "UNINSTAL.INI file to BACKUP directory.",
};

// The gap between 1 and 7 gives TIDY! something to renumber, so a plain copy of the store would
// not equal oneStoreCopied.
const std::string oneStore = "1 First\r\n7 Third\r\n";
const std::vector<std::string> oneStoreFiles = {"WIN.001", "WINDIR.009"};
// Third moves from 7 to 4, the first number free after the three suffixes of First (1 to 3). Its
// file keeps its place among the three: 009 is 7 + 2, so it becomes 4 + 2, 006.
const Files oneStoreCopied = storeFiles("1 First\r\n4 Third\r\n", {{"WIN.001", "WIN.001"}, {"WINDIR.009", "WINDIR.006"}});

/// A PC whose [SaveDir] holds oneStore, with an empty C:\BACKUP.
struct StorePc : Pc {
  // The destination has to be there beforehand, since TIDY! reports a missing one and does not
  // create it.
  StorePc() {
    makeBackupDir(*this);
    writeStore(*this, saveDir, oneStore, oneStoreFiles);
  }
};

TEST(ConsolidatorCommandLine, SyntaxTextForNoArgumentsTooManyAndTheHelpOptions) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"/?"}, {"/H"}, {"/h"}, {"--help"}, {"-h"}, {"C:\\A", "C:\\B", "C:\\C"}};
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.empty() ? "none" : arguments.front());
    StorePc pc;
    // The cases with one argument are just the help options, which end as done. No argument or
    // three show the same text but count as an error.
    const bool helpAsked = arguments.size() == 1;
    RunResult result = TidyRun{pc, saveDir, helpAsked ? statusDone : statusError}("<Enter>", arguments);

    const Screen& closing = closingScreen(result);
    ASSERT_EQ(result.screens.size(), 2u) << "no prompt: " << result.output;
    // The closing line fills the last row, so the banner's first row has gone up.
    const int end = rowShowing(closing, line(normalEnd));
    // The 20 lines of syntaxText take rows 3 to 22, counted from 0, which puts the closing line on
    // row 23. A line added to the text or the banner shifts all the row numbers checked here.
    ASSERT_EQ(end, 23) << closing.text();
    EXPECT_EQ(closing.rows[0], std::string(21, ' ') + "Ottimizzatore salvatggi di Veltrane") << "after the banner";
    EXPECT_EQ(closing.rows[2], "");
    for (std::size_t i = 0; i < syntaxText.size(); ++i) EXPECT_EQ(closing.rows[3 + i], syntaxText[i]) << i;
    EXPECT_EQ(pc.names(backupDir), Lines{});
  }
}

TEST(ConsolidatorCommandLine, AnOtherOptionGivesTheTwoErrorLines) {
  // Help is matched on the whole argument: "/help" and "/H/h" only begin like a help option and
  // are errors, as are "/" and "-" alone. With two arguments a leading slash is a path instead, as
  // the next test shows with "/OTHER".
  for (const char* option : {"/x", "/Q", "/", "/help", "/H/h", "-x", "--bogus", "-"}) {
    SCOPED_TRACE(option);
    StorePc pc;
    RunResult result = TidyRun{pc, saveDir, statusError}("<Enter>", {option});

    const Screen& closing = closingScreen(result);
    ASSERT_EQ(result.screens.size(), 2u) << result.output;
    // This output is too short to scroll, so it starts on row 4, one row lower than the syntax
    // text, whose banner has moved up by one.
    EXPECT_EQ(closing.rows[4], "ERRORE: parametri accettati: /?, /h, /H  (help).");
    EXPECT_EQ(closing.rows[5], "");
    EXPECT_EQ(closing.rows[6], "ERROR: allowed parameters: /?, /H, /h (aiuto).");
    EXPECT_EQ(closing.rows[7], line(normalEnd));
    EXPECT_EQ(pc.names(backupDir), Lines{});
  }
}

TEST(ConsolidatorCommandLine, OneArgumentIsTheDestinationTwoAreSourceAndDestination) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string sourceFolder;  ///< where the copied store lies
    std::string destFolder;
    // The source as the prompt screen gives it, which is as typed: "/OTHER" stays so although its
    // files are read from C:\OTHER.
    std::string shownSource;
  };
  const std::vector<Case> cases = {
      {"one: the store of [SaveDir]", {"C:\\BACKUP"}, saveDir, "C:\\BACKUP", "C:\\VELTRANE\\SAVE"},
      {"one, relative to the program directory", {"COPY"}, saveDir, "C:\\VELTRANE\\COPY", "C:\\VELTRANE\\SAVE"},
      {"two", {"C:\\OTHER", "C:\\BACKUP"}, "C:\\OTHER", "C:\\BACKUP", "C:\\OTHER"},
      {"two, the first with a slash", {"/OTHER", "C:\\BACKUP"}, "C:\\OTHER", "C:\\BACKUP", "/OTHER"},
      {"two, the second with a slash", {"C:\\OTHER", "/BACKUP"}, "C:\\OTHER", "C:\\BACKUP", "C:\\OTHER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    pc.makeFolder(c.destFolder);
    writeStore(pc, c.sourceFolder, oneStore, oneStoreFiles);
    // A different store in [SaveDir]: a run that overlooked its source argument would copy this
    // one and fail the comparison below.
    if (c.sourceFolder != saveDir) writeStore(pc, saveDir, "1 Not this one\r\n", {"SYSDIR.003"});

    RunResult result = TidyRun{pc, c.sourceFolder}("<Enter>", c.arguments);

    EXPECT_TRUE(result.screens.front().shows(line(sourceLabel) + c.shownSource)) << result.output;
    // The destination is the last argument in both forms, and is also shown as typed: "COPY", not
    // C:\VELTRANE\COPY.
    EXPECT_TRUE(result.screens.front().shows(line(destLabel) + c.arguments.back()));
    EXPECT_EQ(filesIn(pc, c.destFolder), oneStoreCopied);
  }
}

TEST(ConsolidatorCommandLine, EscAtThePromptCopiesNothing) {
  StorePc pc;
  // A register already in the destination shows that nothing there is cleared or rewritten before
  // the prompt is answered.
  pc.write("C:\\BACKUP\\NOMEINST.DAT", "1 Another store\r\n");
  RunResult result = TidyRun{pc, saveDir, statusNotDone}("<Esc>", {backupDir});

  EXPECT_TRUE(result.screens.front().shows(line(startPrompt))) << result.output;
  const Screen& closing = closingScreen(result);
  // The closing line directly under the prompt leaves no row for a message between them.
  EXPECT_EQ(rowShowing(closing, line(normalEnd)), rowShowing(closing, line(startPrompt)) + 1) << "no message";
  EXPECT_EQ(filesIn(pc, backupDir), (Files{{"NOMEINST.DAT", "1 Another store\r\n"}}));
}

/// True while the process runs (not yet ended, not a zombie).
bool stillRunning(pid_t pid) {
  const std::string stat = hostBytes("/proc/" + std::to_string(pid) + "/stat");
  // The state letter follows the command name, which stands in parentheses and may hold ") "
  // itself, so the last one counts. In "812 (tidy!) S 1" it is found at 10, and 10 + 2 is the 'S'.
  const std::size_t close = stat.rfind(") ");
  return close != std::string::npos && stat[close + 2] != 'Z';
}

TEST(ConsolidatorCommandLine, AnExtendedKeyAtThePromptLeavesTheClosingWaitToTheUser) {
  StorePc pc;
  Session session = pc.start("TIDY!", {backupDir});
  session.waitFor(line(startPrompt));
  session.type("<F1>");
  session.waitFor(line(normalEnd));
  // The closing line is on the screen before a stray byte could end the wait. The pause gives such
  // a byte time to act; without it the check could pass merely by being early.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(stillRunning(session.pid)) << "the second byte of F1 must not answer the closing wait";
  session.type("<Enter>");
  RunResult result = session.finish();
  // F1 at the prompt starts the copy like an ordinary key, so the store has to be complete.
  EXPECT_EQ(filesIn(pc, backupDir), oneStoreCopied);
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(ConsolidatorCommandLine, NoRegisterInTheSourceCreatesNothing) {
  Pc pc;
  makeBackupDir(pc);
  // A savings file is there, so the error can only come from the register.
  writeStore(pc, saveDir, "", {"WIN.001"});
  RunResult result = TidyRun{pc, saveDir, statusError}("<Enter>", {backupDir});

  EXPECT_TRUE(closingScreen(result).shows(line(noSourceRegister) + "C:\\VELTRANE\\SAVE")) << result.output;
  EXPECT_EQ(pc.names(backupDir), Lines{});
}

TEST(ConsolidatorCommandLine, MissingDirectoriesAreBothReported) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool sourceMissing, destMissing;
  };
  // "both" makes sure that the check goes on to the destination after a missing source. WIN.001
  // exists in the store, so finding the name is not enough: it has to be a directory.
  const std::vector<Case> cases = {
      {"destination", {"C:\\NOWHERE"}, false, true},
      {"source", {"C:\\NOWHERE", backupDir}, true, false},
      {"both", {"C:\\NOWHERE", "C:\\NEITHER"}, true, true},
      {"a file, not a directory", {"C:\\VELTRANE\\SAVE\\WIN.001"}, false, true},
      {"a drive that is not ready", {"Q:\\"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StorePc pc;
    RunResult result = TidyRun{pc, saveDir, statusError}("<Enter>", c.arguments);

    const Screen& closing = closingScreen(result);
    ASSERT_EQ(result.screens.size(), 2u) << "no prompt: " << result.output;
    // Compared with the flag, not just looked for, so a directory that is there must not be
    // reported either.
    EXPECT_EQ(closing.shows(line(sourceMissing)), c.sourceMissing) << closing.text();
    EXPECT_EQ(closing.shows(line(destMissing)), c.destMissing);
    EXPECT_EQ(pc.names(backupDir), Lines{});
    EXPECT_FALSE(pc.exists("C:\\NEITHER"));
  }
}

TEST(ConsolidatorCommandLine, TheRootOfADriveAndBackslashesAtTheEnd) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool emptyRoot;
  };
  const std::vector<Case> cases = {
      {"D:\\ holding a file", {"D:\\"}, false},
      {"D:\\ empty, as a fresh diskette", {"D:\\"}, true},
      {"both with a backslash at the end", {"C:\\VELTRANE\\SAVE\\", "D:\\"}, false},
      {"a folder with a backslash at the end", {"C:\\VELTRANE\\SAVE\\", "D:\\STORE\\"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StorePc pc;
    const std::string driveD = pc.root + "/drive_d";
    fs::create_directories(driveD + "/STORE");
    // A link named after the letter in dosdevices makes the drive; here D: is a plain folder
    // beside drive_c.
    fs::create_directory_symlink(driveD, pc.root + "/prefix/dosdevices/d:");
    // With STORE gone the root holds nothing at all, so a check that looked for some file in it
    // would take the drive for missing.
    if (c.emptyRoot)
      fs::remove(driveD + "/STORE");
    else
      pc.write("D:\\README.TXT", "on the diskette");
    const std::string dest = c.arguments.back();
    RunResult result = TidyRun{pc}("<Enter>", c.arguments);

    EXPECT_FALSE(result.shows(line(destMissing))) << result.output;
    // The literal is two backslashes, which is what joining "D:\" and a file name with one more
    // backslash would show.
    EXPECT_EQ(result.output.find("\\\\"), std::string::npos) << "no doubled backslash: " << result.output;
    Files expected = oneStoreCopied;
    // What lay in the root before the run must still be there beside the copied store; the folder
    // STORE appears in the map with empty contents.
    if (dest == "D:\\" && !c.emptyRoot) {
      expected["README.TXT"] = "on the diskette";
      expected["STORE"] = "";
    }
    // "D:\" is three characters long and keeps its backslash, because "D:" alone does not name the
    // root. "D:\STORE\" loses its last one.
    Files copied = filesIn(pc, dest.ends_with("\\") && dest.size() > 3 ? dest.substr(0, dest.size() - 1) : dest);
    EXPECT_EQ(copied, expected);
    EXPECT_TRUE(closingScreen(result).shows(line(transferDone)));
  }
}

TEST(ConsolidatorCommandLine, OneFolderAsSourceAndDestinationIsRefused) {
  // Each destination reaches C:\VELTRANE\SAVE by another spelling, drive letter or link, so
  // comparing the two texts, even without regard to case, would miss some of them. The last case
  // spells out the source as well.
  const std::vector<std::vector<std::string>> cases = {
      {"C:\\VELTRANE\\SAVE"},
      {"c:\\veltrane\\save"},
      {"C:\\VELTRANE\\SAVE\\"},
      {"C:\\VELTRANE\\BACKUP\\..\\SAVE"},
      {"SAVE"},  // relative to the program directory
      {"D:\\VELTRANE\\SAVE"},
      {"E:\\"},
      {"C:\\LINK"},
      {"C:\\VELTRANE\\SAVE\\", "D:\\VELTRANE\\.\\SAVE"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    StorePc pc;
    // The spelling with ".." passes through this folder, so it has to exist.
    pc.makeFolder("C:\\VELTRANE\\BACKUP");
    // D: leads to the same folder as C:, and E: straight to the savings directory, so there the
    // root of a drive is the source itself.
    fs::create_directory_symlink(pc.root + "/drive_c", pc.root + "/prefix/dosdevices/d:");
    fs::create_directory_symlink(pc.host(saveDir), pc.root + "/prefix/dosdevices/e:");
    fs::create_directory_symlink(pc.host(saveDir), pc.host("C:\\LINK"));
    RunResult result = TidyRun{pc, saveDir, statusError}("<Enter>", arguments);

    const Screen& closing = closingScreen(result);
    ASSERT_EQ(result.screens.size(), 2u) << "refused before the prompt: " << result.output;
    EXPECT_TRUE(closing.shows("ERRORE: origine e destinazione sono la stessa directory: nulla \xC3\xA8 stato copiato."))
        << closing.text();
    EXPECT_TRUE(closing.shows("ERROR: source and destination are the same directory: nothing was copied."));
    // Source and destination share one register here, so a run that went on would write over the
    // list it copies from.
    EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), oneStore) << "the register is whole";
  }
}

TEST(ConsolidatorCommandLine, TheSavingsDirectorySectionIsNeededAndMatchedExactly) {
  for (const char* header : {"[SaveDir]", "[savedir]", "[SaveDir] "}) {
    SCOPED_TRACE(header);
    StorePc pc;
    std::string config = configText(Settings());
    // Replaces the 9 characters of "[SaveDir]". The first header puts the same text back, as the
    // case that must work.
    config.replace(config.find("[SaveDir]"), 9, header);
    pc.write("C:\\VELTRANE\\UNINSTAL.INI", config);
    const bool found = std::string_view(header) == "[SaveDir]";
    // The source is given on the command line, and the section is needed all the same.
    RunResult result = TidyRun{pc, saveDir, found ? statusDone : statusError}("<Enter>", {saveDir, backupDir});

    EXPECT_EQ(result.shows("Sezione [SaveDir] non presente."), !found) << result.output;
    EXPECT_EQ(pc.names(backupDir).empty(), !found);
  }
}

}  // namespace
}  // namespace e2e
