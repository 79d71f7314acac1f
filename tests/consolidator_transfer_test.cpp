// TIDY! end to end on stores written by the tests: renumbering without gaps,
// every file under its new suffix, the reports of a missing suffix and of
// files that exist already, and a source store that never changes.
#include <gtest/gtest.h>

#include "tests/consolidator_store.h"

namespace e2e {
namespace {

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
  };
  for (const TransferCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    makeBackupDir(pc);
    std::vector<std::string> names;
    for (const auto& [from, to] : c.files) names.push_back(from);
    names.push_back("TEMP.DAT");  // the pending name of a first run has no number
    writeStore(pc, saveDir, c.source, names);

    RunResult result = TidyRun{pc}("<Enter>", {backupDir});

    EXPECT_EQ(filesIn(pc, backupDir), storeFiles(c.expected, c.files));
    EXPECT_TRUE(closingScreen(result).shows(line(transferDone))) << result.output;
  }
}

TEST(ConsolidatorTransfer, ShowsTheDirectoriesAndEverySuffixCopied) {
  Pc pc;
  pc.environment = {{"LINES", "50"}};
  makeBackupDir(pc);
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
  const std::vector<std::string> expected = {
      suffixLine("001", "001"),
      "Copying file C:\\VELTRANE\\SAVE\\WIN.001:",
      "",
      "File C:\\VELTRANE\\SAVE\\WIN.001 successfully copied.",
      suffixLine("002", "002"),
      "File C:\\VELTRANE\\SAVE\\*.002 not found.",
      suffixLine("003", "003"),
      "File C:\\VELTRANE\\SAVE\\*.003 not found.",
      suffixLine("007", "004"),
      "File C:\\VELTRANE\\SAVE\\*.007 not found.",
      suffixLine("008", "005"),
      "File C:\\VELTRANE\\SAVE\\*.008 not found.",
      suffixLine("009", "006"),
      "File C:\\VELTRANE\\SAVE\\*.009 not found.",
      suffixLine("013", "007"),
      "Copying file C:\\VELTRANE\\SAVE\\WIN.013:",
      "",
      "File C:\\VELTRANE\\SAVE\\WIN.013 successfully copied.",
      suffixLine("014", "008"),
      "File C:\\VELTRANE\\SAVE\\*.014 not found.",
      suffixLine("015", "009"),
      "File C:\\VELTRANE\\SAVE\\*.015 not found.",
      line(transferDone),
      line(normalEnd),
  };
  const std::size_t first = 10;
  ASSERT_GE(closing.rows.size(), first + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(closing.rows[first + i], expected[i]) << i;
  EXPECT_EQ(filesIn(pc, backupDir),
            storeFiles("1 First\r\n4 Third\r\n7 Fourth\r\n", {{"WIN.001", "WIN.001"}, {"WIN.013", "WIN.007"}}));
}

TEST(ConsolidatorTransfer, AMissingMiddleSuffixIsReportedAndTheOthersCopied) {
  Pc pc;
  makeBackupDir(pc);
  writeStore(pc, saveDir, "4 Only\r\n", {"WIN.004", "WIN.006", "WINDIR.006"});

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

  const Screen& closing = closingScreen(result);
  const int middle = rowShowing(closing, suffixLine("005", "002"));
  ASSERT_GE(middle, 0) << closing.text();
  EXPECT_EQ(closing.rows[static_cast<std::size_t>(middle + 1)], "File C:\\VELTRANE\\SAVE\\*.005 not found.");
  EXPECT_EQ(filesIn(pc, backupDir),
            storeFiles("1 Only\r\n", {{"WIN.004", "WIN.001"}, {"WIN.006", "WIN.003"}, {"WINDIR.006", "WINDIR.003"}}));
  EXPECT_TRUE(closing.shows(line(transferDone))) << "a suffix without files is no failure";
}

TEST(ConsolidatorTransfer, ASecondTransferOverwritesNothingAndWritesTheRegisterAgain) {
  Pc pc;
  makeBackupDir(pc);
  writeStore(pc, saveDir, "1 First\r\n7 Third\r\n", {"WIN.001", "WIN.007", "WINDIR.009"});
  TidyRun{pc}("<Enter>", {backupDir});
  // Changed since the first transfer: the copies must stay as they are now.
  pc.write("C:\\BACKUP\\WIN.004", "changed in the destination");
  pc.write("C:\\BACKUP\\NOMEINST.DAT", "1 Spoilt\r\n");
  Files before = filesIn(pc, backupDir);

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

  Files expected = before;
  expected["NOMEINST.DAT"] = "1 First\r\n4 Third\r\n";
  EXPECT_EQ(filesIn(pc, backupDir), expected);
  const Screen& closing = closingScreen(result);
  EXPECT_TRUE(closing.shows("Destination file (\"C:\\BACKUP\\WINDIR.006\") already exists.")) << closing.text();
  EXPECT_TRUE(closing.shows("Error.")) << "nothing was copied";
  EXPECT_FALSE(closing.shows(line(transferDone)));
}

TEST(ConsolidatorTransfer, AnEarlierFailureIsNotHiddenByALaterSuccess) {
  Pc pc;
  makeBackupDir(pc);
  writeStore(pc, saveDir, "1 First\r\n4 Second\r\n", {"WIN.001", "WIN.006"});
  pc.write("C:\\BACKUP\\WIN.001", "there before");

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

  EXPECT_EQ(pc.read("C:\\BACKUP\\WIN.001"), "there before");
  EXPECT_EQ(pc.read("C:\\BACKUP\\WIN.006"), savingBytes("WIN.006")) << "the last copy succeeded";
  EXPECT_TRUE(closingScreen(result).shows("Error.")) << result.output;
}

TEST(ConsolidatorTransfer, RegisterLinesThatCannotBeRenumberedAreReportedAndUseNoNumber) {
  Pc pc;
  makeBackupDir(pc);
  writeStore(pc, saveDir, "1 First\r\n\r\nSeven Third\r\n7\r\n10 Fourth\r\n", {"WIN.001", "WIN.007", "WIN.010"});

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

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

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

  EXPECT_GE(result.screenShowing("err. n.5 - "), 0) << result.output;
  EXPECT_TRUE(result.shows(line(closingAfterError)));
  EXPECT_EQ(filesIn(pc, backupDir), (Files{{"NOMEINST.DAT", "1 Kept\r\n"}}));
}

TEST(ConsolidatorTransfer, ItalianTexts) {
  Settings settings;
  settings.language = "italian";
  Pc pc(settings);
  makeBackupDir(pc);
  writeStore(pc, saveDir, "4 Prova\r\n", {"WIN.004"});

  RunResult result = TidyRun{pc}("<Enter>", {backupDir});

  const Screen& closing = closingScreen(result, "italian");
  EXPECT_TRUE(closing.shows(catalogueLine("italian", suffixLabel) + " 004 " + catalogueLine("italian", suffixAsLabel) +
                            "001"))
      << closing.text();
  EXPECT_TRUE(closing.shows("Copiatura file C:\\VELTRANE\\SAVE\\WIN.004:"));
  EXPECT_TRUE(closing.shows("File C:\\VELTRANE\\SAVE\\*.005 non trovato."));
  EXPECT_TRUE(closing.shows(catalogueLine("italian", transferDone)));
  EXPECT_TRUE(closing.shows(catalogueLine("italian", normalEnd)));
}

}  // namespace
}  // namespace e2e
