// The UNINSTAL.INI reader of each program, the remover's savings-directory
// check and the tracker's section writer, on a small PC.
#include "common/config_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "platform/test_pc.h"

namespace common {
namespace {

// Lays a small UNINSTAL.INI on a test PC, runs the reader or the writer on it as one of the
// suite's programs, and compares the resulting configuration, the stop flag, the screen rows and
// the file's bytes. The fixture's `use` picks the program and must come before the call under
// test, because header matching and the known sections depend on it. Fields are often given a
// marker value first, so that a field left alone can be told from one that was set. Fatal errors
// run in a child process through EXPECT_EXIT, and the test can then look at the files the child
// left on the shared disk.
constexpr const char* iniPath = "C:\\VELTRANE\\UNINSTAL.INI";

/// The writer in a process whose files cannot grow past `bytes`.
void writeUnderSizeLimit(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of ending the process
  // The soft and the hard limit are both lowered, so the process cannot raise its limit again
  // without privilege. The function therefore belongs inside EXPECT_EXIT, where only the child
  // lives with the limit.
  rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
  writeSectionValue(sectionSaveDir, "D:\\NEW");
}

// GoogleTest builds a new fixture for each test, so `pc` starts afresh, but the console, the I/O
// status and the program state are globals that outlive it. `use` resets those.
class ConfigFileTest : public ::testing::Test {
 protected:
  // The tracker is the default because the writer is its own; tests of the other programs call
  // `use` again.
  void SetUp() override { use(Program::tracker); }

  // Also called inside table loops, where it clears what the last case left on screen and in the
  // program state. programDir is set after resetProgramState, so that the configuration path is
  // iniPath whatever the reset leaves there.
  void use(Program program) {
    platform::resetConsoleForTests();
    platform::resetIoStatus();
    resetProgramState(program);
    programDir = "C:\\VELTRANE";
  }

  void writeIni(std::string_view text) { pc.write(iniPath, text); }

  /// True when the screen holds the configuration-file report for this text.
  bool reported(const std::string& sectionLine) {
    // The report must stand on the first two rows, so the console has to be reset before the read.
    // The low four bits of an attribute are the text colour, and 4 is red. Both the written cell
    // and the current attribute are checked, since the report leaves the console in red.
    return platform::screenRowText(1) == "Errore nel file UNINSTAL.INI:" &&
           platform::screenRowText(2) == sectionLine &&
           (platform::cellAttribute(1, 1) & 0x0F) == 4 && (platform::textAttribute() & 0x0F) == 4;
  }

