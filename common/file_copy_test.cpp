#include "common/file_copy.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/copy_slots.h"
#include "common/copy_test_pc.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/test_host_files.h"
#include "platform/dos_errors.h"
#include "platform/io_status.h"
#include "platform/console/backend.h"
#include "platform/test_child.h"
#include "platform/test_pc.h"

namespace common {
namespace {

std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

const std::string fullBar = repeated("\u2588", 30) + "100%";  // █

bool hasArchiveBit(std::string_view path) {
  uint8_t attribute = 0;
  return platform::getFileAttributes(path, attribute) == 0 &&
         (attribute & platform::attrArchive) != 0;
}

/// Runs `body` in a child process whose files may not grow past `limit`
/// bytes, and returns the text the body gave back.
std::string inChildWithFileLimit(rlim_t limit, const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    signal(SIGXFSZ, SIG_IGN);
    rlimit fileLimit{limit, limit};
    setrlimit(RLIMIT_FSIZE, &fileLimit);
    const std::string result = body();
    ssize_t ignored = write(pipeEnds[1], result.data(), result.size());
    (void)ignored;
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string result;
  char chunk[512];
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) result.append(chunk, n);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return result;
}

/// What a failed copy left: its status, whether the destination exists, the screen.
std::string outcome(uint16_t status, const platform::TestPc& pc, std::string_view destination) {
  std::string text = "status " + std::to_string(status) +
                     (pc.exists(destination) ? " destination kept" : " destination gone");
  for (const std::string& line : screenLines()) text += "\n" + line;
  return text;
}

TEST_F(FileCopyTest, RemoverCopiesInBlocksUnderTheHeaderWithItsBar) {
  EXPECT_EQ(copyFile("C:\\SRC\\BIG.DAT", "A:\\BIG.DAT", false, "english", true), 255);
  EXPECT_EQ(copyStatus, 255);
  EXPECT_EQ(pc.read("A:\\BIG.DAT"), std::string(40000, 'b'));
  EXPECT_TRUE(hasArchiveBit("A:\\BIG.DAT"));
  EXPECT_TRUE(pc.exists("C:\\SRC\\BIG.DAT"));
  EXPECT_EQ(screenLines(), (std::vector<std::string>{"Copying file C:\\SRC\\BIG.DAT:", fullBar,
                                                     "File C:\\SRC\\BIG.DAT successfully copied."}));
}

// Started on the window's last row, the header scrolls up and the bar takes
// the row the cursor already stands on.
TEST_F(FileCopyTest, BarStaysBelowTheHeaderOnTheWindowsLastRow) {
  platform::setWindow(11, 6, 70, 10);
  platform::moveCursor(1, 5);
  copyFile("C:\\SRC\\X.TXT", "A:\\X.TXT", false, "english", false);
  EXPECT_EQ(platform::screenRowText(8), std::string(10, ' ') + "Copying file C:\\SRC\\X.TXT:");
  EXPECT_EQ(platform::screenRowText(9), std::string(10, ' ') + fullBar);
  EXPECT_EQ(platform::screenRowText(10), "");
  EXPECT_EQ(platform::cursorColumn(), 1);
  EXPECT_EQ(platform::cursorRow(), 5);
}

// A path longer than the window is wide wraps the header: the bar goes
// below all of it, and the path is seen whole.
TEST_F(FileCopyTest, BarGoesBelowAHeaderThatWraps) {
  pc.write("C:\\SRC\\Vendor\\App\\data\\table.bin", "table");
  platform::setWindow(11, 6, 50, 12);
  copyFile("C:\\SRC\\Vendor\\App\\data\\table.bin", "A:\\table.bin", true, "english", false);
  EXPECT_EQ(platform::screenRowText(6), std::string(10, ' ') + "Moving file C:\\SRC\\Vendor\\App\\data\\table");
  EXPECT_EQ(platform::screenRowText(7), std::string(10, ' ') + ".bin:");
  EXPECT_EQ(platform::screenRowText(8), std::string(10, ' ') + fullBar);
}

// The bar of a complete copy is full and says 100%, whatever the size (7,
// 55 and 109 bytes are sizes whose share, taken in floating point, falls
// short of 100).
TEST_F(FileCopyTest, TheBarOfACompleteCopyEndsAt100) {
  for (std::size_t size : {1u, 7u, 55u, 109u, 61440u, 61447u, 200000u}) {
    SCOPED_TRACE(size);
    platform::resetConsoleForTests();
    pc.write("C:\\SRC\\S.DAT", std::string(size, 's'));
    ASSERT_EQ(copyFile("C:\\SRC\\S.DAT", "A:\\S.DAT", true, "english", false), 255);
    EXPECT_EQ(screenLines(), (std::vector<std::string>{"Moving file C:\\SRC\\S.DAT:", fullBar}));
    pc.write("A:\\S.DAT", "");
    std::filesystem::remove(pc.hostPath("A:\\S.DAT"));
  }
}

struct ReportCase {
  const char* language;
  Program program;
  const char* scenario;  // copy, move, exists, missing, readonly, destreadonly, destfolder
  uint16_t status;
  std::vector<std::string> lines;
};

const char* programName(Program program) {
  switch (program) {
    case Program::tracker: return "tracker";
    case Program::remover: return "remover";
    case Program::consolidator: return "consolidator";
  }
  return "";
}

void PrintTo(const ReportCase& c, std::ostream* out) {
  *out << programName(c.program) << " " << c.language << " " << c.scenario;
}

class CopyReports : public FileCopyTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(CopyReports, StatusAndLines) {
  const ReportCase& c = GetParam();
  resetProgramState(c.program);
  const std::string scenario = c.scenario;
  std::string source = "C:\\SRC\\X.TXT";
  if (scenario == "exists") pc.write("A:\\X.TXT", "older");
  if (scenario == "same" || scenario == "samemove") pc.write("A:\\X.TXT", "ten bytes!");
  if (scenario == "missing") source = "C:\\SRC\\NONE.TXT";
  if (scenario == "readonly" || scenario == "romove") platform::setFileAttributes(source, platform::attrReadOnly);
  if (scenario == "destreadonly") {
    pc.write("A:\\X.TXT", "older");
    platform::setFileAttributes("A:\\X.TXT", platform::attrReadOnly);
  }
  if (scenario == "destfolder") pc.makeFolder("A:\\X.TXT");
  copyStatus = 77;  // what an earlier copy left

