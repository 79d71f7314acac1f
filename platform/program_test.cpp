/*
 * Checks how a program starts, runs child programs and ends, together with its environment, the
 * critical-error question and the length stamp. Code that ends the process runs through runInChild
 * in a forked child, and the test then judges the exit status and the collected output. Calls that
 * return are mostly checked in the test process itself. For tests that start a second program,
 * this same executable is run with VELTRANE_TEST_CHILD=keys, which makes it play readTwoKeys
 * instead of its tests.
 */
#include "platform/program.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "platform/console/keyboard.h"
#include "platform/io_status.h"
#include "platform/length_stamp.h"
#include "platform/test_child.h"
#include "platform/test_pc.h"

#ifdef VELTRANE_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace platform {
namespace {

class ProgramTest : public ::testing::Test {
 protected:
  // Console and I/O status belong to the process, so each test starts from a reset. A child forked
  // later inherits that fresh state.
  void SetUp() override {
    resetIoStatus();
    resetConsoleForTests();
  }
};

// Pads both halves to four lower-case hex digits, so {0x12ab, 0x0034} reads "12ab:0034", the form
// the expected reports are written in.
std::string hexPlace(CodePlace place) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x:%04x", place.segment, place.offset);
  return text;
}

// An exit handler that reports what it sees, once per run.
void reportingHandler() {
  // Must come first: the handler is still hooked on entry, and ending the program again would run
  // it a second time.
  unhookExitHandler();
  writeText("[handler " + std::to_string(exitCode()) + " " + hexPlace(errorPlace()) + "]");
  // The code left here becomes the exit status. Rows with this handler therefore expect 0 even
  // after run-time error 101, while the bracketed text keeps the code it saw.
  setExitCode(0);
}

// A run-time error raised once the handler is unhooked ends the process with that error's number,
// so the status is 101 although the halt asked for 0.
void failingHandler() {
  unhookExitHandler();
  writeText("[failing handler]");
  runError(101, {1, 2});
}

// Halting from within the handler replaces the code that began the ending: haltProgram(0) leads
// here and the process ends with 7.
void haltingHandler() {
  unhookExitHandler();
  writeText("[halting handler]");
  haltProgram(7);
}

// Leaves the exit code alone, to show that the value given to haltProgram is both what the handler
// sees and the final status.
void codeKeepingHandler() {
  unhookExitHandler();
  writeText("[keeping " + std::to_string(exitCode()) + "]");
}

