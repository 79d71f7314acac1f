/*
 * Follows keys from the headless notation or standard input through the BIOS ring to readKeyByte,
 * and checks what Ctrl-Break and the end of the input do on the way. Tests that only read keys run
 * in this process on fed notation or on keys stored straight into the ring. Tests that end the
 * program need a child process, and use an exit handler there to show which state the break left
 * behind.
 */
#include "platform/console/keyboard.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "platform/console/screen_memory.h"
#include "platform/test_child.h"

namespace platform {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetIoStatus();
    resetConsoleForTests();
  }
};

std::vector<int> readBytes(std::size_t count) {
  std::vector<int> bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(readKeyByte());
  return bytes;
}

// A case reads just as many bytes as it expects, so an extended key counts twice. The last three
// cases probe the limit of 24 characters: after 24 a's a "b" ends the name and is itself a key, a
// ">" still closes the name, and a 25th a is a key again, followed by ">" and "c".
TEST_F(KeyboardTest, NotationGivesThePcKeyCodes) {
  struct Case {
    const char* notation;
    std::vector<int> bytes;
  } cases[] = {
      {"a", {'a'}},
      {"Z9", {'Z', '9'}},
      {"<Enter><Esc><Tab><Bksp><Space>", {13, 27, 9, 8, 32}},
      {"<enter><ESC><eNtEr>", {13, 27, 13}},
      {"<Up><Down><Left><Right>", {0, 72, 0, 80, 0, 75, 0, 77}},
      {"<PgUp><PgDn><Home><End><Ins><Del>", {0, 73, 0, 81, 0, 71, 0, 79, 0, 82, 0, 83}},
      {"<F1><F9><F10>", {0, 59, 0, 67, 0, 68}},
      {"<lt>x>", {'<', 'x', '>'}},
      {"<#130><#0><#255>", {130, 0, 0, 255}},  // <#0> is an extended key with scan code 0
      {"<0:72><0:133>", {0, 72, 0, 133}},
      {"a\r\nb\nc", {'a', 'b', 'c'}},
      {"<Nonsense>q", {'q'}},
      {"<#256><0:x><#>w", {'w'}},
      {"<>q", {'q'}},
      {"<lt><#60>", {'<', '<'}},
      // A stray "<" costs no key after it: a name also ends at a "<", at a
      // line end, and after 24 characters.
      {"<a<Enter>", {13}},
      {"x<ab\r\ncd", {'x', 'c', 'd'}},
      {"<aaaaaaaaaaaaaaaaaaaaaaaabc", {'b', 'c'}},
      {"<aaaaaaaaaaaaaaaaaaaaaaaa>c", {'c'}},
      {"<aaaaaaaaaaaaaaaaaaaaaaaaa>c", {'a', '>', 'c'}},
  };
  ::testing::internal::CaptureStderr();  // the unknown names are reported there
  for (const Case& c : cases) {
    resetConsoleForTests();
    feedKeysForTests(c.notation);
    EXPECT_EQ(readBytes(c.bytes.size()), c.bytes) << c.notation;
  }
  ::testing::internal::GetCapturedStderr();
}

TEST_F(KeyboardTest, UnknownNamesAreReportedOnStandardError) {
  feedKeysForTests("<Hello>x");
  ::testing::internal::CaptureStderr();
  int key = readKeyByte();
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(key, 'x');
  EXPECT_NE(errors.find("<Hello>"), std::string::npos) << errors;
}

// The endless loop can end only through fetchKey, which treats the first end of input as a break:
// ^C is written and the exit code is 255. Comparing the whole error text also shows that an open
// name is reported once, without a ">".
TEST_F(KeyboardTest, NameOpenAtTheEndOfTheInputIsReportedAndTheInputEnds) {
  struct Case {
    const char* input;
    const char* report;
  } cases[] = {{"ab<", "unknown key name < skipped\n"},
               {"ab<Ent", "unknown key name <Ent skipped\n"},
               {"a<Nonsense>b", "unknown key name <Nonsense> skipped\n"}};
  for (const Case& c : cases) {
    ChildOutcome outcome = runInChild(c.input, [] {
      for (;;) writeChar(static_cast<char>(readKeyByte()));
    });
    EXPECT_EQ(outcome.exitStatus, 255) << c.input;
    EXPECT_EQ(outcome.errors, c.report) << c.input;
    EXPECT_NE(outcome.output.find("\nab^C\n"), std::string::npos) << c.input << outcome.output;
  }
}