  const bool move = scenario == "move" || scenario == "samemove" || scenario == "romove";
  uint16_t status = 0;
  if (c.program == Program::tracker) {
    uint16_t result = 99;
    copyFile(source, "A:\\X.TXT", move, c.language, result);
    EXPECT_EQ(result, c.status == 255 ? 255 : 0);
    status = copyStatus;
  } else {
    status = copyFile(source, "A:\\X.TXT", move, c.language, true);
    // A source not found is no failure of the remover's copy; no step ran.
    EXPECT_EQ(status, scenario == "missing" ? copyDone : copyStatus);
    status = copyStatus;
  }

  EXPECT_EQ(status, scenario == "missing" ? 77 : c.status);
  EXPECT_EQ(screenLines(), c.lines);
  EXPECT_EQ(pc.exists("C:\\SRC\\X.TXT"), !move);
  if (scenario == "exists" || scenario == "destreadonly") {
    EXPECT_EQ(pc.read("A:\\X.TXT"), "older");
  } else if (scenario == "destfolder") {
    EXPECT_TRUE(std::filesystem::is_directory(pc.hostPath("A:\\X.TXT")));
  } else if (scenario == "missing" || (scenario == "readonly" && c.status != 255)) {
    EXPECT_FALSE(pc.exists("A:\\X.TXT"));
  } else {
    EXPECT_EQ(pc.read("A:\\X.TXT"), "ten bytes!");
  }
  const bool same = scenario == "same" || scenario == "samemove";
  // A moved file keeps its read-only bit at its new place; a copy has the archive bit alone.
  if (c.status == 255 && !same && scenario != "missing") {
    uint8_t attribute = 0;
    ASSERT_EQ(platform::getFileAttributes("A:\\X.TXT", attribute), 0);
    EXPECT_EQ(attribute, platform::attrArchive | (scenario == "romove" ? platform::attrReadOnly : 0));
  }
  const bool named = c.status == 254 || c.status == 255 || scenario == "destfolder";
  EXPECT_EQ(namesIn(pc, 'A'), (named && scenario != "missing" ? std::vector<std::string>{"X.TXT"}
                                                               : std::vector<std::string>{}))
      << "no scratch copy stays";
}

const std::string src = "C:\\SRC\\X.TXT";

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, CopyReports,
    ::testing::Values(
        ReportCase{"english", Program::remover, "copy", 255,
                   {"Copying file " + src + ":", fullBar, "File " + src + " successfully copied."}},
        ReportCase{"ITALIAN", Program::remover, "copy", 255,
                   {"Copiatura file " + src + ":", fullBar, "File " + src + " copiato con successo."}},
        ReportCase{"english", Program::remover, "move", 255,
                   {"Moving file " + src + ":", fullBar, "File " + src + " successfully moved."}},
        ReportCase{"italian", Program::remover, "move", 255,
                   {"Spostamento file " + src + ":", fullBar,
                    "File " + src + " spostato con successo."}},
        ReportCase{"english", Program::remover, "exists", 254,
                   {"Destination file (\"A:\\X.TXT\") already exists."}},
        ReportCase{"italian", Program::remover, "exists", 254,
                   {"File di destinazione (\"A:\\X.TXT\") gi\u00e0 esistente."}},
        ReportCase{"english", Program::remover, "missing", 0, {"File C:\\SRC\\NONE.TXT not found."}},
        ReportCase{"italian", Program::remover, "missing", 0,
                   {"File C:\\SRC\\NONE.TXT non trovato."}},
        // The remover reads its source only: a read-only file is copied, and
        // a move takes it off its place with its bit.
        ReportCase{"english", Program::remover, "readonly", 255,
                   {"Copying file " + src + ":", fullBar, "File " + src + " successfully copied."}},
        ReportCase{"italian", Program::remover, "romove", 255,
                   {"Spostamento file " + src + ":", fullBar, "File " + src + " spostato con successo."}},
        // The same content already there is a copy done; a move then erases its source.
        ReportCase{"english", Program::remover, "same", 255,
                   {"Destination file (\"A:\\X.TXT\") already there, the same as the source."}},
        ReportCase{"italian", Program::remover, "samemove", 255,
                   {"File di destinazione (\"A:\\X.TXT\") gi\u00e0 presente, uguale all'origine."}},
        ReportCase{"english", Program::tracker, "same", 255,
                   {"Destination file (\"A:\\X.TXT\") already there, the same as the source."}},
        ReportCase{"english", Program::consolidator, "same", 255,
                   {"Destination file (\"A:\\X.TXT\") already there, the same as the source."}},
        // The tracker: no bar, no line ended before the closing; exact language test.
        ReportCase{"italian", Program::tracker, "copy", 255,
                   {"Copiatura file " + src + ":", "File " + src + " copiato con successo."}},
        ReportCase{"Italian", Program::tracker, "copy", 255,
                   {"Copying file " + src + ":", "File " + src + " successfully copied."}},
        ReportCase{"english", Program::tracker, "move", 255,
                   {"Moving file " + src + ":", "File " + src + " successfully moved."}},
        ReportCase{"italian", Program::tracker, "exists", 254,
                   {"File di destinazione (\"A:\\X.TXT\") gi\u00e0 esistente."}},
        ReportCase{"english", Program::tracker, "missing", 0, {"File C:\\SRC\\NONE.TXT not found."}},
        ReportCase{"english", Program::tracker, "readonly", 5,
                   {"Error n. 5 opening file " + src}},
        // A read-only destination of other content is left as any other.
        ReportCase{"english", Program::remover, "destreadonly", 254,
                   {"Destination file (\"A:\\X.TXT\") already exists."}},
        ReportCase{"italian", Program::tracker, "destreadonly", 254,
                   {"File di destinazione (\"A:\\X.TXT\") gi\u00e0 esistente."}},
        ReportCase{"english", Program::consolidator, "destfolder", 5,
                   {"Copying file " + src + ":", "Error n. 5 opening file A:\\X.TXT"}}));

