// The checks each program makes before it touches its data: its own program
// file, the presence of UNINSTAL.INI, and the command lines of the tracker and
// the remover. Their reports come in both languages, since none is known yet.
#include "common/startup_checks.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/colours.h"
#include "common/common_messages.h"
#include "common/config_file.h"
#include "common/entry_exists.h"
#include "common/help_viewer.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/program.h"

namespace common {

bool saveDirGiven = false;

namespace {

}  // namespace

bool isHelpOption(std::string_view argument) {
  // No DOS name begins with "-", so no command line meant anything else by
  // the Linux forms.
  return argument == "/?" || argument == "/h" || argument == "/H" || argument == "--help" || argument == "-h";
}

void answerVersionRequest(int argc, char** argv, std::string_view name) {
  if (argc != 2 || std::string_view(argv[1]) != "--version") return;
  std::printf("%.*s %s\n", static_cast<int>(name.size()), name.data(), suiteVersion);
  std::fflush(stdout);
  std::_Exit(0);
}

namespace {

void checkTrackerCommandLine() {
  if (platform::argumentCount() == 0) return;
  if (isHelpOption(platform::commandArgument(1))) {
    // The help asked for is the run's whole work.
    endStatus = endDone;
    helpPopup(helpTrackerCommandLine);
    platform::setWindow(1, 1, 80, platform::screenRows());
    platform::clearWindow();
    return;
  }
  platform::setForeground(colourRed);
  platform::writeLine("Errore. Parametri accettati: /?,/h");
  platform::writeLine();
  platform::setForeground(colourYellow);
  platform::writeLine("Error. Allowed parameters: /?,/h");
  platform::setForeground(colourWhite);
}

void checkRemoverCommandLine() {
  saveDirGiven = false;
  const int count = platform::argumentCount();
  if (count > 1) {
    platform::writeLine("ERRORE: parametri accettati: /?, /h, /H, (help), <Directory salvataggi>.");
    platform::writeLine();
    platform::writeLine("ERROR: allowed parameters: /?, /H, /h (aiuto), <savings directory>.");
    stopRequested = true;
    return;
  }
  if (count == 0) return;
  const std::string argument = platform::commandArgument(1);
  if (isHelpOption(argument)) {
    helpPopup(helpRemoverCommandLine);
    return;
  }
  // The second pair differs from the first in its punctuation; both stand as
  // the remover has always shown them. An option of the Linux form is refused
  // alike: no savings directory begins with "-".
  if (argument.front() == '/' || argument.front() == '-') {
    platform::writeLine("ERRORE: parametri accettati: /?, /h, /H  (help), <Directory salvataggi>.");
    platform::writeLine();
    platform::writeLine("ERROR: allowed parameters: /?, /H, /h (aiuto)<savings directory>.");
    stopRequested = true;
    return;
  }
  config.saveDir = argument;
  saveDirGiven = true;
}

}  // namespace

bool checkOwnFile() {
  if (platform::ownFileIntact()) return true;
  platform::setForeground(colourRed);
  platform::writeLine("ATTENZIONE: il programma \x8A stato modificato, possibile virus!");  // è
  platform::writeLine("WARNING: the program has been changed, possible virus!");
  stopRequested = true;
  return false;
}

bool checkConfigPresent() {
  if (entryExists(configFilePath())) return true;
  platform::setForeground(colourRed);
  platform::writeLine("Il programma necessita del file UNINSTAL.INI nella sua directory");
  if (thisProgram == Program::tracker)
    platform::writeLine("(Program needs UNINSTAL.INI file in its directory.)");
  else
    platform::writeLine("(Program needs UNINSTAL.INI file in his directory.)");
  stopRequested = true;
  return false;
}

void checkCommandLine() {
  switch (thisProgram) {
    case Program::tracker: checkTrackerCommandLine(); break;
    case Program::remover: checkRemoverCommandLine(); break;
    // The consolidator's command line carries its directories; its driver reads it.
    case Program::consolidator: break;
  }
}

}  // namespace common
