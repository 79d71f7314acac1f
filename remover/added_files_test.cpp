/*
 * Checks the pure text helpers behind the added-files list, from literal paths to exact strings or
 * verdicts, so no disk, console or configuration is needed.
 */
#include "remover/added_files.h"

#include <gtest/gtest.h>

namespace remover {
namespace {

// The head gets width minus drive, name and the four characters of "...\": for EDITOR.DLL 30 - 2 -
// 10 - 4 = 14, giving "\WINDOWS\SYSTE". Without a drive those two characters go to the head.
TEST(AddedFiles, FitPathKeepsTheDriveAndTheName) {
  struct Case {
    const char* path;
    int16_t width;
    const char* fitted;
  } cases[] = {
      {"C:\\WINDOWS\\SYSTEM\\APPDATA\\TOOLS\\EDITOR.DLL", 30, "C:\\WINDOWS\\SYSTE...\\EDITOR.DLL"},
      {"C:\\WINDOWS\\SYSTEM\\APPDATA\\TOOLS\\A.TXT", 30, "C:\\WINDOWS\\SYSTEM\\APP...\\A.TXT"},
      {"\\WINDOWS\\SYSTEM\\APPDATA\\TOOLS\\EDITOR.DLL", 30, "\\WINDOWS\\SYSTEM\\...\\EDITOR.DLL"},
      // A name too long for the width: one character of the head, the name whole.
      {"C:\\W\\AVERYLONGFILENAMEOFMANYLETTERS.TXT", 30, "C:\\...\\AVERYLONGFILENAMEOFMANYLETTERS.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(fitPath(c.path, c.width), c.fitted) << c.path;
}

// The information follows column 30 directly, so " (del)" brings its own space. The cut at the
// space comes before the padding: "C:\WINDOWS\MY" is 13 long and gets 17 spaces.
TEST(AddedFiles, EntryLinesHaveAPathColumnOfThirty) {
  struct Case {
    const char* path;
    const char* info;
    std::string line;
  } cases[] = {
      {"C:\\WINDOWS\\SETUP.LOG", " (del)", "C:\\WINDOWS\\SETUP.LOG" + std::string(10, ' ') + " (del)"},
      {"C:\\A", "(dir)", "C:\\A" + std::string(26, ' ') + "(dir)"},
      {"C:\\WINDOWS\\MY FILE.TXT", " (del)", "C:\\WINDOWS\\MY" + std::string(17, ' ') + " (del)"},
      {"C:\\WINDOWS\\SYSTEM\\APPDATA\\TOOLS\\EDITOR.DLL", "x", "C:\\WINDOWS\\SYSTE...\\EDITOR.DLLx"},
  };
  for (const Case& c : cases) EXPECT_EQ(entryLine(c.path, c.info), c.line) << c.path;
}

// A leading space leaves nothing, so entryLine would show a blank column.
TEST(AddedFiles, CutAtSpace) {
  EXPECT_EQ(cutAtSpace("C:\\A B\\C"), "C:\\A");
  EXPECT_EQ(cutAtSpace("NOSPACE"), "NOSPACE");
  EXPECT_EQ(cutAtSpace(" LEADING"), "");
  EXPECT_EQ(cutAtSpace(""), "");
}

// Only a whole ".." component counts, hence "A..B.TXT" passes, while "SUB/../X" is refused
// although it resolves inside. The empty entry must pass: an empty list file yields one.
TEST(AddedFiles, EntriesThatLeaveTheirDirectory) {
  struct Case {
    const char* entry;
    bool leaves;
  } cases[] = {
      {"SETUP.LOG", false},      {"SUB\\FILE.TXT", false}, {"", false},
      {"..\\AUTOEXEC.BAT", true}, {"SUB\\..\\..\\X", true},  {"SUB/../X", true},
      {"..", true},              {"C:\\CONFIG.SYS", true}, {"C:X", true},
      {"\\COMMAND.COM", true},   {"/ETC", true},           {"*.*", true},
      {"A?.TXT", true},          {"A..B.TXT", false},      {".\\SETUP.LOG", false},
  };
  for (const Case& c : cases) EXPECT_EQ(leavesItsDirectory(c.entry), c.leaves) << c.entry;
}

}  // namespace
}  // namespace remover