TEST_F(FileCopyTest, EmptySourceGivesAnEmptyArchivedCopyWithoutBar) {
  pc.write("C:\\SRC\\EMPTY.TXT", "");
  EXPECT_EQ(copyFile("C:\\SRC\\EMPTY.TXT", "A:\\EMPTY.TXT", false, "english", true), 255);
  EXPECT_TRUE(pc.exists("A:\\EMPTY.TXT"));
  EXPECT_EQ(pc.read("A:\\EMPTY.TXT"), "");
  EXPECT_TRUE(hasArchiveBit("A:\\EMPTY.TXT"));
  EXPECT_EQ(screenLines(), (std::vector<std::string>{"Copying file C:\\SRC\\EMPTY.TXT:", "",
                                                     "File C:\\SRC\\EMPTY.TXT successfully copied."}));
}

TEST_F(FileCopyTest, RemoverWithoutReportShowsOnlyHeaderBarAndWhatAlwaysShows) {
  EXPECT_EQ(copyFile("C:\\SRC\\X.TXT", "A:\\X.TXT", true, "english", false), 255);
  EXPECT_FALSE(pc.exists("C:\\SRC\\X.TXT"));
  EXPECT_EQ(screenLines(), (std::vector<std::string>{"Moving file C:\\SRC\\X.TXT:", fullBar}));

  // A failure past the source's open comes after the header, which names the
  // file for the caller's error text.
  platform::resetConsoleForTests();
  pc.write("C:\\SRC\\R.TXT", "r");
  EXPECT_EQ(copyFile("C:\\SRC\\R.TXT", "A:\\NO\\R.TXT", true, "english", false), 3);
  EXPECT_EQ(screenLines(), std::vector<std::string>{"Moving file C:\\SRC\\R.TXT:"});
  EXPECT_TRUE(pc.exists("C:\\SRC\\R.TXT"));
  platform::resetConsoleForTests();

  // The lines about a missing source and an existing destination show all the same.
  EXPECT_EQ(copyFile("C:\\SRC\\GONE.TXT", "A:\\GONE.TXT", true, "english", false), 255);
  EXPECT_EQ(copyStatus, 3) << "no step ran";
  EXPECT_EQ(copyFile("C:\\SRC\\BIG.DAT", "A:\\X.TXT", true, "english", false), 254);
  EXPECT_EQ(screenLines(),
            (std::vector<std::string>{"File C:\\SRC\\GONE.TXT not found.",
                                      "Destination file (\"A:\\X.TXT\") already exists."}));
  EXPECT_TRUE(pc.exists("C:\\SRC\\BIG.DAT"));
}

