// TIDY! on bad input, end to end: a source register damaged every way
// (random bytes, NUL bytes, a line of 10 MB, LF-only line ends, an early
// Ctrl-Z, 40,000 lines), catalogues shorter than TIDY! reads, and no
// catalogue at all. Every run ends through TIDY!'s own closing with the exit
// status that says whether everything was copied, never by a signal or with
// a sanitizer's report; the destination register lists only installations
// whose files are all there, and no file outside the destination changes.
#include <gtest/gtest.h>

#include <map>

#include "tests/consolidator_store.h"
#include "tests/support/bad_input.h"

namespace e2e {
namespace {

/// The store: an installation at 1 with files of its three suffixes, and
/// one at 7 with a file of its first.
const std::vector<std::string> storeFiles = {"WIN.001", "WINDIR.003", "SYSDIR.003", "WIN.007"};

struct BadInputPc : Pc {
  BadInputPc() {
    makeBackupDir(*this);
    writeStore(*this, saveDir, "", storeFiles);
  }
};

/// Each line of the destination register: the installation's files, under
/// their new suffixes, are there whole.
void expectOnlyWholeInstallationsRegistered(const Pc& pc) {
  const Lines lines = pc.lines(std::string(backupDir) + "\\NOMEINST.DAT");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(3 * i + 1);
    const int old = lines[i].ends_with("Other") ? 7 : 1;
    for (const std::string& name : storeFiles) {
      const int suffix = std::stoi(name.substr(name.size() - 3));
      if (suffix < old || suffix > old + 2) continue;
      const std::string copy = name.substr(0, name.size() - 3) + suffixOf(number + suffix - old);
      EXPECT_EQ(pc.read(std::string(backupDir) + "\\" + copy), savingBytes(name)) << lines[i] << ": " << copy;
    }
  }
}

TEST(ConsolidatorBadInput, ADamagedRegisterIsCopiedAsItReadsOrReportedLineByLine) {
  struct Outcome {
    int exitStatus;
    std::string destinationRegister;
    std::string shown;  ///< on the closing screen
  };
  std::string many;
  for (int i = 0; i < 333; ++i) many += std::to_string(3 * i + 1) + (i % 2 == 0 ? " My App\r\n" : " Other\r\n");
  const std::map<std::string, Outcome> outcomes = {
      {"random bytes", {1, "", "Register line 1 skipped: it does not start with a number (0-997) and a blank:"}},
      {"NUL bytes", {1, std::string("1 \0My App\r\n4 \0Other\r\n", 21), "Register line 3 skipped:"}},
      {"a line of 10 MB",
       {1, "1 My App\r\n4 My App\r\n7 Other\r\n", "Register line 2: line too long (over 1024 characters)"}},
      {"LF-only line ends", {0, "1 My App\r\n4 Other\r\n", line(transferDone)}},
      {"an early Ctrl-Z", {0, "1 My App\r\n", line(transferDone)}},
      {"40,000 lines", {1, many, "Register lines from 334 on: the numbers end at 999"}},
  };
  for (const DamagedText& damaged : damagedTexts({"1 My App", "7 Other"})) {
    SCOPED_TRACE(damaged.what);
    const Outcome& outcome = outcomes.at(damaged.what);
    BadInputPc pc;
    pc.write(saved("NOMEINST.DAT"), damaged.bytes);
    const auto before = filesNotOwned(pc, {backupDir});
    RunResult result = TidyRun{pc, saveDir, outcome.exitStatus}("<Enter>", {backupDir});

    expectOwnEnd(result, "TIDY!", {outcome.exitStatus});
    EXPECT_EQ(differences(before, filesNotOwned(pc, {backupDir})), "") << "only the destination changes";
    EXPECT_EQ(pc.read(std::string(backupDir) + "\\NOMEINST.DAT"), outcome.destinationRegister);
    expectOnlyWholeInstallationsRegistered(pc);
    const Screen& closing = closingScreen(result);
    EXPECT_TRUE(closing.shows(outcome.shown)) << closing.text();
    EXPECT_EQ(closing.shows("Error."), outcome.exitStatus != 0) << closing.text();
  }
}

TEST(ConsolidatorBadInput, AShortCatalogueLeavesItsTextsEmptyAndNoCatalogueIsAFatalError) {
  struct Case {
    const char* what;
    int lines;  ///< kept of the catalogue; -1: no catalogue
    int exitStatus;
    std::string shown;
  } cases[] = {
      {"an empty catalogue", 0, 0, "Installations copied: 1."},
      {"a catalogue of 40 lines", 40, 0, "Installations copied: 1."},
      {"no catalogue", -1, statusError, "err. n.2 - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BadInputPc pc;
    pc.write(saved("NOMEINST.DAT"), "1 My App\r\n");
    if (c.lines < 0) {
      pc.remove("C:\\VELTRANE\\english.MES");
    } else {
      Lines lines = pc.lines("C:\\VELTRANE\\english.MES");
      lines.resize(static_cast<std::size_t>(c.lines));
      pc.write("C:\\VELTRANE\\english.MES", dosText(lines));
    }
    const auto before = filesNotOwned(pc, {backupDir});
    RunResult result = TidyRun{pc, saveDir, c.exitStatus}("<Enter>", {backupDir});

    expectOwnEnd(result, "TIDY!", {c.exitStatus});
    EXPECT_TRUE(result.shows(c.shown)) << result.output;
    EXPECT_EQ(differences(before, filesNotOwned(pc, {backupDir})), "") << "only the destination changes";
    EXPECT_EQ(pc.read(std::string(backupDir) + "\\NOMEINST.DAT"), c.exitStatus == 0 ? "1 My App\r\n" : "");
    expectOnlyWholeInstallationsRegistered(pc);
  }
}

}  // namespace
}  // namespace e2e
