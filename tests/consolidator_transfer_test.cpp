// TIDY! end to end on stores written by the tests: renumbering without gaps,
// every file under its new suffix, the reports of a missing suffix and of
// files that exist already, and a source store that never changes.
#include <gtest/gtest.h>

#include "tests/consolidator_store.h"

namespace e2e {
namespace {

// The tests write a source store on a PC of their own, in some cases prepare the destination too,
// run TIDY! through TidyRun and then examine the destination's files and the screens. TidyRun
// compares the source before and after and checks the exit status, 0 by default, so a run that
// must leave something uncopied names another status. Where the whole destination is compared as a
// map, a stray or missing file fails just like a wrong byte. savingBytes puts the source name into
// the contents, so a file copied from the wrong source shows up even under the right new name.
struct TransferCase {
  const char* what;
  std::string source;    ///< the source register
  std::string expected;  ///< the destination register
  std::vector<std::pair<std::string, std::string>> files;  ///< source name, destination name
};

TEST(ConsolidatorTransfer, RenumbersWithoutGapsInRegisterOrder) {
  const std::vector<TransferCase> cases = {
      {"installation 4 removed: 1, 7, 13 become 1, 4, 7",
       "1 First\r\n7 Third\r\n13 Fourth\r\n",
       "1 First\r\n4 Third\r\n7 Fourth\r\n",
       {{"WINDIR.003", "WINDIR.003"}, {"WIN.001", "WIN.001"}, {"WIN.003", "WIN.003"},
        {"WINDIR.009", "WINDIR.006"}, {"SYSDIR.009", "SYSDIR.006"}, {"WIN.007", "WIN.004"},
        {"WIN.009", "WIN.006"}, {"SYSTEM.008", "SYSTEM.005"}, {"WIN.013", "WIN.007"},
        {"WIN.015", "WIN.009"}, {"SYSDIR.015", "SYSDIR.009"}}},
      {"no gaps: every suffix stays",
       "1 One\r\n4 Two\r\n7 Three\r\n",
       "1 One\r\n4 Two\r\n7 Three\r\n",
       {{"WINDIR.003", "WINDIR.003"}, {"WIN.004", "WIN.004"}, {"WIN.006", "WIN.006"}, {"SYSDIR.009", "SYSDIR.009"}}},
      {"old numbers out of order go by the lines",
       "22 Newest first\r\n1 Oldest\r\n10 Middle\r\n",
       "1 Newest first\r\n4 Oldest\r\n7 Middle\r\n",
       {{"WIN.022", "WIN.001"}, {"WIN.024", "WIN.003"}, {"WIN.001", "WIN.004"}, {"WINDIR.003", "WINDIR.006"},
        {"WIN.012", "WIN.009"}}},
      {"names with blanks are carried whole",
       "4 My  App 2.0 \r\n31 Another one\r\n",
       "1 My  App 2.0 \r\n4 Another one\r\n",
       {{"WINDIR.006", "WINDIR.003"}, {"WIN.031", "WIN.004"}}},
      {"three-digit numbers",
       "100 Far\r\n331 Farther\r\n",
       "1 Far\r\n4 Farther\r\n",
       {{"WIN.100", "WIN.001"}, {"WIN.102", "WIN.003"}, {"WINDIR.333", "WINDIR.006"}}},
      {"registry files' copies, named with their extension",
       "7 Wine app\r\n",
       "1 Wine app\r\n",
       {{"system.reg.007", "system.reg.001"}, {"system.reg.009", "system.reg.003"}, {"user.reg.009", "user.reg.003"},
        {"WIN.009", "WIN.003"}}},
  };
  for (const TransferCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new PC for each case keeps files of the case before out of the comparison of the whole
    // folder.
    Pc pc;
    makeBackupDir(pc);
    std::vector<std::string> names;
    for (const auto& [from, to] : c.files) names.push_back(from);
    // The name is added to the files written but not to c.files, so the map expected below lacks
    // it and the comparison fails if it is ever copied.
    names.push_back("TEMP.DAT");  // the pending name of a first run has no number
    writeStore(pc, saveDir, c.source, names);

    RunResult result = TidyRun{pc}("<Enter>", {backupDir});

    EXPECT_EQ(filesIn(pc, backupDir), storeFiles(c.expected, c.files));
    EXPECT_TRUE(closingScreen(result).shows(line(transferDone))) << result.output;
  }
}

TEST(ConsolidatorTransfer, ShowsTheDirectoriesAndEverySuffixCopied) {
  Pc pc;
  // The closing screen is checked down to row 27 (10 rows of heading and prompt, then 18 of
  // output), more than 25 lines could hold without scrolling. readStrictly below must be given the
  // same height.
  pc.environment = {{"LINES", "50"}};
  makeBackupDir(pc);
  // Two files for nine suffixes: the other seven have nothing to copy but must still get their
  // progress line.
  writeStore(pc, saveDir, "1 First\r\n7 Third\r\n13 Fourth\r\n", {"WIN.001", "WIN.013"});

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

  StrictOutput strict = readStrictly(result.output, 50);
  ASSERT_EQ(strict.fault, "") << result.output;
  ASSERT_EQ(strict.screens.size(), 3u) << "the prompt, the closing wait, the end";
  const Screen& prompt = strict.screens[0];
  EXPECT_EQ(prompt.rows[0], std::string(36, ' ') + "TIDY!");
  EXPECT_EQ(prompt.rows[1], std::string(21, ' ') + "Ottimizzatore salvatggi di Veltrane");
  EXPECT_EQ(prompt.rows[2], std::string(26, ' ') + "By Ondrelli - Versione 1.8");
  EXPECT_EQ(prompt.rows[5], line(sourceLabel) + "C:\\VELTRANE\\SAVE");
  EXPECT_EQ(prompt.rows[7], line(destLabel) + "C:\\BACKUP");
  EXPECT_EQ(prompt.rows[9], line(startPrompt));

  const Screen& closing = strict.screens[1];
  // Three suffix lines for each register line, with or without files, and three more rows for each
  // file copied: 9 + 2 * 3 + 3 closing lines = 18 rows.
  const std::vector<std::string> expected = {
      suffixLine("001", "001"),
      "Copying file C:\\VELTRANE\\SAVE\\WIN.001:",
      "",
      "File C:\\VELTRANE\\SAVE\\WIN.001 successfully copied.",
      suffixLine("002", "002"),
      suffixLine("003", "003"),
      suffixLine("007", "004"),
      suffixLine("008", "005"),
      suffixLine("009", "006"),
      suffixLine("013", "007"),
      "Copying file C:\\VELTRANE\\SAVE\\WIN.013:",
      "",
      "File C:\\VELTRANE\\SAVE\\WIN.013 successfully copied.",
      suffixLine("014", "008"),
      suffixLine("015", "009"),
      "Installations copied: 3.",
      line(transferDone),
      line(normalEnd),
  };
  // The start prompt stands on row 9 and stays on the screen, so the transfer's output begins on
  // the row below it.
  const std::size_t first = 10;
  // An ASSERT, because the loop below indexes rows up to first + expected.size() - 1.
  ASSERT_GE(closing.rows.size(), first + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(closing.rows[first + i], expected[i]) << i;
  EXPECT_EQ(filesIn(pc, backupDir),
            storeFiles("1 First\r\n4 Third\r\n7 Fourth\r\n", {{"WIN.001", "WIN.001"}, {"WIN.013", "WIN.007"}}));
}

TEST(ConsolidatorTransfer, AMissingMiddleSuffixIsPassedOverAndTheOthersCopied) {
  Pc pc;
  makeBackupDir(pc);
  // The only installation goes from 4 to 1, so its suffixes 004, 005 and 006 become 001, 002 and
  // 003; no file has the middle one.
  writeStore(pc, saveDir, "4 Only\r\n", {"WIN.004", "WIN.006", "WINDIR.006"});

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

  const Screen& closing = closingScreen(result);
  const int middle = rowShowing(closing, suffixLine("005", "002"));
  // The row found serves as an index below, so the test must end here if the line is not on the
  // screen.
  ASSERT_GE(middle, 0) << closing.text();
  // The line of the next suffix directly below leaves no room for a message about the empty one.
  EXPECT_EQ(closing.rows[static_cast<std::size_t>(middle + 1)], suffixLine("006", "003"))
      << "a suffix without files is passed over without a word";
  EXPECT_FALSE(closing.shows("not found")) << closing.text();
  EXPECT_EQ(filesIn(pc, backupDir),
            storeFiles("1 Only\r\n", {{"WIN.004", "WIN.001"}, {"WIN.006", "WIN.003"}, {"WINDIR.006", "WINDIR.003"}}));
  EXPECT_TRUE(closing.shows(line(transferDone))) << "a suffix without files is no failure";
}

TEST(ConsolidatorTransfer, ASecondTransferCountsWholeCopiesAndRegistersNothingOverAChangedOne) {
  Pc pc;
  makeBackupDir(pc);
  writeStore(pc, saveDir, "1 First\r\n7 Third\r\n", {"WIN.001", "WIN.007", "WINDIR.009"});
  // The result is dropped, but the checks inside TidyRun still require this first transfer to end
  // with status 0. It leaves WIN.001 for First, and WIN.004 and WINDIR.006 for Third.
  TidyRun{pc}("<Enter>", {backupDir});
  // Changed since the first transfer: the copies must stay as they are now.
  pc.write("C:\\BACKUP\\WIN.004", "changed in the destination");
  // A register with a wrong line shows that the second run writes its own from the installations
  // it finds whole, and does not keep or extend the one there.
  pc.write("C:\\BACKUP\\NOMEINST.DAT", "1 Spoilt\r\n");
  // Taken after both changes, so it includes the changed WIN.004 and the WINDIR.006 of the first
  // run; both must stay although Third is no longer registered.
  Files before = filesIn(pc, backupDir);

  RunResult result = TidyRun{pc, saveDir, statusNotDone}("<Enter>", {backupDir});

  Files expected = before;
  expected["NOMEINST.DAT"] = "1 First\r\n";
  EXPECT_EQ(filesIn(pc, backupDir), expected) << "First is there whole; Third meets a changed WIN.004";
  const Screen& closing = closingScreen(result);
  EXPECT_TRUE(closing.shows("Destination file (\"C:\\BACKUP\\WIN.004\") already exists.")) << closing.text();
  EXPECT_TRUE(closing.shows("Installations copied: 1; not wholly copied: 1 (left out of the new register):"));
  EXPECT_TRUE(closing.shows("7 Third: C:\\BACKUP\\WIN.004 is there with other content"));
  EXPECT_TRUE(closing.shows("Error."));
  EXPECT_FALSE(closing.shows(line(transferDone)));
}

TEST(ConsolidatorTransfer, ACopyCutByAKillIsNoCopyForTheNextTransfer) {
  Pc pc;
  makeBackupDir(pc);
  writeStore(pc, saveDir, "4 Big\r\n", {"SYSDIR.006", "WIN.004"});
  // Source and cut copy consist of the same repeated byte, so the 16384 bytes there match the
  // start of the 50000 and only the length tells them apart. A comparison that stopped at the
  // shorter end would take the cut copy for a whole one.
  pc.write(saved("WIN.006"), std::string(50000, 'w'));
  // What a transfer killed in the middle of WIN.006 left: the first block.
  pc.write("C:\\BACKUP\\WIN.003", std::string(16384, 'w'));
  // This one equals its source, WIN.004 under its new number. It was there before the run, so it
  // must survive when the run takes back its own copy, SYSDIR.003.
  pc.write("C:\\BACKUP\\WIN.001", savingBytes("WIN.004"));

  RunResult result = TidyRun{pc, saveDir, statusNotDone}("<Enter>", {backupDir});

  EXPECT_FALSE(pc.exists("C:\\BACKUP\\NOMEINST.DAT")) << "no register vouches for the cut file: " << result.output;
  EXPECT_EQ(pc.read("C:\\BACKUP\\WIN.003"), std::string(16384, 'w')) << "never overwritten";
  EXPECT_EQ(pc.names(backupDir), (Lines{"WIN.001", "WIN.003"})) << "SYSDIR.003, copied now, is taken back";
  EXPECT_TRUE(closingScreen(result).shows("4 Big: C:\\BACKUP\\WIN.003 is there with other content"));
}

TEST(ConsolidatorTransfer, ADestinationRegisterLinkedToTheSourceRegisterLeavesTheSourceWhole) {
  for (bool hardLink : {false, true}) {
    SCOPED_TRACE(hardLink ? "a hard link" : "a symbolic link");
    Pc pc;
    makeBackupDir(pc);
    writeStore(pc, saveDir, "1 First\r\n4 Second\r\n", {"WIN.001", "WIN.006"});
    const std::string sourceRegister = pc.host(saved("NOMEINST.DAT"));
    // Either link makes the destination's name lead to the source register's own bytes, so
    // emptying the destination register in place would empty the source's as well.
    const std::string linked = pc.host("C:\\BACKUP") + "/NOMEINST.DAT";
    if (hardLink)
      std::filesystem::create_hard_link(sourceRegister, linked);
    else
      std::filesystem::create_symlink(sourceRegister, linked);

    RunResult result = TidyRun{pc}("<Enter>", {backupDir});

    EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 First\r\n4 Second\r\n") << "TidyRun checks the whole source";
    // In the symbolic link's pass this shows that a file of its own has taken the link's place,
    // rather than the link being followed.
    EXPECT_FALSE(std::filesystem::is_symlink(linked));
    EXPECT_EQ(filesIn(pc, backupDir), storeFiles("1 First\r\n4 Second\r\n", {{"WIN.001", "WIN.001"}, {"WIN.006", "WIN.006"}}))
        << result.output;
  }
}

TEST(ConsolidatorTransfer, ADestinationHoldingAnotherStoreIsAnnouncedAndEscLeavesIt) {
  for (const char* keys : {"<Esc>", "<Enter>"}) {
    SCOPED_TRACE(keys);
    Pc pc;
    makeBackupDir(pc);
    writeStore(pc, saveDir, "1 Copied\r\n", {"WIN.001"});
    writeStore(pc, backupDir, "99 keep me\r\n", {"WIN.004"});
    const Files before = filesIn(pc, backupDir);

    // Esc at the prompt counts as not done, while Enter must succeed in spite of the other store.
    // The keys are compared as string_view because == on two char pointers would compare
    // addresses.
    RunResult result = TidyRun{pc, saveDir, std::string_view(keys) == "<Esc>" ? statusNotDone : statusDone}(keys, {backupDir});

    const Screen& prompt = result.screens.front();
    EXPECT_TRUE(prompt.shows("C:\\BACKUP already holds a register (NOMEINST.DAT, 1 line) and 1 savings file."))
        << prompt.text();
    EXPECT_TRUE(prompt.shows("The register will be replaced by that of the installations copied."));
    EXPECT_EQ(rowShowing(prompt, line(startPrompt)), rowShowing(prompt, "other content there is not copied.") + 2);
    if (std::string_view(keys) == "<Esc>") {
      EXPECT_EQ(filesIn(pc, backupDir), before);
    } else {
      // The one installation copied takes the numbers 1 to 3, so it never meets the WIN.004
      // already there.
      Files expected = before;
      expected["NOMEINST.DAT"] = "1 Copied\r\n";
      expected["WIN.001"] = savingBytes("WIN.001");
      EXPECT_EQ(filesIn(pc, backupDir), expected) << "the destination's own WIN.004 stays, unregistered";
    }
  }
}

TEST(ConsolidatorTransfer, AnEarlierFailureIsNotHiddenByALaterSuccess) {
  Pc pc;
  makeBackupDir(pc);
  // The order matters: First fails and Second then succeeds, so a status taken from the last copy
  // alone would report success.
  writeStore(pc, saveDir, "1 First\r\n4 Second\r\n", {"WIN.001", "WIN.006"});
  pc.write("C:\\BACKUP\\WIN.001", "there before");

  RunResult result = TidyRun{pc, saveDir, statusNotDone}("<Enter>", {backupDir});

  EXPECT_EQ(pc.read("C:\\BACKUP\\WIN.001"), "there before");
  // An installation that fails keeps its number reserved: Second stays at 4 and does not move up
  // to 1. A line that cannot be read, in contrast, uses no number.
  EXPECT_EQ(pc.read("C:\\BACKUP\\NOMEINST.DAT"), "4 Second\r\n") << "First is not registered over it";
  EXPECT_EQ(pc.read("C:\\BACKUP\\WIN.006"), savingBytes("WIN.006")) << "the last copy succeeded";
  EXPECT_TRUE(closingScreen(result).shows("Error.")) << result.output;
}

TEST(ConsolidatorTransfer, RegisterLinesThatCannotBeRenumberedAreReportedAndUseNoNumber) {
  Pc pc;
  makeBackupDir(pc);
  writeStore(pc, saveDir, "1 First\r\n\r\nSeven Third\r\n7\r\n10 Fourth\r\n", {"WIN.001", "WIN.007", "WIN.010"});

  RunResult result = TidyRun{pc, saveDir, statusNotDone}("<Enter>", {backupDir});

  EXPECT_EQ(filesIn(pc, backupDir),
            storeFiles("1 First\r\n4 Fourth\r\n", {{"WIN.001", "WIN.001"}, {"WIN.010", "WIN.004"}}))
      << "no file copied under a wrong number, no gap";
  const std::string report = " skipped: it does not start with a number (0-997) and a blank:";
  EXPECT_TRUE(result.shows("Register line 2" + report)) << result.output;
  EXPECT_TRUE(result.shows("Register line 3" + report));
  EXPECT_TRUE(result.shows("\"Seven Third\""));
  EXPECT_TRUE(result.shows("Register line 4" + report));
  EXPECT_TRUE(closingScreen(result).shows("Error."));
}

TEST(ConsolidatorTransfer, ADestinationRegisterThatCannotBeWrittenIsAFatalErrorBeforeAnyCopy) {
  Pc pc;
  makeBackupDir(pc);
  writeStore(pc, saveDir, "1 First\r\n", {"WIN.001"});
  pc.write("C:\\BACKUP\\NOMEINST.DAT", "1 Kept\r\n");
  pc.setReadOnly("C:\\BACKUP\\NOMEINST.DAT");

  RunResult result = TidyRun{pc, saveDir, statusError}("<Enter>", {backupDir});

  EXPECT_GE(result.screenShowing("err. n.5 - "), 0) << result.output;
  EXPECT_TRUE(result.shows(line(closingAfterError)));
  // The register alone, with its old text: WIN.001 is missing because the run ended before its
  // first copy.
  EXPECT_EQ(filesIn(pc, backupDir), (Files{{"NOMEINST.DAT", "1 Kept\r\n"}}));
}

TEST(ConsolidatorTransfer, ItalianTexts) {
  Settings settings;
  settings.language = "italian";
  Pc pc(settings);
  makeBackupDir(pc);
  writeStore(pc, saveDir, "4 Prova\r\n", {"WIN.004"});

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

  // The closing screen is found by its catalogue line, so the language must match the PC's.
  // Otherwise the search would be for the English line, and with no match an empty screen comes
  // back.
  const Screen& closing = closingScreen(result, "italian");
  EXPECT_TRUE(closing.shows(catalogueLine("italian", suffixLabel) + " 004 " + catalogueLine("italian", suffixAsLabel) +
                            "001"))
      << closing.text();
  EXPECT_TRUE(closing.shows("Copiatura file C:\\VELTRANE\\SAVE\\WIN.004:"));
  EXPECT_TRUE(closing.shows("File C:\\VELTRANE\\SAVE\\WIN.004 copiato con successo."));
  EXPECT_FALSE(closing.shows("non trovato")) << "a suffix without files is passed over";
  EXPECT_TRUE(closing.shows("Installazioni copiate: 1."));
  EXPECT_TRUE(closing.shows(catalogueLine("italian", transferDone)));
  EXPECT_TRUE(closing.shows(catalogueLine("italian", normalEnd)));
}

TEST(ConsolidatorTransfer, TheSummaryInItalian) {
  Settings settings;
  settings.language = "italian";
  Pc pc(settings);
  makeBackupDir(pc);
  // Prova goes from 4 to 1 and Altra from 7 to 4, so the WIN.004 placed in the destination stands
  // in the way of Altra, not of Prova. With the line that has no number, that makes the two not
  // copied.
  writeStore(pc, saveDir, "4 Prova\r\n7 Altra\r\nsenza numero\r\n", {"WIN.004", "WIN.007"});
  pc.write("C:\\BACKUP\\WIN.004", "diverso");

  RunResult result = TidyRun{pc, saveDir, statusNotDone}("<Enter>", {backupDir});

  const Screen& closing = closingScreen(result, "italian");
  EXPECT_TRUE(closing.shows("Installazioni copiate: 1; non copiate per intero: 2 (fuori dal nuovo registro):"))
      << closing.text();
  // A hex escape takes in every hex digit that follows it; here a blank after each accented letter
  // ends it.
  EXPECT_TRUE(closing.shows("7 Altra: C:\\BACKUP\\WIN.004 c'\xC3\xA8 gi\xC3\xA0 con un altro contenuto"));  // è, à
  // The summary shortens a long reason and ends it with three dots, so the text expected here is
  // the shortened one.
  EXPECT_TRUE(closing.shows("Riga 3 del registro \"senza numero\": non inizia con un numero (0-997) e uno s..."))
      << closing.text();
  EXPECT_TRUE(closing.shows("Errore."));
  EXPECT_EQ(pc.read("C:\\BACKUP\\NOMEINST.DAT"), "1 Prova\r\n");
  EXPECT_TRUE(result.screens.front().shows("I file restano, nessuno \xC3\xA8 sovrascritto: un'installazione che vi trova un file"));
}

}  // namespace
}  // namespace e2e