TEST_F(FileCopyTest, DestinationDriveNotReady) {
  pc.removeDrive('A');
  uint16_t result = 7;
  EXPECT_EQ(copyFile("C:\\SRC\\X.TXT", "A:\\X.TXT", true, "english", true), 152);
  // The remover does not try to create on a drive that is not ready; its
  // header names the file for the error text that follows.
  EXPECT_EQ(screenLines(), std::vector<std::string>{"Moving file C:\\SRC\\X.TXT:"});
  platform::resetConsoleForTests();
  resetProgramState(Program::tracker);
  copyFile("C:\\SRC\\X.TXT", "A:\\X.TXT", false, "english", result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(copyStatus, 152);
  EXPECT_EQ(screenLines(), std::vector<std::string>{"Error n. 152 opening file A:\\X.TXT"});
  EXPECT_TRUE(pc.exists("C:\\SRC\\X.TXT"));
}

// A write that stops midway (the file may not grow past a limit: the
// second chunk is cut short) is 101, and every form removes the partial copy.
TEST_F(FileCopyTest, FailedWriteRemovesThePartialCopyInEveryForm) {
  // The remover's source holds two and a half chunks; its bar shows the first.
  const rlim_t limit = copyChunkSize * 3 / 2;
  pc.write("C:\\SRC\\BIG.DAT", std::string(copyChunkSize * 5 / 2, 'b'));
  const std::string remover = inChildWithFileLimit(limit, [&] {
    uint16_t status = copyFile("C:\\SRC\\BIG.DAT", "A:\\BIG.DAT", true, "english", true);
    return outcome(status, pc, "A:\\BIG.DAT");
  });
  // The report lands where the bar starts, over its cells.
  EXPECT_EQ(remover,
            "status 101 destination gone\nMoving file C:\\SRC\\BIG.DAT:\n"
            "Error n. 101 writing file n. 240%");

  // With report off the write report is left out; the partial copy goes all the same.
  const std::string quiet = inChildWithFileLimit(limit, [&] {
    uint16_t status = copyFile("C:\\SRC\\BIG.DAT", "A:\\BIG.DAT", true, "english", false);
    return outcome(status, pc, "A:\\BIG.DAT");
  });
  EXPECT_EQ(quiet,
            "status 101 destination gone\nMoving file C:\\SRC\\BIG.DAT:\n" +
                repeated("\u2588", 13) + repeated("\u2592", 17) + "40%");  // █ ▒

  pc.write("C:\\SRC\\BIG.DAT", std::string(40000, 'b'));
  const std::string tracker = inChildWithFileLimit(20000, [&] {
    resetProgramState(Program::tracker);
    uint16_t result = 9;
    copyFile("C:\\SRC\\BIG.DAT", "A:\\BIG.DAT", false, "italian", result);
    return "result " + std::to_string(result) + " " + outcome(copyStatus, pc, "A:\\BIG.DAT");
  });
  EXPECT_EQ(tracker,
            "result 0 status 101 destination gone\nCopiatura file C:\\SRC\\BIG.DAT:\n"
            "Errore n. 101 durante la scrittura sul file 2.");

  const std::string group = inChildWithFileLimit(20000, [&] {
    resetProgramState(Program::consolidator);
    copyFileGroup("C:\\SRC\\*.DAT", "A:\\*.001", false, "english", true);
    return outcome(copyStatus, pc, "A:\\BIG.001");
  });
  EXPECT_EQ(group,
            "status 101 destination gone\nCopying file C:\\SRC\\BIG.DAT:\n"
            "Error n. 101 writing file n. 2");
  EXPECT_EQ(namesIn(pc, 'A'), std::vector<std::string>{}) << "no scratch copy stays either";
  EXPECT_TRUE(pc.exists("C:\\SRC\\BIG.DAT"));
}

// A full disk is the write's failure, 101, whether the kernel copies (the
// source on the same disk) or the buffer does (the source on another): the
// report, the partial copy gone, the source kept.
TEST_F(FileCopyTest, AFullDiskIsTheWritesFailureWhoeverCopies) {
  const platform::SmallTmpfs diskette(pc.hostOf('A'), "256k");
  if (!diskette.mounted) GTEST_SKIP() << "a small tmpfs as drive A: needs root and the right to mount";
  pc.write("A:\\SRC\\BIG.DAT", std::string(160 * 1024, 'a'));
  pc.write("C:\\SRC\\BIG.DAT", std::string(160 * 1024, 'c'));
  for (const char* source : {"A:\\SRC\\BIG.DAT", "C:\\SRC\\BIG.DAT"}) {
    SCOPED_TRACE(source);
    platform::resetConsoleForTests();
    EXPECT_EQ(copyFile(source, "A:\\BIG.DAT", true, "english", true), platform::errDiskWrite);
    EXPECT_EQ(screenLines(), (std::vector<std::string>{std::string("Moving file ") + source + ":",
                                                       "Error n. 101 writing file n. 2"}));
    EXPECT_EQ(namesIn(pc, 'A'), std::vector<std::string>{"SRC"});
    EXPECT_TRUE(pc.exists(source));
  }
}

// What a copy cut short by a kill leaves is its scratch file, never a cut
// file under the destination's name: the next copy to that name erases it
// (read-only too) and makes its own.
TEST_F(FileCopyTest, AScratchCopyLeftBehindMakesWayForTheNextCopy) {
  // A read-only file's copy has its scratch name, which the leftover gives up.
  pc.write(scratchPath("A:\\X.TXT"), "ten");
  platform::setFileAttributes(scratchPath("A:\\X.TXT"), platform::attrReadOnly);
  platform::setFileAttributes("C:\\SRC\\X.TXT", platform::attrReadOnly);
  EXPECT_EQ(copyFile("C:\\SRC\\X.TXT", "A:\\X.TXT", true, "english", false), 255);
  EXPECT_EQ(pc.read("A:\\X.TXT"), "ten bytes!");
  EXPECT_EQ(namesIn(pc, 'A'), std::vector<std::string>{"X.TXT"});

  // Any other copy is written without a name: the leftover is in no one's way.
  resetProgramState(Program::tracker);
  pc.write(scratchPath("A:\\Y.TXT"), "cut");
  uint16_t result = 0;
  copyFile("C:\\SRC\\BIG.DAT", "A:\\Y.TXT", false, "english", result);
  EXPECT_EQ(result, 255);
  EXPECT_EQ(pc.read("A:\\Y.TXT"), std::string(40000, 'b'));
}

/// The headless console, except that the first time the screen shows `text`
/// it runs `then`: the remover's copy shows its header once it has looked at
/// its destination and before it writes the data and gives the name.
class ConsoleRunningOnText : public platform::ConsoleBackend {
 public:
  ConsoleRunningOnText(std::string text, std::function<void()> then) : text(std::move(text)), then(std::move(then)) {
    platform::setActiveBackend(*this);
  }
  ~ConsoleRunningOnText() override { platform::setActiveBackend(platform::headlessBackend()); }

  void screenChanged() override {
    for (int row = 1; row <= 25 && then; ++row) {
      if (platform::screenRowText(row).find(text) == std::string::npos) continue;
      std::function<void()> once = std::move(then);
      then = nullptr;
      once();
    }
  }
  platform::KeyPress waitKey(bool showScreen) override { return headless().waitKey(showScreen); }
  bool pollKey(platform::KeyPress& press) override { return headless().pollKey(press); }
  void pause(unsigned milliseconds) override { headless().pause(milliseconds); }
  void beep() override { headless().beep(); }
  void suspend() override { headless().suspend(); }
  void resume() override { headless().resume(); }
  void finish() override { headless().finish(); }
  void dropPendingKeys() override { headless().dropPendingKeys(); }
  bool keyWaitingBlocks() const override { return headless().keyWaitingBlocks(); }

 private:
  static platform::ConsoleBackend& headless() { return platform::headlessBackend(); }
  std::string text;
  std::function<void()> then;
};

// A name that another program takes while the copy is written stays as that
// program made it: the copy goes, the source stays, and the report is the
// one of a destination there already. The name is taken when the header
// shows, after the copy's look at the destination.
TEST_F(FileCopyTest, ANameTakenWhileTheCopyIsWrittenStaysAsItIs) {
  bool taken = false;
  const ConsoleRunningOnText console("Moving file", [&] {
    pc.write("A:\\BIG.DAT", "theirs");
    taken = true;
  });
  const uint16_t status = copyFile("C:\\SRC\\BIG.DAT", "A:\\BIG.DAT", true, "english", true);
  EXPECT_TRUE(taken);
  EXPECT_EQ(status, copyDestinationExists);
  EXPECT_EQ(pc.read("A:\\BIG.DAT"), "theirs");
  EXPECT_TRUE(pc.exists("C:\\SRC\\BIG.DAT"));
  EXPECT_EQ(namesIn(pc, 'A'), std::vector<std::string>{"BIG.DAT"});
  for (const std::string& line : screenLines()) EXPECT_EQ(line.find("closing"), std::string::npos) << line;
}

// A source that is no file (an entry swapped for a pipe since it was listed,
// with no writer) is refused at once with 5: the copy never waits for it,
// makes nothing and leaves it where it is.
TEST_F(FileCopyTest, APipeInPlaceOfTheSourceIsRefusedWithoutWaiting) {
  const std::string pipe = pc.hostPath("C:\\SRC\\PIPE");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  const platform::ChildOutcome outcome = platform::runInChild("", [&] {
    // A copy that waited would be ended here.
    alarm(10);
    resetProgramState(Program::tracker);
    uint16_t result = 9;
    copyFile("C:\\SRC\\PIPE", "A:\\PIPE", false, "english", result);
    std::printf("tracker %u %u\n", result, copyStatus);
    resetProgramState(Program::remover);
    std::printf("remover %u\n", copyFile("C:\\SRC\\PIPE", "A:\\PIPE", true, "english", false));
  });
  EXPECT_EQ(outcome.exitStatus, 0) << "the copy waited for a writer";
  EXPECT_EQ(outcome.output, "tracker 0 5\nremover 5\n");
  EXPECT_EQ(namesIn(pc, 'A'), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists(pipe));
}

// Every form's copy has its source's modification time.
TEST_F(FileCopyTest, EveryFormsCopyKeepsItsSourcesTime) {
  const timespec times[2] = {{981158400, 5}, {981158400, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, pc.hostPath("C:\\SRC\\BIG.DAT").c_str(), times, 0), 0);
  uint16_t result = 0;
  const std::vector<std::pair<std::string, std::function<void()>>> forms = {
      {"A:\\REMOVER.DAT", [] { copyFile("C:\\SRC\\BIG.DAT", "A:\\REMOVER.DAT", false, "english", false); }},
      {"A:\\TRACKER.DAT", [&] { copyFile("C:\\SRC\\BIG.DAT", "A:\\TRACKER.DAT", false, "english", result); }},
      {"A:\\BIG.001", [] { copyFileGroup("C:\\SRC\\BIG.DAT", "A:\\BIG.001", false, "english", false); }},
  };
  for (const auto& [destination, copy] : forms) {
    copy();
    EXPECT_EQ(copyStatus, copyDone) << destination;
    struct stat st {};
    ASSERT_EQ(stat(pc.hostPath(destination).c_str(), &st), 0) << destination;
    EXPECT_EQ(st.st_mtim.tv_sec, 981158400) << destination;
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789) << destination;
  }
}