TEST_F(KeyboardTest, KeysPassThroughTheBiosRing) {
  EXPECT_TRUE(keyBufferEmpty());
  feedKeysForTests("k");
  EXPECT_EQ(readKeyByte(), 'k');
  // The ring holds 15 keys, as on the PC; its head and tail are BIOS words.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(storeKey(static_cast<uint8_t>('a' + i), 0));
  // Equal head and tail mean an empty ring, so one of the 16 slots must stay free; with 15 keys
  // stored, the slot after the tail is the head and the key is refused.
  EXPECT_FALSE(storeKey('z', 0));
  EXPECT_TRUE(keyWaiting());
  EXPECT_EQ(readBytes(15), std::vector<int>({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                                             'k', 'l', 'm', 'n', 'o'}));
  EXPECT_EQ(peekBiosWord(biosKeyboardHead), peekBiosWord(biosKeyboardTail));
}

TEST_F(KeyboardTest, MaskedCharacterBytesReadAs255WithTheirScanCodes) {
  ASSERT_TRUE(storeKey('y', 0x15));
  ASSERT_TRUE(storeKey(0, 72));
  ASSERT_TRUE(storeKey(13, 0x1C));
  // What the console kit does after its help window: FFh into every slot's
  // character byte, head and tail left alone.
  uint8_t start = peekBiosByte(biosKeyboardStart);
  for (int slot = 0; slot < 16; ++slot) pokeBiosByte(static_cast<uint16_t>(start + 2 * slot), 0xFF);
  // The second key was an extended one, but its character is now 255 instead of 0, so readKey
  // leaves no scan code due and three keys give three bytes, not four.
  EXPECT_EQ(readBytes(3), std::vector<int>({255, 255, 255}));
  EXPECT_TRUE(keyBufferEmpty());
}

TEST_F(KeyboardTest, ExtendedKeyGivesItsScanCodeAtOnce) {
  feedKeysForTests("<F1>");
  EXPECT_EQ(readKeyByte(), 0);
  // The ring is already empty here; the scan code still due is what makes keyWaiting true.
  EXPECT_TRUE(keyWaiting());
  EXPECT_EQ(readKeyByte(), 59);
}

TEST_F(KeyboardTest, ScanCodesOfTypedCharacters) {
  struct Case {
    uint8_t character, scanCode;
  } cases[] = {{'q', 0x10}, {'A', 0x1E}, {'m', 0x32}, {'1', 0x02}, {')', 0x0B},
               {13, 0x1C},  {27, 0x01},  {' ', 0x39}, {3, 0x2E},   {0xE9, 0}};
  // Ctrl+C, character 3, is looked up as the letter c: third in the row that starts at 0x2C, hence
  // 0x2E. 0xE9 is in no row and gives 0.
  for (const Case& c : cases) EXPECT_EQ(scanCodeOf(c.character), c.scanCode) << int(c.character);
}

void reportKeyBuffer() {
  unhookExitHandler();
  // Runs after actOnBreak has called haltProgram, so the text tells whether the ring was emptied
  // before the program began to end.
  writeText(keyBufferEmpty() ? "[no keys left]" : "[keys left]");
}

TEST_F(KeyboardTest, BreakDropsTypedAheadKeysWritesCaretCAndEndsWith255) {
  struct Case {
    const char* name;
    void (*act)();
  } cases[] = {
      {"at a console write", [] {
         noteBreak();
         writeText("never");
       }},
      {"at a key read", [] {
         noteBreak();
         readKeyByte();
       }},
      {"as a key", [] {
         // The fed break is met only once the ring is empty, so the loop first reads the stored a
         // and b.
         feedKeysForTests("<Break>");
         for (;;) readKeyByte();
       }},
  };
  for (const Case& c : cases) {
    ChildOutcome outcome = runInChild("", [&c] {
      installExitHandler(reportKeyBuffer);
      writeText("Name: ");
      storeKey('a', 0x1E);
      storeKey('b', 0x30);
      c.act();
    });
    EXPECT_EQ(outcome.exitStatus, 255) << c.name;
    EXPECT_NE(outcome.output.find("\nName: ^C\n[no keys left]\n"), std::string::npos)
        << c.name << "\n" << outcome.output;
  }
}