// Counts overlapping matches too, as the search resumes one character after the last hit. An empty
// part would match at every position and give the length plus one, so callers pass real text.
int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST_F(ProgramTest, TheExitHandlerRunsExactlyOnce) {
  // Reports ending in a blank, such as "[handler 200 ", leave the error place open, because where
  // a signal or a failed allocation strikes is not fixed.
  struct Case {
    const char* name;
    ExitHandler handler;
    void (*end)();
    const char* report;
    int exitStatus;
  } cases[] = {
      {"normal end", reportingHandler, [] { haltProgram(0); }, "[handler 0 0000:0000]", 0},
      {"stop", reportingHandler, [] { haltProgram(255); }, "[handler 255 0000:0000]", 0},
      {"run-time error", reportingHandler, [] { runError(101, {0x12ab, 0x0034}); },
       "[handler 101 12ab:0034]", 0},
      {"main returns", reportingHandler,
       [] {
         char name[] = "platform_tests";
         char* argv[] = {name, nullptr};
         startProgram(1, argv);
         installExitHandler(reportingHandler);
         // Returning from main amounts to calling exit with its value. The row expects the handler
         // to see 0, not this 3, and the process to end with 0.
         std::exit(3);
       },
       "[handler 0 0000:0000]", 0},
      {"handler fails", failingHandler, [] { haltProgram(0); }, "[failing handler]", 101},
      {"handler halts", haltingHandler, [] { haltProgram(0); }, "[halting handler]", 7},
      {"handler keeps the code", codeKeepingHandler, [] { haltProgram(4); }, "[keeping 4]", 4},
      {"no handler", nullptr, [] { haltProgram(9); }, "", 9},
      {"division by zero", reportingHandler,
       [] {
         char name[] = "platform_tests";
         char* argv[] = {name, nullptr};
         startProgram(1, argv);
         installExitHandler(reportingHandler);
         // What the processor's division error delivers (some machines'
         // divisions by zero do not trap).
         std::raise(SIGFPE);
       },
       "[handler 200 ", 0},
      {"out of memory", reportingHandler,
       [] {
         char name[] = "platform_tests";
         char* argv[] = {name, nullptr};
         startProgram(1, argv);
         installExitHandler(reportingHandler);
         // More than any address space holds: the allocation fails at once.
         void* never = ::operator new(std::size_t(1) << 62);
         // Not reached when the new-handler does its work: run-time error 203 ends the program
         // inside the allocation.
         writeText(never != nullptr ? "[allocated]" : "[no memory]");
       },
       "[handler 203 ", 0},
  };
  for (const Case& c : cases) {
    // The row is recognised by its text, so renaming it in the table means changing it here as
    // well.
    if (addressSanitizerBuild && std::string_view(c.name) == "out of memory") {
      std::printf("The row \"%s\" is left out: AddressSanitizer's allocator ends the process "
                  "instead of calling the new-handler.\n", c.name);
      continue;
    }
    ChildOutcome outcome = runInChild("", [&c] {
      // The "no handler" row passes null here, which leaves nothing to run at the end.
      installExitHandler(c.handler);
      c.end();
    });
    EXPECT_EQ(outcome.exitStatus, c.exitStatus) << c.name;
    if (*c.report != '\0') {
      EXPECT_EQ(occurrences(outcome.output, c.report), 1) << c.name;
    }
    // With position 0, rfind can match only at the very start, so nothing may be written ahead of
    // the exit screen's heading, not even the handler's text.
    EXPECT_EQ(outcome.output.rfind("=== platform_tests exit ===\n", 0), 0u)
        << c.name << ": the exit screen, once\n"
        << outcome.output;
  }
}

// Memory that nothing points to any more.
[[gnu::noinline]] void loseMemory() {
  // A stale pointer in a register or on the stack can make a block look reachable to the leak
  // check. With 64 blocks, some are certain to count as lost.
  for (int i = 0; i < 64; ++i) {
    auto* lost = static_cast<volatile char*>(::operator new(1000));
    // A volatile store has to be kept by the compiler, so the allocation cannot be optimised away.
    lost[0] = 1;
  }
}

// The process ends through _Exit, which skips the sanitizer's own leak check
// at exit: a leak is still reported, and the process ends with its status.
TEST_F(ProgramTest, ALeakIsReportedAsTheProgramEnds) {
  if (!addressSanitizerBuild) GTEST_SKIP() << "a check of builds with AddressSanitizer";
  std::string folder = (std::filesystem::temp_directory_path() / "leakXXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  ChildOutcome outcome = runInChild("", [&folder] {
#ifdef VELTRANE_ADDRESS_SANITIZER
    // This report is the test's, not one for the run's reports.
    __sanitizer_set_report_path((folder + "/report").c_str());
#endif
    loseMemory();
    haltProgram(0);
  });
  std::string report;
  // The sanitizer adds the process number to the report path, so the file's exact name is not
  // known here and the whole folder is read.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) report += readWholeFile(entry.path());
  std::filesystem::remove_all(folder);
  // The program asked for 0; the leak check puts its own failing status in its place.
  EXPECT_NE(outcome.exitStatus, 0);
  EXPECT_NE(report.find("LeakSanitizer: detected memory leaks"), std::string::npos) << report;
}

TEST_F(ProgramTest, UnhookingMarksTheProgramAsEnding) {
  ChildOutcome outcome = runInChild("", [] {
    installExitHandler(reportingHandler);
    EXPECT_FALSE(inExitHandler());
    reportingHandler();  // a program may call its handler directly
    EXPECT_TRUE(inExitHandler());
    haltProgram(0);  // the handler is unhooked: nothing runs again
  });
  // The search text stops before the code, so a second run of the handler would be counted
  // whatever it reported.
  EXPECT_EQ(occurrences(outcome.output, "[handler"), 1) << outcome.output;
}

