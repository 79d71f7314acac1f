/*
 * Drives the pending I/O status through real file operations on a test PC. The first tests stay in
 * this process under a quiet scope: a failed deletion leaves code 2 pending, and later operations
 * are then checked for what they still do and which code ioStatus() hands out. The stop tests need
 * a process that ends, so each runs its statement in a death-test child, where the installed exit
 * handler prints code and place to stderr for comparison. The last test feeds keys through a pipe
 * to answer the DOS question about a missing drive.
 */
#include "platform/io_status.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/dos/dir_changes.h"
#include "platform/dos_errors.h"
#include "platform/dos/text_file.h"
#include "platform/program.h"
#include "platform/console/screen_memory.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

TEST(IoStatus, QuietFailuresStayPending) {
  TestPc pc;
  resetIoStatus();
  pc.write("C:\\IN.TXT", "first\r\nsecond\r\n");
  TextFile in, out;
  {
    QuietIo quiet;
    EXPECT_FALSE(ioChecking());
    openTextRead(in, "C:\\IN.TXT");
    createText(out, "C:\\OUT.TXT");
    deleteFile("C:\\NONE");  // 2 stays pending

    // Reads and writes do nothing while it is pending.
    EXPECT_EQ(readLine(in), "");
    EXPECT_TRUE(atEnd(in));
    // 26 is Ctrl-Z, the DOS end-of-file character, so a loop that reads characters until it sees
    // one also ends on a pending failure.
    EXPECT_EQ(readChar(in), 26);
    writeFileLine(out, "lost");

    // Opening, closing, deleting and replacing still run; a failure replaces the code.
    replaceFile("C:\\IN.TXT", "C:\\IN2.TXT");
    EXPECT_TRUE(pc.exists("C:\\IN2.TXT"));
    // C:\X does not exist, so this fails with 3, which overwrites the 2 still pending; the
    // successful replacement before it left that 2 alone.
    makeDirectory("C:\\X\\Y");
    EXPECT_EQ(ioStatus(), errPathNotFound);
    EXPECT_EQ(ioStatus(), 0);  // taken

    // The file is called IN2.TXT by now, but the open descriptor follows the file and not its
    // name.
    EXPECT_EQ(readLine(in), "first");  // the file position did not move
    writeFileLine(out, "kept");
    closeText(out);
    closeText(in);
    EXPECT_EQ(ioStatus(), 0);
  }
  EXPECT_TRUE(ioChecking());
  EXPECT_EQ(pc.read("C:\\OUT.TXT"), "kept\r\n");
}