// The remover's moves of a tree's files go into folders of the diskette
// that are made as needed; the other copies only into folders that are there.
TEST_F(FileCopyTest, TheRemoverMakesTheDestinationsFolders) {
  EXPECT_EQ(copyFile("C:\\SRC\\X.TXT", "A:\\Vendor\\App\\data\\X.TXT", true, "english", false, true), 255);
  EXPECT_EQ(pc.read("A:\\Vendor\\App\\data\\X.TXT"), "ten bytes!");
  EXPECT_FALSE(pc.exists("C:\\SRC\\X.TXT"));
  EXPECT_EQ(copyFile("C:\\SRC\\BIG.DAT", "a:\\VENDOR\\app\\BIG.DAT", true, "english", false, true), 255)
      << "the folders there, in another letter case";
  EXPECT_EQ(namesIn(pc, 'A'), std::vector<std::string>{"Vendor"});
  EXPECT_TRUE(pc.exists("A:\\Vendor\\App\\BIG.DAT"));

  // A file in the way of a folder: the path is not found, and nothing moves.
  pc.write("C:\\SRC\\Y.TXT", "y");
  pc.write("A:\\FILE", "in the way");
  platform::resetConsoleForTests();
  EXPECT_EQ(copyFile("C:\\SRC\\Y.TXT", "A:\\FILE\\SUB\\Y.TXT", true, "english", false, true), 3);
  EXPECT_EQ(screenLines(), std::vector<std::string>{"Moving file C:\\SRC\\Y.TXT:"});
  EXPECT_EQ(pc.read("A:\\FILE"), "in the way");
  EXPECT_TRUE(pc.exists("C:\\SRC\\Y.TXT"));

  EXPECT_EQ(copyFile("C:\\SRC\\Y.TXT", "A:\\NEW\\Y.TXT", true, "english", false), 3);
  resetProgramState(Program::tracker);
  uint16_t result = 0;
  copyFile("C:\\SRC\\Y.TXT", "A:\\NEW\\Y.TXT", false, "english", result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(copyStatus, 3);
  EXPECT_FALSE(pc.exists("A:\\NEW"));
}

class CopyGroupTest : public FileCopyTest {
 protected:
  void SetUp() override {
    FileCopyTest::SetUp();
    resetProgramState(Program::consolidator);
    pc.write("C:\\OLD\\LIST.004", "list");
    pc.write("C:\\OLD\\INI.004", "ini");
    pc.write("C:\\OLD\\OTHER.005", "other");
    pc.makeFolder("C:\\NEW");
  }
};

TEST_F(CopyGroupTest, CopiesEveryMatchUnderTheNewSuffix) {
  copyFileGroup("C:\\OLD\\*.004", "C:\\NEW\\*.001", false, "italian", true);
  EXPECT_EQ(copyStatus, 255);
  EXPECT_EQ(pc.read("C:\\NEW\\INI.001"), "ini");
  EXPECT_EQ(pc.read("C:\\NEW\\LIST.001"), "list");
  EXPECT_FALSE(pc.exists("C:\\NEW\\OTHER.001"));
  EXPECT_TRUE(pc.exists("C:\\OLD\\LIST.004"));
  EXPECT_EQ(screenLines(), (std::vector<std::string>{
                               "Copiatura file C:\\OLD\\INI.004:", "",
                               "File C:\\OLD\\INI.004 copiato con successo.",
                               "Copiatura file C:\\OLD\\LIST.004:", "",
                               "File C:\\OLD\\LIST.004 copiato con successo."}));
}

TEST_F(CopyGroupTest, FirstFailureEndsTheGroup) {
  pc.write("C:\\NEW\\INI.001", "kept");
  copyStatus = 255;
  copyFileGroup("C:\\OLD\\*.004", "C:\\NEW\\*.001", false, "english", true);
  EXPECT_EQ(copyStatus, 254);
  EXPECT_EQ(pc.read("C:\\NEW\\INI.001"), "kept");
  EXPECT_FALSE(pc.exists("C:\\NEW\\LIST.001"));
  EXPECT_EQ(screenLines(),
            std::vector<std::string>{"Destination file (\"C:\\NEW\\INI.001\") already exists."});
}

TEST_F(CopyGroupTest, NothingMatchingNamesThePattern) {
  copyStatus = 255;
  copyFileGroup("C:\\OLD\\*.007", "C:\\NEW\\*.002", false, "english", true);
  EXPECT_EQ(copyStatus, 255);
  EXPECT_EQ(screenLines(), std::vector<std::string>{"File C:\\OLD\\*.007 not found."});
  // The language test of the consolidator is exact.
  platform::resetConsoleForTests();
  copyFileGroup("C:\\OLD\\*.007", "C:\\NEW\\*.002", false, "ITALIAN", true);
  EXPECT_EQ(screenLines(), std::vector<std::string>{"File C:\\OLD\\*.007 not found."});
}

}  // namespace
}  // namespace common