  platform::TestPc pc;
};

TEST_F(ConfigFileTest, ProgramDirIsTheOwnPathUpToItsLastBackslash) {
  findProgramDir();
  const std::string path = platform::programPath();
  // This is the name of the test executable itself; renaming that build target breaks the test.
  EXPECT_EQ(programFileName, "common_tests");
  // The backslash is put back by hand because programDir ends without one, which is also why
  // configFilePath adds its own.
  EXPECT_EQ(programDir.str() + "\\" + programFileName.str(), path);
  EXPECT_EQ(configFilePath(), programDir + "\\UNINSTAL.INI");
}

TEST_F(ConfigFileTest, TrackerReadsSectionsInAnyOrderBetweenOtherLines) {
  writeIni(
      "; the suite's settings\r\n"
      "[Lingua]\r\nitalian\r\n"
      "free text between sections\r\n\r\n"
      "[NomiFile]\r\n"
      "File INI  :2\r\n"
      "Directories    :1\r\n"
      "win\r\nsystem\r\nC:\\WINDOWS\r\nWINLIST\r\n"
      "[WinDir]\r\nC:\\WINDOWS  the Windows folder\r\n"
      "[RichiestaNome]\r\nchiesto\r\n"
      "[SaveDir]\r\nC:\\SALVA\r\n");
  for (const char* header :
       {sectionLanguage, sectionFileNames, sectionWinDir, sectionNameAsked, sectionSaveDir}) {
    // The flag is looked at after each read, not once at the end, since the next read clears it
    // and would hide an earlier fault.
    readSection(header);
    EXPECT_FALSE(stopRequested) << header;
  }
  EXPECT_EQ(config.language, "italian");
  EXPECT_EQ(config.winDir, "C:\\WINDOWS  the Windows folder");  // taken whole, blanks included
  EXPECT_TRUE(config.nameAsked);
  EXPECT_EQ(config.saveDir, "C:\\SALVA");
  // An ASSERT, because the entries below are only meaningful when the count is right. The counts 2
  // and 1 take four lines: two names, then one directory with its list name.
  ASSERT_EQ(config.iniCount, 2);
  EXPECT_EQ(config.iniNames[0], "win");
  EXPECT_EQ(config.iniNames[1], "system");
  ASSERT_EQ(config.dirCount, 1);
  EXPECT_EQ(config.dirLists[0].directory, "C:\\WINDOWS");
  EXPECT_EQ(config.dirLists[0].listName, "WINLIST");
  EXPECT_EQ(platform::screenRowText(1), "");
}

TEST_F(ConfigFileTest, HeaderMatchAndKnownSectionsPerProgram) {
  // One file and one header read by one program. The expected language also tells whether a report
  // is due, so no separate flag is needed.
  struct Case {
    Program program;
    const char* file;
    const char* header;
    const char* language;  // "before" when the section reads as missing
  };
  const std::string longValue(300, 'x');
  const std::string longFile = "[Lingua]\r\n" + longValue + "\r\n";
  // The rows vary one thing at a time: letter case, a blank or letter beside the header, a
  // repeated header, and a header with nothing after it. The last gives an empty value and no
  // report, unlike a header that is absent.
  const Case cases[] = {
      {Program::tracker, "[lingua]\r\nenglish\r\n", sectionLanguage, "english"},
      {Program::remover, "[LINGUA]\r\nenglish\r\n", sectionLanguage, "english"},
      {Program::consolidator, "[lingua]\r\nenglish\r\n", sectionLanguage, "before"},
      {Program::consolidator, "[Lingua]\r\nenglish\r\n", sectionLanguage, "english"},
      {Program::tracker, "[Lingua] \r\nenglish\r\n", sectionLanguage, "before"},
      {Program::tracker, " [Lingua]\r\nenglish\r\n", sectionLanguage, "before"},
      {Program::tracker, "x[Lingua]\r\nenglish\r\n", sectionLanguage, "before"},
      {Program::tracker, "[Lingua]\r\nfirst\r\n[Lingua]\r\nsecond\r\n", sectionLanguage, "first"},
      {Program::tracker, "text\r\n[Lingua]\r\n", sectionLanguage, ""},
      {Program::remover, "text\r\n[Lingua]", sectionLanguage, ""},
      {Program::tracker, "", sectionLanguage, "before"},
      {Program::tracker, "[WinDir]\r\nenglish\r\n", sectionLanguage, "before"},
      // Sections another program reads are missing for this one, present or not.
      {Program::consolidator, "[NomiFile]\r\nFile INI  :0\r\nDirectories    :0\r\n",
       sectionFileNames, "before"},
      {Program::remover, "[RichiestaNome]\r\nchiesto\r\n", sectionNameAsked, "before"},
      {Program::consolidator, "[RichiestaNome]\r\nchiesto\r\n", sectionNameAsked, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + c.header);
    use(c.program);
    writeIni(c.file);
    // A marker no file here contains. It separates a value that was read as empty from a field
    // that was never written.
    config.language = "before";
    stopRequested = true;  // the reader clears it first
    readSection(c.header);
    // For the rows on [NomiFile] and [RichiestaNome] the language is not what is read. "before"
    // simply stays there, which fits, as those sections must be reported as missing too.
    const bool missing = std::string_view(c.language) == "before";
    EXPECT_EQ(config.language, c.language);
    EXPECT_EQ(stopRequested, missing);
    if (missing)
      EXPECT_TRUE(reported(std::string("Sezione ") + c.header + " non presente."));
    else
      EXPECT_EQ(platform::screenRowText(1), "");
  }

  use(Program::tracker);
  writeIni(longFile);
  readSection(sectionLanguage);
  // Of the 300 characters on the value line the first 255 are kept, the most a Text255 holds, and
  // the rest of the line is dropped.
  EXPECT_EQ(config.language, longValue.substr(0, 255));
}

TEST_F(ConfigFileTest, NameAskedOnlyForExactlyChiesto) {
  struct Case {
    const char* file;
    bool asked;
  };
  // The header follows the tracker's rule and may be in any letter case, but the value must be
  // "chiesto" to the letter, with no blank after it. An empty value counts as not asked, not as a
  // fault.
  const Case cases[] = {
      {"[RichiestaNome]\r\nchiesto\r\n", true},
      {"[richiestanome]\r\nchiesto", true},
      {"[RichiestaNome]\r\nChiesto\r\n", false},
      {"[RichiestaNome]\r\nnonchiesto\r\n", false},
      {"[RichiestaNome]\r\nchiesto \r\n", false},
      {"[RichiestaNome]\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    use(Program::tracker);
    writeIni(c.file);
    // Starts from the opposite of the expected answer, so a reader that left the field alone would
    // fail in both directions.
    config.nameAsked = !c.asked;
    readSection(sectionNameAsked);
    EXPECT_EQ(config.nameAsked, c.asked);
    EXPECT_FALSE(stopRequested);
  }
}

TEST_F(ConfigFileTest, PutBackOnlyForSiAndAMissingSectionIsNoFault) {
  // `reported` is also the expected stop flag. It is true only for the programs that do not know
  // this section.
  struct Case {
    Program program;
    const char* file;
    bool putBack;
    bool reported;
  };
  const Case cases[] = {
      {Program::remover, "[Ripristina]\r\nsi\r\n", true, false},
      {Program::remover, "[SaveDir]\r\nC:\\S\r\n[ripristina]\r\nsi", true, false},
      {Program::remover, "[Ripristina]\r\nSi\r\n", false, false},
      {Program::remover, "[Ripristina]\r\nsi \r\n", false, false},
      {Program::remover, "[Ripristina]\r\nno\r\n", false, false},
      {Program::remover, "[Ripristina]\r\n", false, false},
      // An older file: the removal that moves the copies only, and no report.
      {Program::remover, "[SaveDir]\r\nC:\\S\r\n", false, false},
      {Program::remover, "", false, false},
      // The other programs do not read it: the field stays as it was.
      {Program::tracker, "[Ripristina]\r\nno\r\n", true, true},
      {Program::consolidator, "[Ripristina]\r\nno\r\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    use(c.program);
    writeIni(c.file);
    // The remover must set the field in every row, so it starts from the opposite value. The other
    // two must not touch it: it starts as true and has to stay true although their file says "no".
    config.putBack = c.program == Program::remover ? !c.putBack : true;
    // Set beforehand because a missing section is no fault for the remover, and the read must
    // still clear an old stop.
    stopRequested = true;
    readSection(sectionPutBack);
    EXPECT_EQ(config.putBack, c.putBack);
    EXPECT_EQ(stopRequested, c.reported);
    if (c.reported)
      EXPECT_TRUE(reported("Sezione [Ripristina] non presente."));
    else
      EXPECT_EQ(platform::screenRowText(1), "");
  }
  // The put-back finds the .ini files in the Windows directory.
  use(Program::remover);
  // This file has no [Ripristina] either, and the remover still reads [WinDir] from it without a
  // report.
  writeIni("[WinDir]\r\nC:\\WIN\r\n");
  readSection(sectionWinDir);
  EXPECT_EQ(config.winDir, "C:\\WIN");
  EXPECT_FALSE(stopRequested);
}

TEST_F(ConfigFileTest, FileNamesBodyAndItsCounts) {
  // The two expected counts matter only in valid rows; a row that is refused must leave the lists
  // filled in below.
  struct Case {
    const char* counts;  // the two count lines
    bool valid;
    int iniCount;
    int dirCount;
  };
  // A count may have blanks around it or leading zeros, so " 3 " is 3 and "007" is 7. It must lie
  // between 0 and 32, and the label before the colon must be the expected one: "N1:2" is refused
  // although its number is good.
  const Case cases[] = {
      {"File INI  :0\r\nDirectories    :0\r\n", true, 0, 0},
      {"File INI  :2\r\nDirectories    :1\r\n", true, 2, 1},
      {"File INI  :10\r\nDirectories    :10\r\n", true, 10, 10},
      // The limit, 32 of each: a Wine prefix's folders and files, with room.
      {"File INI  :32\r\nDirectories    :32\r\n", true, 32, 32},
      {"File INI  :4\r\nDirectories    :17\r\n", true, 4, 17},
      {"File INI  :33\r\nDirectories    :0\r\n", false, 0, 0},
      {"File INI  :0\r\nDirectories    :33\r\n", false, 0, 0},
      {"File INI  : 3 \r\nDirectories    :007\r\n", true, 3, 7},
      {"File INI  :11\r\nDirectories    :0\r\n", true, 11, 0},
      {"File INI  :1\r\nDirectories    :99999999999\r\n", false, 0, 0},
      {"File INI  :x\r\nDirectories    :0\r\n", false, 0, 0},
      {"File INI  :\r\nDirectories    :0\r\n", false, 0, 0},
      {"File INI  :-1\r\nDirectories    :0\r\n", false, 0, 0},
      {"N1:2\r\nDirectories    :0\r\n", false, 0, 0},
      {"File INI  :2\r\nDirs:1\r\n", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    use(Program::remover);
    std::string file = std::string("[NomiFile]\r\n") + c.counts;
    // With a limit of 32 this writes 97 lines. The largest valid case needs 32 names and 32 pairs,
    // 96 lines, so no case here can fail for want of entries and a refusal comes from the count
    // lines alone.
    for (int i = 1; i <= 3 * maxConfigEntries + 1; ++i) file += "entry" + std::to_string(i) + "\r\n";
    writeIni(file);
    // One old entry in each list shows whether a refused section changed anything, even when only
    // the second count is wrong.
    config.iniCount = 1;
    config.iniNames[0] = "old";
    config.dirCount = 1;
    config.dirLists[0] = {"C:\\OLD", "OLDLIST"};
    readSection(sectionFileNames);
    EXPECT_EQ(stopRequested, !c.valid);
    if (!c.valid) {
      EXPECT_TRUE(reported("Sezione [NomiFile] non valida."));
      EXPECT_EQ(config.iniCount, 1);
      EXPECT_EQ(config.iniNames[0], "old");
      EXPECT_EQ(config.dirCount, 1);
      EXPECT_EQ(config.dirLists[0].listName, "OLDLIST");
      continue;
    }
    ASSERT_EQ(config.iniCount, c.iniCount);
    ASSERT_EQ(config.dirCount, c.dirCount);
    // The names first, then the pairs, directory before list name.
    int entry = 1;
    for (int i = 0; i < c.iniCount; ++i)
      EXPECT_EQ(config.iniNames[i], "entry" + std::to_string(entry++));
    // A directory takes two lines. With counts 3 and 7 the names are entry1 to entry3, and the
    // pairs run from entry4 and entry5 to entry16 and entry17.
    for (int i = 0; i < c.dirCount; ++i) {
      EXPECT_EQ(config.dirLists[i].directory, "entry" + std::to_string(entry++));
      EXPECT_EQ(config.dirLists[i].listName, "entry" + std::to_string(entry++));
    }
  }
}

TEST_F(ConfigFileTest, AWatchedDirectoryEndingInSlashSIsATree) {
  // `line` is the directory line as written in the file; `directory` and `tree` are what it must
  // become.
  struct Case {
    const char* line;
    bool valid;
    const char* directory;
    bool tree;
  } cases[] = {
      {"C:\\WINDOWS", true, "C:\\WINDOWS", false},
      {"C:\\PROGRAM FILES /S", true, "C:\\PROGRAM FILES", true},
      {"C:\\PROGRAM FILES /s", true, "C:\\PROGRAM FILES", true},
      {"C:\\APPS   /S", true, "C:\\APPS", true},  // the blanks before the switch too
      {"C:\\ /S", true, "C:\\", true},
      {"C: /S", true, "C:", true},
      {"C:\\APPS/S", true, "C:\\APPS/S", false},  // no blank: a path, as before
      {"C:\\APPS /SX", true, "C:\\APPS /SX", false},
      {"C:\\APPS /S ", true, "C:\\APPS /S ", false},
      {" /S", false, "", false},
      {"/S", true, "/S", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    use(Program::tracker);
    // A good tree entry comes before the line under test. When that second line is refused, the
    // first must not show up in the configuration either, which proves that the lists are taken
    // over whole or not at all.
    writeIni(std::string("[NomiFile]\r\nFile INI  :0\r\nDirectories    :2\r\nC:\\OTHER /S\r\nOTHER\r\n") + c.line +
             "\r\nLIST\r\n");
    config.dirCount = 0;
    readSection(sectionFileNames);
    EXPECT_EQ(stopRequested, !c.valid);
    if (!c.valid) {
      EXPECT_TRUE(reported("Sezione [NomiFile] non valida."));
      EXPECT_EQ(config.dirCount, 0) << "the lists stay as they were";
      continue;
    }
    // Checked before the entries are read, so that a wrong count ends the test there.
    ASSERT_EQ(config.dirCount, 2);
    EXPECT_EQ(config.dirLists[0].directory, "C:\\OTHER");
    EXPECT_TRUE(config.dirLists[0].tree);
    EXPECT_EQ(config.dirLists[1].directory, c.directory);
    EXPECT_EQ(config.dirLists[1].tree, c.tree);
    EXPECT_EQ(config.dirLists[1].listName, "LIST");
  }
}

TEST_F(ConfigFileTest, FileNamesBodyThatReadsPastTheSectionIsReported) {
  // The first body needs four lines after its counts, two names and one pair, and has one. The
  // second needs three and has two. In the others there are lines enough, but one of them is a
  // header, a comment or empty, and cannot be an entry.
  const char* bodies[] = {
      // The counts ask for more lines than the file has.
      "[NomiFile]\r\nFile INI  :2\r\nDirectories    :1\r\nwin\r\n",
      "[NomiFile]\r\nFile INI  :1\r\nDirectories    :1\r\nwin\r\nC:\\WINDOWS\r\n",
      // ... than the section has: the next header would be taken as a name.
      "[NomiFile]\r\nFile INI  :2\r\nDirectories    :0\r\nwin\r\n[SaveDir]\r\nC:\\SAVE\r\n",
      "[NomiFile]\r\nFile INI  :1\r\nDirectories    :1\r\nwin\r\nC:\\WINDOWS\r\n[lingua]\r\nenglish\r\n",
      // A comment after the section.
      "[NomiFile]\r\nFile INI  :2\r\nDirectories    :0\r\nwin\r\n; end\r\n",
      // An empty line in place of a name.
      "[NomiFile]\r\nFile INI  :2\r\nDirectories    :0\r\nwin\r\n\r\nsystem\r\n",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    use(Program::tracker);
    writeIni(body);
    // The old name and the empty directory list must both survive, although some bodies fail only
    // after good entries have been read.
    config.iniCount = 1;
    config.iniNames[0] = "old";
    config.dirCount = 0;
    readSection(sectionFileNames);
    EXPECT_TRUE(stopRequested);
    EXPECT_TRUE(reported("Sezione [NomiFile] non valida."));
    EXPECT_EQ(config.iniCount, 1);
    EXPECT_EQ(config.iniNames[0], "old");
    EXPECT_EQ(config.dirCount, 0);
  }
}

// With no exit handler installed, a fatal I/O error ends the process with its
// error number as the exit code.
TEST_F(ConfigFileTest, MissingFileIsFatal) {
  // The folder exists and only the file is lacking, so the open fails with DOS error 2. A missing
  // folder has an error of its own, 3, path not found.
  pc.makeFolder("C:\\VELTRANE");
  EXPECT_EXIT(readSection(sectionLanguage), ::testing::ExitedWithCode(2), "");  // file not found
}

// A catalogue with the two lines the savings-directory check shows.
void writeRemoverCatalogue(platform::TestPc& pc) {
  // Messages are found by their line number. The empty lines keep the two texts at 9 and 28;
  // adding or dropping a line above them would shift both.
  std::string text;
  for (int line = 1; line <= 89; ++line) {
    if (line == 9)
      text += "Scrivi la directory dei salvataggi:\r\n";
    else if (line == 28)
      text += "la directory non esiste.\r\n";
    else
      text += "\r\n";
  }
  pc.write("C:\\VELTRANE\\italian.MES", text);
}

TEST_F(ConfigFileTest, RemoverAsksUntilTheSavingsDirectoryExists) {
  use(Program::remover);
  const std::string ini = "[Lingua]\r\nitalian\r\n[SaveDir]\r\nC:\\MISSING\r\n";
  writeIni(ini);
  writeRemoverCatalogue(pc);
  // Loaded before the section is read, because the check of the savings directory already needs
  // its texts.
  loadMessageCatalogue();
  pc.makeFolder("C:\\SALVA");
  // Clears the screen after the set-up, so that the first question starts on row 1.
  platform::resetConsoleForTests();
  // The keys are queued before the read, which takes them as it asks. The first directory does not
  // exist and brings the question back; the second names the folder in another letter case, is
  // accepted, and is kept as typed.
  platform::feedKeysForTests("C:\\NOPE<Enter>c:\\salva<Enter>");
  readSection(sectionSaveDir);
  EXPECT_FALSE(stopRequested);
  EXPECT_EQ(config.saveDir, "c:\\salva");
  EXPECT_EQ(platform::screenRowText(1), "C:\\MISSING:  la directory non esiste.");
  EXPECT_EQ(platform::cellAttribute(1, 1) & 0x0F, 4);
  EXPECT_EQ(platform::screenRowText(2), "Scrivi la directory dei salvataggi:");
  EXPECT_EQ(platform::cellAttribute(1, 2) & 0x0F, 7);
  bool askedAgain = false;
  // The second question comes somewhere below the first, which holds rows 1 and 2, so the rest of
  // the 25 rows is searched instead of fixing a row.
  for (int row = 3; row <= 25; ++row)
    askedAgain |= platform::screenRowText(row) == "C:\\NOPE:  la directory non esiste.";
  EXPECT_TRUE(askedAgain);
  EXPECT_EQ(pc.read(iniPath), ini);  // the typed directory is for this run only

  // An existing directory is taken without a question.
  platform::resetConsoleForTests();
  config.saveDir = "C:\\SALVA";
  confirmSaveDir();
  EXPECT_EQ(platform::screenRowText(1), "");
}

TEST_F(ConfigFileTest, EscWhereTheRemoverAsksForTheSavingsDirectoryGivesUp) {
  use(Program::remover);
  writeIni("[Lingua]\r\nitalian\r\n[SaveDir]\r\nC:\\MISSING\r\n");
  writeRemoverCatalogue(pc);
  loadMessageCatalogue();
  pc.makeFolder("C:\\SALVA");
  platform::resetConsoleForTests();
  // Three steps: a whole answer that is refused, a half-typed one ended by Esc, and a good one
  // that must never be used. Were the question asked again after Esc, C:\SALVA would be accepted
  // and the stop flag would stay clear.
  platform::feedKeysForTests("C:\\NOPE<Enter>C:\\SAL<Esc>C:\\SALVA<Enter>");
  readSection(sectionSaveDir);
  EXPECT_TRUE(stopRequested);
  EXPECT_EQ(endStatus, endNotDone);
  EXPECT_EQ(config.saveDir, "C:\\NOPE") << "the last directory asked about, not the half typed";
}

TEST_F(ConfigFileTest, TrackerAndConsolidatorTakeTheSavingsDirectoryAsWritten) {
  // The directory is missing and no keys are queued: these two programs must take the value
  // without a check or a question.
  for (Program program : {Program::tracker, Program::consolidator}) {
    use(program);
    writeIni("[SaveDir]\r\nC:\\MISSING\r\n");
    readSection(sectionSaveDir);
    EXPECT_EQ(config.saveDir, "C:\\MISSING");
    EXPECT_EQ(platform::screenRowText(1), "");
  }
}

TEST_F(ConfigFileTest, WriterChangesOnlyTheValueLine) {
  struct Case {
    const char* before;
    const char* header;
    const char* after;
  };
  // Line ends are the one thing that may change outside the value line: a lone line feed comes out
  // as carriage return and line feed. A header with a blank after it is no match, so it stays with
  // its value and a new section is added at the end.
  const Case cases[] = {
      {"[Lingua]\r\nitalian\r\n[SaveDir]\r\nC:\\OLD\r\ntext\r\n", sectionSaveDir,
       "[Lingua]\r\nitalian\r\n[SaveDir]\r\nD:\\NEW\r\ntext\r\n"},
      {"[savedir]\r\nC:\\OLD\r\n", sectionSaveDir, "[savedir]\r\nD:\\NEW\r\n"},
      // The first occurrence, the one the reader reads.
      {"[SaveDir]\r\nC:\\ONE\r\n[SaveDir]\r\nC:\\TWO\r\n", sectionSaveDir,
       "[SaveDir]\r\nD:\\NEW\r\n[SaveDir]\r\nC:\\TWO\r\n"},
      {"x\r\n[SaveDir]\r\n", sectionSaveDir, "x\r\n[SaveDir]\r\nD:\\NEW\r\n"},
      {"x\r\n[SaveDir]", sectionSaveDir, "x\r\n[SaveDir]\r\nD:\\NEW\r\n"},
      {"[Lingua]\r\nitalian\r\n", sectionSaveDir, "[Lingua]\r\nitalian\r\n[SaveDir]\r\nD:\\NEW\r\n"},
      {"", sectionSaveDir, "[SaveDir]\r\nD:\\NEW\r\n"},
      {"[SaveDir] \r\nC:\\OLD\r\n", sectionSaveDir, "[SaveDir] \r\nC:\\OLD\r\n[SaveDir]\r\nD:\\NEW\r\n"},
      {"a\nb\r\n[SaveDir]\nC:\\OLD\n\r\n", sectionSaveDir, "a\r\nb\r\n[SaveDir]\r\nD:\\NEW\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    writeIni(c.before);
    writeSectionValue(c.header, "D:\\NEW");
    EXPECT_EQ(pc.read(iniPath), c.after);
    // The file the new content was written to must be gone after a success, not only after a
    // failure.
    EXPECT_FALSE(pc.exists("C:\\VELTRANE\\UNINSTAL.$$$"));
    // Reads the value back, which shows that writer and reader choose the same occurrence of the
    // header.
    readSection(c.header);
    EXPECT_EQ(config.saveDir, "D:\\NEW");
  }
}

TEST_F(ConfigFileTest, WriterKeepsLongLinesAndManyLines) {
  std::string before;
  // The lengths run from 80 to 578 characters and pass 255 from the 89th line on, so a writer that
  // held lines in a Text255 would cut them.
  for (int i = 0; i < 250; ++i) before += std::string(80 + i * 2, static_cast<char>('a' + i % 26)) + "\r\n";
  before += "[RichiestaNome]\r\nnonchiesto\r\n";
  // Lines of 1008 characters after the value, filled with a byte above 127, must come through
  // unchanged as well.
  for (int i = 0; i < 20; ++i) before += "trailer " + std::string(1000, '\xDB') + "\r\n";
  writeIni(before);
  writeSectionValue(sectionNameAsked, "chiesto");
  std::string after = before;
  // The 10 is the length of "nonchiesto". The filler lines repeat a single letter, so the first
  // find is the value line.
  after.replace(after.find("nonchiesto"), 10, "chiesto");
  EXPECT_EQ(pc.read(iniPath), after);
}

TEST_F(ConfigFileTest, FailedWriteLeavesTheOldFile) {
  std::string before = "[SaveDir]\r\nC:\\OLD\r\n";
  // The file comes to 20219 bytes, well over the limit of 4096, so the write breaks off in the
  // middle and not at the first byte.
  for (int i = 0; i < 100; ++i) before += std::string(200, 'z') + "\r\n";
  writeIni(before);
  // A file-size limit below the file's size makes the new content fail part way.
  EXPECT_EXIT(writeUnderSizeLimit(4096), ::testing::ExitedWithCode(101), "");  // disk write error
  // The limit held only in the child; the files it left are on the same disk and are checked from
  // here.
  EXPECT_EQ(pc.read(iniPath), before);
  EXPECT_FALSE(pc.exists("C:\\VELTRANE\\UNINSTAL.$$$"));
}

TEST_F(ConfigFileTest, ALinkedFileStaysALink) {
  pc.write("C:\\ELSEWHERE\\REAL.INI", "[SaveDir]\r\nC:\\OLD\r\n");
  pc.makeFolder("C:\\VELTRANE");
  // The link is made on the host, behind the test PC's back, so its folder has to exist first.
  std::filesystem::create_symlink(pc.hostPath("C:\\ELSEWHERE\\REAL.INI"), pc.hostPath(iniPath));
  writeSectionValue(sectionSaveDir, "C:\\NEW");
  // Both halves matter: the link is still a link, and the new value has reached the file it points
  // to.
  EXPECT_TRUE(std::filesystem::is_symlink(pc.hostPath(iniPath)));
  EXPECT_EQ(pc.read("C:\\ELSEWHERE\\REAL.INI"), "[SaveDir]\r\nC:\\NEW\r\n");
  EXPECT_FALSE(pc.exists("C:\\VELTRANE\\UNINSTAL.$$$"));
}

TEST_F(ConfigFileTest, WriteProtectedDriveLeavesTheOldFile) {
  pc.addDrive('D');
  const std::string before = "[SaveDir]\r\nC:\\OLD\r\n";
  pc.write("D:\\VELTRANE\\UNINSTAL.INI", before);
  // Taking the owner's write permission from the drive's host folder makes the drive
  // write-protected. It comes after the file is written, which would otherwise fail.
  std::filesystem::permissions(pc.hostOf('D'), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // Moves the configuration file to drive D, so the checks below spell out its path instead of
  // using iniPath.
  programDir = "D:\\VELTRANE";
  readSection(sectionSaveDir);  // reading still works
  EXPECT_EQ(config.saveDir, "C:\\OLD");
  EXPECT_EXIT(writeSectionValue(sectionSaveDir, "D:\\NEW"), ::testing::ExitedWithCode(150), "");  // write-protected
  EXPECT_EQ(pc.read("D:\\VELTRANE\\UNINSTAL.INI"), before);
  EXPECT_FALSE(pc.exists("D:\\VELTRANE\\UNINSTAL.$$$"));
}

}  // namespace
}  // namespace common