// With 2 pending, each of these still runs: it does its work, and only its own
// failure replaces the pending code.
TEST(IoStatus, OpenCloseDeleteReplaceRunWhileAStatusIsPending) {
  TestPc pc;
  // Creating a file on A: now fails with 152. The program's own handlers are in force here, so the
  // code comes back without a question to the user.
  pc.removeDrive('A');
  struct Case {
    const char* what;
    bool (*run)(TestPc&);  // true when the work was done
    uint16_t status;
  } cases[] = {
      {"open", [](TestPc&) { TextFile f; openTextRead(f, "C:\\IN.TXT"); bool open = f.fd >= 0; closeText(f); return open; },
       errFileNotFound},
      {"open failing", [](TestPc&) { TextFile f; openTextRead(f, "C:\\X\\IN.TXT"); return true; }, errPathNotFound},
      {"create", [](TestPc& pc) { TextFile f; createText(f, "C:\\NEW.TXT"); closeText(f); return pc.exists("C:\\NEW.TXT"); },
       errFileNotFound},
      {"create failing", [](TestPc&) { TextFile f; createText(f, "A:\\NEW.TXT"); return true; }, errDriveNotReady},
      {"close", [](TestPc& pc) {
         // The loop has already left 2 pending, and a write would then do nothing. Taking the code
         // first lets the line reach the buffer; the deletion below makes 2 pending again, so
         // closing has to flush under a pending status.
         ioStatus();  // written before the failure, so buffered
         TextFile f;
         createText(f, "C:\\OUT.TXT");
         writeFileLine(f, "before");
         deleteFile("C:\\NONE");
         closeText(f);
         return pc.read("C:\\OUT.TXT") == "before\r\n";
       },
       errFileNotFound},
      {"close failing", [](TestPc&) { TextFile f; closeText(f); return true; }, errFileNotOpen},
      {"delete", [](TestPc& pc) { deleteFile("C:\\IN.TXT"); return !pc.exists("C:\\IN.TXT"); }, errFileNotFound},
      {"delete failing", [](TestPc&) { deleteFile("C:\\RO.TXT"); return true; }, errAccessDenied},
      {"replace", [](TestPc& pc) { replaceFile("C:\\IN.TXT", "C:\\IN2.TXT"); return pc.exists("C:\\IN2.TXT"); },
       errFileNotFound},
      {"replace failing", [](TestPc&) { replaceFile("C:\\IN.TXT", "C:\\RO.TXT"); return true; }, errAccessDenied},
      {"make directory", [](TestPc& pc) { makeDirectory("C:\\SAVE"); return pc.exists("C:\\SAVE"); }, errFileNotFound},
  };
  for (const Case& c : cases) {
    // Rewritten for each case, because the delete and replace cases take IN.TXT away.
    pc.write("C:\\IN.TXT", "in\r\n");
    pc.write("C:\\RO.TXT", "ro");
    std::filesystem::permissions(pc.hostPath("C:\\RO.TXT"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // Must come before the quiet scope: it turns checking on, and the failing deletion below would
    // then stop the test program.
    resetIoStatus();
    QuietIo quiet;
    deleteFile("C:\\NONE");
    EXPECT_TRUE(c.run(pc)) << c.what;
    EXPECT_EQ(ioStatus(), c.status) << c.what;
  }
}

TEST(IoStatus, QuietScopesNest) {
  resetIoStatus();
  {
    QuietIo outer;
    {
      QuietIo inner;
      EXPECT_FALSE(ioChecking());
    }
    EXPECT_FALSE(ioChecking());
    // The destructor writes back the value saved at construction, whatever was set in between; for
    // the outer scope that is true.
    setIoChecking(true);
  }
  EXPECT_TRUE(ioChecking());
}

TEST(IoStatus, PlacesAreStable) {
  std::source_location here = std::source_location::current();
  CodePlace a = placeOf(here), b = placeOf(here);
  EXPECT_EQ(a.segment, b.segment);
  EXPECT_EQ(a.offset, here.line());
}

// The exit handler of the stop tests: shows what it was given.
void reportExit() {
  // runError stores code and place before it calls the handler, so both can be read here. When
  // this returns, the process ends with the low byte of the code.
  std::fprintf(stderr, "exit %u at %04X:%04X\n", exitCode(), errorPlace().segment, errorPlace().offset);
  std::fflush(stderr);
}

// Has to keep the format of reportExit. The result serves as a regular expression, and its
// letters, digits, spaces and colon all match themselves.
std::string stopText(uint16_t code, const std::source_location& where) {
  char text[40];
  std::snprintf(text, sizeof text, "exit %u at %04X:%04X", code, placeOf(where).segment, placeOf(where).offset);
  return text;
}

TEST(IoStatusDeathTest, AFailureStopsTheProgramAtItsPlace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestPc pc;
  // Passed explicitly, so that the operation and the expected text share one place; a default
  // argument would give the line of the call instead.
  std::source_location where = std::source_location::current();
  EXPECT_EXIT(
      {
        resetIoStatus();
        installExitHandler(reportExit);
        deleteFile("C:\\X\\F", where);
      },
      testing::ExitedWithCode(errPathNotFound), stopText(errPathNotFound, where));
}

TEST(IoStatusDeathTest, APendingStatusStopsTheNextCheckingOperation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestPc pc;
  pc.write("C:\\IN.TXT", "x\r\n");
  // Each operation would succeed; the pending code stops it, at its own place.
  struct Case {
    const char* what;
    void (*run)(TextFile& in, TextFile& out, const std::source_location& where);
  } cases[] = {
      {"read", [](TextFile& in, TextFile&, const std::source_location& w) { readLine(in, 255, w); }},
      {"end test", [](TextFile& in, TextFile&, const std::source_location& w) { atEnd(in, w); }},
      {"write", [](TextFile&, TextFile& out, const std::source_location& w) { writeFileLine(out, "x", w); }},
      {"open", [](TextFile& in, TextFile&, const std::source_location& w) { openTextRead(in, "C:\\IN.TXT", w); }},
      {"close", [](TextFile&, TextFile& out, const std::source_location& w) { closeText(out, w); }},
      {"delete", [](TextFile&, TextFile&, const std::source_location& w) { deleteFile("C:\\OUT.TXT", w); }},
      {"replace", [](TextFile&, TextFile&, const std::source_location& w) { replaceFile("C:\\IN.TXT", "C:\\IN2", w); }},
  };
  std::source_location where = std::source_location::current();
  // Leaving the quiet scope turns checking back on without testing the status, so 2 survives until
  // the case's operation starts. The report must show that operation's place, not the failed
  // deletion's.
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          resetIoStatus();
          installExitHandler(reportExit);
          TextFile in;
          TextFile out;
          openTextRead(in, "C:\\IN.TXT");
          createText(out, "C:\\OUT.TXT");
          {
            QuietIo quiet;
            deleteFile("C:\\NONE");
          }
          c.run(in, out, where);
        },
        testing::ExitedWithCode(errFileNotFound), stopText(errFileNotFound, where))
        << c.what;
  }
}