void closingKeyWait() {
  unhookExitHandler();
  writeLine("closing");
  int first = readKeyByte();
  int second = readKeyByte();
  writeNumber(first);
  writeText(" ");
  writeNumber(second);
  // Replaces the 255 a break ends with, so an exit status of 0 shows that the handler ran to its
  // end.
  setExitCode(0);
}

TEST_F(KeyboardTest, EndOfInputIsABreakThenEveryReadIsEnter) {
  ChildOutcome outcome = runInChild("xy", [] {
    installExitHandler(closingKeyWait);
    std::vector<int> keys = readBytes(2);
    // x is 120 and y is 121, which gives the 120121 expected before the ^C.
    writeNumber(keys[0] * 1000 + keys[1]);
    readKeyByte();  // the input ends here
    writeText("not reached");
  });
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output.find("not reached"), std::string::npos);
  EXPECT_NE(outcome.output.find("120121^C\nclosing\n13 13\n"), std::string::npos)
      << outcome.output;
}

// The output of a child process once it holds `part`, or after a generous
// while what it holds then.
std::string outputOnce(const std::string& path, const std::string& part) {
  std::string text;
  // 400 attempts with 25 ms of sleep between them give the child about 10 seconds.
  for (int attempt = 0; attempt < 400; ++attempt) {
    text = readWholeFile(path);
    if (text.find(part) != std::string::npos) break;
    usleep(25 * 1000);
  }
  return text;
}

TEST_F(KeyboardTest, CtrlBreakSignalDuringAKeyWaitIsNoEndOfInput) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  std::string out = (std::filesystem::temp_directory_path() / "breakXXXXXX").string();
  int outFd = mkstemp(out.data());
  ASSERT_GE(outFd, 0);
  // Text still buffered at the fork would otherwise be written by both processes.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    dup2(keys[0], 0);
    // While the child itself held the write end open, its standard input would never end.
    close(keys[1]);
    dup2(outFd, 1);
    char name[] = "platform_tests";
    char* argv[] = {name, nullptr};
    startProgram(1, argv);
    installExitHandler(closingKeyWait);
    writeText("waiting");
    readKeyByte();
    // Reached only if the key read returns instead of ending the program; 99 then fails the status
    // check.
    _exit(99);
  }
  close(keys[0]);
  close(outFd);
  // The key header shows that the child has started and is at its key wait. The signal may come
  // just before the wait or during it; readInputByte notices both.
  outputOnce(out, "=== platform_tests key ===");
  kill(child, SIGINT);
  std::string text = outputOnce(out, "closing");
  EXPECT_NE(text.find("waiting^C\nclosing\n"), std::string::npos) << text;
  // The input goes on: the closing wait reads the next key, then its end.
  ASSERT_EQ(write(keys[1], "z", 1), 1);
  // Closing the pipe ends the input after the z, so the handler's second read gets Enter: 122,
  // then 13.
  close(keys[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  text = readWholeFile(out);
  EXPECT_NE(text.find("closing\n122 13\n"), std::string::npos) << text;
  std::filesystem::remove(out);
}

TEST_F(KeyboardTest, BreakInsideTheExitHandlerIsIgnored) {
  // The handler's first read meets the break, which actOnBreak forgets inside an exit handler, and
  // fetchKey waits on for the z. The end of the input that follows causes no break there either
  // and reads as Enter.
  ChildOutcome outcome = runInChild("<Break>z", [] {
    installExitHandler(closingKeyWait);
    haltProgram(0);
  });
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_NE(outcome.output.find("closing\n122 13\n"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace platform
