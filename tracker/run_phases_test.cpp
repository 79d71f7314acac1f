// The driver's own step that returns: the savings directory. The phase loop
// and its ends run in the end-to-end tests (tests/).
#include "tracker/run_phases.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "common/config_file.h"
#include "tracker/step_test_pc.h"

namespace tracker {
namespace {

using common::config;

/// The value line after [SaveDir] in UNINSTAL.INI.
std::string savedSaveDir(const StepTestPc& pc) {
  std::string text = pc.pc.read("C:\\VELTRANE\\UNINSTAL.INI");
  std::size_t header = text.find("[SaveDir]\r\n");
  if (header == std::string::npos) return "";
  // [SaveDir] is 9 characters and its CR LF 2, so the value begins 11 after the header's start.
  // With no CR LF behind the value, find gives npos and substr takes the rest of the file.
  std::size_t start = header + 11;
  return text.substr(start, text.find("\r\n", start) - start);
}

TEST(EnsureSaveDir, AnExistingDirectoryIsWrittenBack) {
  StepTestPc pc;
  pc.pc.makeFolder("C:\\KEPT");
  config.saveDir = "C:\\KEPT";
  ensureSaveDir();
  EXPECT_EQ(savedSaveDir(pc), "C:\\KEPT");
  EXPECT_EQ(StepTestPc::rowWith("M68"), 0) << "nothing to create";
}

// An existing directory that the file holds already leaves the file as it
// is (its bytes, a lone LF included, and its inode: no replacement); one it
// does not hold under the first header the reader matches is written back.
TEST(EnsureSaveDir, AFileHoldingTheDirectoryIsLeftAsItIs) {
  // config.saveDir is not set here: the rows count on its being C:\SAVE already and on that
  // directory existing. In the second-header row configHolds reads C:\OTHER under the first header
  // and stops, so the file is rewritten though C:\SAVE stands further down.
  struct Case {
    const char* what;
    std::string ini;
    bool rewritten;
  } cases[] = {
      {"held", "[Lingua]\ntest\r\n[SaveDir]\r\nC:\\SAVE\r\n", false},
      {"held under a header in other letters", "[savedir]\r\nC:\\SAVE", false},
      {"another value", "[SaveDir]\r\nC:\\OTHER\r\n", true},
      {"the value in other letters", "[SaveDir]\r\nc:\\save\r\n", true},
      {"a blank after the value", "[SaveDir]\r\nC:\\SAVE \r\n", true},
      {"held only under a second header", "[SaveDir]\r\nC:\\OTHER\r\n[SaveDir]\r\nC:\\SAVE\r\n", true},
      {"a header on the last line", "[Lingua]\r\ntest\r\n[SaveDir]\r\n", true},
      {"no header", "[Lingua]\r\ntest\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepTestPc pc;
    pc.pc.write("C:\\VELTRANE\\UNINSTAL.INI", c.ini);
    const std::string host = pc.pc.hostPath("C:\\VELTRANE\\UNINSTAL.INI");
    struct stat before {};
    ASSERT_EQ(::stat(host.c_str(), &before), 0);
    ensureSaveDir();
    struct stat after {};
    ASSERT_EQ(::stat(host.c_str(), &after), 0);
    // A rewrite puts a new file in the old one's place, so the inode shows it even where the bytes
    // come out the same.
    EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
    if (c.rewritten)
      EXPECT_EQ(savedSaveDir(pc), "C:\\SAVE");
    else
      EXPECT_EQ(pc.pc.read("C:\\VELTRANE\\UNINSTAL.INI"), c.ini);
    EXPECT_EQ(platform::ioStatus(), 0);
  }
}

TEST(EnsureSaveDir, CreatesOrAsksAgain) {
  // C:\NO is expected to be missing, so nothing below it can be made. In the last row DEEPER and
  // AGAIN fail once each and C:\MADE succeeds: two failures. A typed C:\WINDOWS ends the loop
  // through usable(), with no creation tried.
  struct Case {
    const char* what;
    const char* saveDir;  // before
    const char* keys;     // typed
    const char* accepted;
    int failures;         // creations that failed
  } cases[] = {
      {"created at once", "C:\\NEW", "", "C:\\NEW", 0},
      {"asked when empty, then created", "", "C:\\TYPED<Enter>", "C:\\TYPED", 0},
      {"asked when empty, an existing one", "", "C:\\WINDOWS<Enter>", "C:\\WINDOWS", 0},
      {"cannot be created, an existing one typed", "C:\\NO\\DEEPER", "C:\\WINDOWS<Enter>",
       "C:\\WINDOWS", 1},
      {"cannot be created twice, then created", "C:\\NO\\DEEPER", "C:\\NO\\AGAIN<Enter>C:\\MADE<Enter>",
       "C:\\MADE", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepTestPc pc;
    config.saveDir = c.saveDir;
    platform::feedKeysForTests(c.keys);
    ensureSaveDir();
    EXPECT_EQ(config.saveDir, c.accepted);
    EXPECT_EQ(savedSaveDir(pc), c.accepted);
    EXPECT_TRUE(std::filesystem::is_directory(pc.pc.hostPath(c.accepted)));
    EXPECT_EQ(platform::ioStatus(), 0) << "a failed creation leaves nothing pending";
    int failures = 0;
    // Each failed creation writes M3 on a row of its own; comparing the whole row keeps longer
    // texts that begin with M3 out of the count.
    for (int row = 1; row <= 25; ++row) failures += platform::screenRowText(row) == "M3";
    EXPECT_EQ(failures, c.failures) << StepTestPc::screen();
  }
}

TEST(EnsureSaveDir, FailedCreationShowsTheDirectory) {
  StepTestPc pc;
  config.saveDir = "C:\\NO\\DEEPER";
  platform::feedKeysForTests("C:\\WINDOWS<Enter>");
  ensureSaveDir();
  int creating = StepTestPc::rowWith("M68\"C:\\NO\\DEEPER\"");
  // The first announcement ends at the closing quote, so the text with " ..." is found only in the
  // failure message.
  int failed = StepTestPc::rowWith("\"C:\\NO\\DEEPER\" ...");
  EXPECT_GT(creating, 0) << StepTestPc::screen();
  EXPECT_GT(failed, creating);
  EXPECT_EQ(StepTestPc::rowWith("M3"), failed - 1);
  EXPECT_GT(StepTestPc::rowWith("M9"), failed);
}

TEST(EnsureSaveDir, ADirectoryTooLongForItsSavingsIsAskedForAgain) {
  // 255 characters with NOMEINST.$$$ after it would be the longest to fit.
  struct Case {
    // The directory, a separator and the 12 characters of NOMEINST.$$$ must stay within 255: 242 +
    // 1 + 12 = 255 fits, 243 gives 256 and is refused, as is 250 with 263.
    std::size_t length;
    bool refused;
  } cases[] = {{255 - 13, false}, {255 - 12, true}, {250, true}};
  for (const Case& c : cases) {
    StepTestPc pc;
    const std::string typed = "C:\\" + std::string(c.length - 3, 'L');
    // The directory exists in each case, so a refusal can come from its length alone.
    pc.pc.makeFolder(typed);
    config.saveDir = "";
    // C:\WINDOWS answers the second question, which comes only after a refusal.
    platform::feedKeysForTests(typed + "<Enter>C:\\WINDOWS<Enter>");
    ensureSaveDir();
    EXPECT_EQ(config.saveDir, c.refused ? "C:\\WINDOWS" : typed) << c.length;
    EXPECT_EQ(StepTestPc::rowWith("M3") != 0, c.refused) << StepTestPc::screen();
  }
}

}  // namespace
}  // namespace tracker