// Puts keys on standard input, for the DOS question of a critical error, and
// sends the screens that the key reads show to nowhere.
void typeKeys(const char* keys) {
  // Replaces this process's standard output and input for good, so it belongs inside a death-test
  // child.
  int nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, 1);
  close(nowhere);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  ssize_t written = write(pipeEnds[1], keys, std::char_traits<char>::length(keys));
  (void)written;
  // With the write end closed, a read beyond the given keys meets the end of input instead of
  // waiting forever.
  close(pipeEnds[1]);
  dup2(pipeEnds[0], 0);
  close(pipeEnds[0]);
}

// How many times the screen shows the question of drive A.
int questionsOnScreen() {
  // Counts rows of screen memory, where each cell is a character byte followed by an attribute
  // byte; hence the factor 2. Output sent to /dev/null does not affect it.
  std::string_view question = "Not ready writing drive A";
  int count = 0;
  for (int row = 0; row < 25; ++row) {
    std::string text;
    for (int column = 0; column < screenColumns; ++column)
      text += static_cast<char>(videoMemory()[(row * screenColumns + column) * 2]);
    if (text.find(question) != std::string::npos) ++count;
  }
  return count;
}

TEST(IoStatusDeathTest, CriticalErrorsAskWhileTheSystemHandlersAreInForce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestPc pc;
  pc.removeDrive('A');
  struct Case {
    const char* keys;
    int exitCode;
    const char* stderrText;
  } cases[] = {
      {"f", 0, "status 152 after 1"},     // Fail: the code comes back
      {"xRF", 0, "status 152 after 2"},   // Retry asks again
      {"A", 255, ""},                     // Abort ends the program
  };
  // Swapping the vectors puts the system's handlers in force, in the child only. With "xRF", x is
  // ignored, R tries again and meets the missing drive a second time, and F returns 152: two
  // questions on screen.
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          typeKeys(c.keys);
          resetIoStatus();
          swapInterruptVectors();
          {
            QuietIo quiet;
            TextFile file;
            createText(file, "A:\\MOVED");
            uint16_t status = ioStatus();
            std::fprintf(stderr, "status %u after %d\n", status, questionsOnScreen());
          }
          std::fflush(stderr);
          std::_Exit(0);
        },
        testing::ExitedWithCode(c.exitCode), c.stderrText)
        << c.keys;
  }
}

}  // namespace
}  // namespace platform
