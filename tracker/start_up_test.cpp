// The start-up's own step that returns: the Windows directory. The start-up
// as a whole runs in the end-to-end tests (tests/).
#include "tracker/start_up.h"

#include <gtest/gtest.h>

#include <string>

#include "common/config_file.h"
#include "tracker/step_test_pc.h"

namespace tracker {
namespace {

using common::config;

// Ends in a line break, so a section appended to it starts on its own line.
const std::string settingsHead = "[Lingua]\r\ntest\r\n[SaveDir]\r\nC:\\SAVE\r\n";

TEST(ReadWinDir, ValueDefaultAndCut) {
  struct Case {
    const char* what;
    std::string section;  // the [WinDir] section, or none
    // The expected value after the cut, whose scan starts at the second character: " X\Y Z" stops
    // at the blank after Y and keeps four characters. "nessuna qui" is compared whole before the
    // cut, so it misses the default.
    const char* winDir;
    // Needed beside the path, because StepTestPc already presets C:\WINDOWS.
    bool defaultLine;
  } cases[] = {
      {"a plain path", "[WinDir]\r\nC:\\WIN31\r\n", "C:\\WIN31", false},
      {"a path and a comment", "[WinDir]\r\nD:\\WINDOWS  the Windows directory\r\n", "D:\\WINDOWS", false},
      {"nessuna", "[WinDir]\r\nnessuna\r\n", "C:\\WINDOWS", true},
      {"nessuna with a comment is a path", "[WinDir]\r\nnessuna qui\r\n", "nessuna", false},
      {"the first character is always kept", "[WinDir]\r\n X\\Y Z\r\n", " X\\Y", false},
      {"an empty value", "[WinDir]\r\n\r\n", "", false},
      {"the header on the last line", "[WinDir]", "", false},
      {"no section", "", "C:\\WINDOWS", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so its console reset removes the lines an earlier case wrote.
    StepTestPc pc;
    pc.pc.write("C:\\VELTRANE\\UNINSTAL.INI", settingsHead + c.section);
    readWinDir();
    EXPECT_EQ(config.winDir, c.winDir);
    EXPECT_FALSE(common::stopRequested) << "a missing [WinDir] is no failure";
    EXPECT_EQ(StepTestPc::rowWith("Default directory: C:\\WINDOWS") != 0, c.defaultLine)
        << StepTestPc::screen();
    // A section holding "nessuna" takes the default without this report.
    EXPECT_EQ(StepTestPc::rowWith("Sezione [WinDir] non presente.") != 0, c.section.empty());
  }
}

}  // namespace
}  // namespace tracker
