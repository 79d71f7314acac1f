// The start-up checks of each program and the command lines of the tracker and
// the remover.
#include "common/startup_checks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "platform/test_pc.h"

namespace common {
namespace {

class StartupChecksTest : public ::testing::Test {
 protected:
  void use(Program program) {
    platform::resetConsoleForTests();
    platform::resetIoStatus();
    resetProgramState(program);
    programDir = "C:\\VELTRANE";
    pc.makeFolder("C:\\VELTRANE");
  }

  platform::TestPc pc;
};

/// The foreground colour of the first character shown in a screen row.
int rowColour(int row) {
  const std::string text = platform::screenRowText(row);
  const std::size_t first = text.find_first_not_of(' ');
  return platform::cellAttribute(static_cast<int>(first) + 1, row) & 0x0F;
}

/// What a check left: the flags, saveDir, the window, the text colour and every
/// row that is not blank ("row colour text", the text from column 1).
std::string outcome() {
  const platform::WindowCorners window = platform::windowCorners();
  std::string text = "stop=" + std::to_string(stopRequested) +
                     " given=" + std::to_string(saveDirGiven) + " saveDir=" + config.saveDir.str() +
                     " window=" + std::to_string(window.left) + "," + std::to_string(window.top) +
                     "," + std::to_string(window.right) + "," + std::to_string(window.bottom) +
                     " colour=" + std::to_string(platform::textAttribute() & 0x0F);
  for (int row = 1; row <= platform::screenRows(); ++row) {
    const std::string shown = platform::screenRowText(row);
    if (!shown.empty())
      text += "\n" + std::to_string(row) + " " + std::to_string(rowColour(row)) + " " + shown;
  }
  return text;
}

TEST_F(StartupChecksTest, ConfigPresentOrTheTwoLinesInRed) {
  struct Case {
    Program program;
    const char* english;
  };
  for (Case c : {Case{Program::tracker, "(Program needs UNINSTAL.INI file in its directory.)"},
                 Case{Program::remover, "(Program needs UNINSTAL.INI file in his directory.)"},
                 Case{Program::consolidator, "(Program needs UNINSTAL.INI file in his directory.)"}}) {
    SCOPED_TRACE(c.english);
    use(c.program);
    pc.write("C:\\VELTRANE\\OTHER.INI", "");
    EXPECT_FALSE(checkConfigPresent());
    EXPECT_EQ(outcome(), std::string("stop=1 given=0 saveDir= window=0,0,79,24 colour=4\n"
                                     "1 4 Il programma necessita del file UNINSTAL.INI nella sua directory\n"
                                     "2 4 ") + c.english);

    use(c.program);
    pc.write("C:\\VELTRANE\\uninstal.ini", "");  // any case, as DOS names go
    EXPECT_TRUE(checkConfigPresent());
    EXPECT_EQ(outcome(), "stop=0 given=0 saveDir= window=0,0,79,24 colour=7");
    std::remove(pc.hostPath("C:\\VELTRANE\\uninstal.ini").c_str());
  }
}

TEST_F(StartupChecksTest, ChangedProgramFileIsRefused) {
  // Test programs carry no length stamp, so to the check they are changed.
  ASSERT_FALSE(platform::ownFileIntact());
  use(Program::remover);
  EXPECT_FALSE(checkOwnFile());
  EXPECT_TRUE(stopRequested);
  EXPECT_EQ(platform::screenRowText(1),
            "ATTENZIONE: il programma \xC3\xA8 stato modificato, possibile virus!");  // è in UTF-8
  EXPECT_EQ(platform::screenRowText(2),
            "WARNING: the program has been changed, possible virus!");
  EXPECT_EQ(rowColour(1), 4);
}

/// In a child process (the command tail belongs to the started program): starts
/// the platform with the words, shows a line in a window as the drivers' main
/// window would, runs the check with one key to close a help window, and ends
/// with 0 when the outcome is the expected one, else with 1 and the outcome on
/// standard error.
void checkInChild(Program program, std::vector<std::string> words, const std::string& expected) {
  std::vector<char*> argv;
  std::string self = "common_tests";
  argv.push_back(self.data());
  for (std::string& word : words) argv.push_back(word.data());
  platform::startProgram(static_cast<int>(argv.size()), argv.data());
  platform::resetConsoleForTests();
  resetProgramState(program);
  programDir = "C:\\VELTRANE";
  platform::setWindow(2, 2, 79, 24);
  platform::writeLine("before");
  platform::feedKeysForTests("x");
  checkCommandLine();
  const std::string got = outcome();
  if (got != expected) std::fprintf(stderr, "%s\n", got.c_str());
  std::fflush(stderr);
  std::_Exit(got == expected ? 0 : 1);  // not exit(): the started platform would end the process its way
}

struct CommandLineCase {
  std::vector<std::string> words;
  std::string expected;
};

void checkCommandLines(Program program, const std::vector<CommandLineCase>& cases) {
  for (const CommandLineCase& c : cases) {
    std::string words;
    for (const std::string& word : c.words) words += word + " ";
    SCOPED_TRACE(words);
    EXPECT_EXIT(checkInChild(program, c.words, c.expected), ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(StartupChecksTest, TrackerCommandLine) {
  const std::string untouched = "stop=0 given=0 saveDir= window=1,1,78,23 colour=7\n2 7  before";
  // Help, then the whole screen as the window, cleared.
  const std::string help = "stop=0 given=0 saveDir= window=0,0,79,24 colour=15";
  const std::string error =
      "stop=0 given=0 saveDir= window=1,1,78,23 colour=15\n"
      "2 7  before\n"
      "3 4  Errore. Parametri accettati: /?,/h\n"
      "5 14  Error. Allowed parameters: /?,/h";
  checkCommandLines(Program::tracker, {
                                          {{}, untouched},
                                          {{"/?"}, help},
                                          {{"/h"}, help},
                                          {{"/H"}, help},
                                          {{"/h", "more"}, help},
                                          {{"/x"}, error},
                                          {{"/?x"}, error},
                                          {{"C:\\SALVA"}, error},
                                          {{"/X", "/h"}, error},
                                      });
}

TEST_F(StartupChecksTest, RemoverCommandLine) {
  const std::string untouched = "stop=0 given=0 saveDir= window=1,1,78,23 colour=7\n2 7  before";
  const std::string twoWords =
      "stop=1 given=0 saveDir= window=1,1,78,23 colour=7\n"
      "2 7  before\n"
      "3 7  ERRORE: parametri accettati: /?, /h, /H, (help), <Directory salvataggi>.\n"
      "5 7  ERROR: allowed parameters: /?, /H, /h (aiuto), <savings directory>.";
  const std::string badOption =
      "stop=1 given=0 saveDir= window=1,1,78,23 colour=7\n"
      "2 7  before\n"
      "3 7  ERRORE: parametri accettati: /?, /h, /H  (help), <Directory salvataggi>.\n"
      "5 7  ERROR: allowed parameters: /?, /H, /h (aiuto)<savings directory>.";
  // The help window closes onto the screen as it was, in the remover's colours.
  const std::string help = "stop=0 given=0 saveDir= window=1,1,78,23 colour=14\n2 7  before";
  checkCommandLines(Program::remover,
                    {
                        {{}, untouched},
                        {{"/?"}, help},
                        {{"/h"}, help},
                        {{"/H"}, help},
                        {{"C:\\SALVA", "D:\\"}, twoWords},
                        {{"/h", "/?"}, twoWords},
                        {{"/Q"}, badOption},
                        {{"/"}, badOption},
                        {{"/hh"}, badOption},
                        {{"C:\\NOWHERE"},
                         "stop=0 given=1 saveDir=C:\\NOWHERE window=1,1,78,23 colour=7\n2 7  before"},
                    });
}

TEST_F(StartupChecksTest, ConsolidatorCommandLineIsItsDriversOwn) {
  use(Program::consolidator);
  checkCommandLine();
  EXPECT_EQ(outcome(), "stop=0 given=0 saveDir= window=0,0,79,24 colour=7");
}

}  // namespace
}  // namespace common