TEST_F(ProgramTest, CommandTailWordsAndOwnPath) {
  ChildOutcome outcome = runInChild("", [] {
    // Words do not follow the host arguments: "/x  a", "" and "b\tc" join into one tail, which
    // splits at blanks and tabs into /x, a, b and c. That makes four words from three arguments.
    char name[] = "platform_tests", one[] = "/x  a", two[] = "", three[] = "b\tc";
    char* argv[] = {name, one, two, three, nullptr};
    startProgram(4, argv);
    writeText(std::to_string(argumentCount()));
    // Going to 5 reads one word past the last, which gives the bare "|" at the end of the expected
    // line.
    for (int n = 1; n <= 5; ++n) writeText("|" + commandArgument(n));
    writeLine();
    writeText(commandArgument(0) == programPath() ? "zero is the path" : "zero differs");
    haltProgram(0);
  });
  EXPECT_NE(outcome.output.find("\n4|/x|a|b|c|\nzero is the path\n"), std::string::npos)
      << outcome.output;
}

TEST_F(ProgramTest, ProgramPathIsTheExecutableThroughTheDriveMap) {
  TestPc pc;
  char exe[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", exe), nullptr);
  // The test PC's C: and A: are temporary folders that do not hold the executable, so its path is
  // expected under Z:, which stands for the host's root.
  std::string expected = "Z:" + std::string(exe);
  for (char& c : expected)
    if (c == '/') c = '\\';
  EXPECT_EQ(programPath(), expected);

  // Once a drive is linked to the executable's own folder, that shorter path is preferred to Z:.
  // addDrive reloads the drive map, so the next call sees it.
  pc.addDrive('D', std::filesystem::path(exe).parent_path().string(), false);
  EXPECT_EQ(programPath(), "D:\\" + std::filesystem::path(exe).filename().string());
}

TEST_F(ProgramTest, EnvironmentWithComspecDefault) {
  unsetenv("COMSPEC");
  EXPECT_EQ(envValue("COMSPEC"), "C:\\COMMAND.COM");
  setenv("COMSPEC", "D:\\DOS\\COMMAND.COM", 1);
  EXPECT_EQ(envValue("COMSPEC"), "D:\\DOS\\COMMAND.COM");
  unsetenv("COMSPEC");
  unsetenv("VELTRANE_NOT_SET");
  EXPECT_EQ(envValue("VELTRANE_NOT_SET"), "");
  setenv("VELTRANE_SET", "caf\xc3\xa9", 1);  // café in UTF-8
  // The two UTF-8 bytes C3 A9 become the single byte 82, é in the DOS code page.
  EXPECT_EQ(envValue("VELTRANE_SET"), "caf\x82");
  unsetenv("VELTRANE_SET");
}

TEST_F(ProgramTest, InterruptVectorsSwapBackAndForth) {
  EXPECT_FALSE(systemHandlersInForce());
  swapInterruptVectors();
  EXPECT_TRUE(systemHandlersInForce());
  // The second swap also matters to later tests in this process: with the system's handlers in
  // force, critical errors would wait for an answer.
  swapInterruptVectors();
  EXPECT_FALSE(systemHandlersInForce());
}

TEST_F(ProgramTest, CriticalErrorQuestionTakesOnlyAbortRetryOrFail) {
  // In the first row x, q and F1 are passed over without an echo. The r is then echoed as typed
  // but returned as R.
  struct Case {
    const char* keys;
    char answer;
    const char* echo;
  } cases[] = {{"xq<F1>r", 'R', "r"}, {"A", 'A', "A"}, {"<Enter>f", 'F', "f"}};
  for (const Case& c : cases) {
    // SetUp runs once per test, not per row, and the checks below expect the question on the first
    // two screen rows.
    resetConsoleForTests();
    feedKeysForTests(c.keys);
    EXPECT_EQ(askCriticalError("Not ready reading drive A"), c.answer) << c.keys;
    EXPECT_EQ(screenRowText(1), "Not ready reading drive A");
    EXPECT_EQ(screenRowText(2), std::string("Abort, Retry, Fail?") + c.echo);
    EXPECT_EQ(cursorRow(), 3);
  }
}

// The child of the next test: started through the command interpreter, it
// reads two keys from the input it shares with its parent.
void readTwoKeys() {
  startAsChildProgram();
  std::string keys;
  // Two statements fix the order in which the keys are read; within one expression it would be
  // unspecified.
  keys += static_cast<char>(readKeyByte());
  keys += static_cast<char>(readKeyByte());
  // The last word of the tail is the argument the parent added after the program path, "extra".
  writeText("child read " + keys + " args " + commandArgument(argumentCount()));
  haltProgram(0);
}
// The initializer's effect is what counts: it runs before main, so the role is registered before
// Google Test starts. In an ordinary run it does nothing and gives false.
const bool keysRole = addChildRole("keys", readTwoKeys);

TEST_F(ProgramTest, RunProgramStartsAChildOnTheSameInputAndOutput) {
  ChildOutcome outcome = runInChild("abcd", [] {
    TestPc pc;
    // Set only in the forked child, so the test process and its later children do not take on the
    // role.
    setenv("VELTRANE_TEST_CHILD", "keys", 1);
    writeChar(static_cast<char>(readKeyByte()));
    // The input "abcd" is shared key by key: the parent has taken a, the child takes b and c, and
    // d is left for the parent. Reading ahead on either side would break this.
    uint16_t result = runProgram("c:\\command.com", "/c " + programPath() + " extra");
    writeText(" result " + std::to_string(result) + " then ");
    writeChar(static_cast<char>(readKeyByte()));
    haltProgram(0);
  });
  std::size_t parentFirst = outcome.output.find("=== platform_tests key ===\n\n");
  std::size_t child = outcome.output.find("child read bc args extra");
  std::size_t parentAgain = outcome.output.find("a result 0 then d");
  // These checks are needed besides the order below, since npos is the largest value and a missing
  // last text would still pass as coming later.
  EXPECT_NE(parentFirst, std::string::npos) << outcome.output;
  EXPECT_NE(child, std::string::npos) << outcome.output;
  EXPECT_NE(parentAgain, std::string::npos) << outcome.output;
  EXPECT_LT(parentFirst, child);
  EXPECT_LT(child, parentAgain);
}

TEST_F(ProgramTest, KeysTypedAheadGoToTheChildStarted) {
  // As a terminal gives them: keys that reached the parent's ring while it
  // started the child were typed for the child, and come before the input's.
  ChildOutcome outcome = runInChild("abcd", [] {
    TestPc pc;
    setenv("VELTRANE_TEST_CHILD", "keys", 1);
    writeChar(static_cast<char>(readKeyByte()));
    // The stored x goes to the child ahead of the input, so the child reads x and b, and the
    // parent goes on with c instead of d.
    storeKey('x', scanCodeOf('x'));
    uint16_t result = runProgram("c:\\command.com", "/c " + programPath() + " extra");
    writeText(" result " + std::to_string(result) + " then ");
    writeChar(static_cast<char>(readKeyByte()));
    haltProgram(0);
  });
  EXPECT_NE(outcome.output.find("child read xb args extra"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("a result 0 then c"), std::string::npos) << outcome.output;
}

TEST_F(ProgramTest, KeysHandedToAChildThatCannotStartStayWithTheParent) {
  ChildOutcome outcome = runInChild("", [] {
    TestPc pc;
    pc.write("C:\\NOEXEC.EXE", "not a program");  // found, but exec refuses it
    storeKey('x', scanCodeOf('x'));
    // The waiting x is meant for the child, but the start fails with 5, DOS's access denied. Since
    // the input is empty, the key read next can only be that x handed back.
    writeText("result " + std::to_string(runProgram("C:\\NOEXEC.EXE", "")) + " then ");
    writeChar(static_cast<char>(readKeyByte()));
    haltProgram(0);
  });
  EXPECT_NE(outcome.output.find("result 5 then x"), std::string::npos) << outcome.output;
}

TEST_F(ProgramTest, RunProgramReportsAMissingProgramAs2) {
  TestPc pc;
  std::string self = programPath();
  // The last row starts this test program with a filter that matches no test, so it ends with 0 at
  // once instead of running the tests again.
  struct Case {
    std::string program, tail;
    uint16_t result;
  } cases[] = {
      {"C:\\COMMAND.COM", "/C C:\\NOSUCH.EXE", 2},
      {"C:\\COMMAND.COM", "/C C:\\NODIR\\NOSUCH.EXE", 2},
      {"C:\\COMMAND.COM", "", 2},
      {"C:\\NOSUCH.EXE", "", 2},
      {"Q:\\PROG.EXE", "", 2},  // a drive that is not there
      {self, "--gtest_filter=NoTest.AtAll", 0},  // run directly, not through the interpreter
  };
  for (const Case& c : cases) {
    // In a child, so that the started program's output stays out of this test's.
    ChildOutcome outcome = runInChild("", [&c] { _exit(runProgram(c.program, c.tail)); });
    EXPECT_EQ(outcome.exitStatus, c.result) << c.program << " " << c.tail;
  }
}

TEST_F(ProgramTest, InterpreterFindsProgramsInFoldersWithBlanks) {
  TestPc pc;
  // A program that notes the arguments it was given beside itself.
  auto addProgram = [&pc](const std::string& folder) {
    std::filesystem::create_directories(pc.hostOf('C') + "/" + folder);
    std::string file = pc.hostOf('C') + "/" + folder + "/RIPULO18";
    // The script writes its arguments joined by single blanks, so a tail of "/x  y" is noted as
    // "[/x y]".
    std::ofstream(file) << "#!/bin/sh\necho \"[$*]\" > \"$(dirname \"$0\")/ran\"\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  };
  addProgram("My Tools");
  // The unquoted path is tried word by word, and "C:\My" now exists. It must be passed over as a
  // folder for the search to reach "C:\My Tools\RIPULO18".
  std::filesystem::create_directories(pc.hostOf('C') + "/My");  // a folder is no program
  struct Case {
    std::string tail;
    const char* ran;  // what the program noted; empty: it did not run
    uint16_t result;
  } cases[] = {
      {"/C C:\\My Tools\\RIPULO18", "[]", 0},
      {"/C C:\\My Tools\\RIPULO18 /x  y", "[/x y]", 0},
      {"/c   \"C:\\My Tools\\ripulo18\" a", "[a]", 0},
      {"/C C:\\My Tools\\NOSUCH a b", "", 2},
      {"/C \"C:\\My Tools\\NOSUCH", "", 2},
      {"/C", "", 2},
      {"/CC:\\My Tools\\RIPULO18", "", 2},
  };
  for (const Case& c : cases) {
    std::string noted = pc.hostOf('C') + "/My Tools/ran";
    // A note left by the row before would make a program that did not run look as if it had.
    std::filesystem::remove(noted);
    EXPECT_EQ(runProgram("C:\\COMMAND.COM", c.tail), c.result) << c.tail;
    std::string ran = std::filesystem::exists(noted) ? readWholeFile(noted) : "";
    EXPECT_EQ(ran, *c.ran ? std::string(c.ran) + "\n" : "") << c.tail;
  }
}

TEST_F(ProgramTest, LengthStampMatchesOnlyTheStampedLength) {
  std::string folder = (std::filesystem::temp_directory_path() / "stampXXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  std::string file = folder + "/PROG";
  // The temporary stream closes at the end of the statement, so all 1000 bytes are on disk before
  // the length is checked.
  std::ofstream(file, std::ios::binary) << std::string(1000, 'x');
  EXPECT_FALSE(lengthStampMatches(file.c_str())) << "no trailer yet";

  ASSERT_TRUE(stampFileLength(file.c_str()));
  EXPECT_TRUE(lengthStampMatches(file.c_str()));
  EXPECT_EQ(std::filesystem::file_size(file), 1000u + lengthStampSize);
  ASSERT_TRUE(stampFileLength(file.c_str()));
  EXPECT_EQ(std::filesystem::file_size(file), 1000u + lengthStampSize) << "stamping is idempotent";

  std::ofstream(file, std::ios::binary | std::ios::app) << "virus";
  EXPECT_FALSE(lengthStampMatches(file.c_str())) << "a grown file";
  // Cutting off the five added bytes puts the trailer back at the end of the file, and the same
  // stamp matches again.
  std::filesystem::resize_file(file, 1000u + lengthStampSize);
  EXPECT_TRUE(lengthStampMatches(file.c_str()));

  EXPECT_FALSE(lengthStampMatches((folder + "/MISSING").c_str()));
  std::filesystem::remove_all(folder);

  EXPECT_FALSE(ownFileIntact()) << "the test program is not stamped";
}

}  // namespace
}  // namespace platform
