// The consolidator's command line and its syntax text. The texts are the
// program's own, its spellings included ("salvatggi" is in the banner, "form"
// and "sorce" here), and are shown in both languages at once.
#include "consolidator/command_line.h"

#include <string>

#include "common/startup_checks.h"
#include "consolidator/state.h"
#include "platform/console/console.h"
#include "platform/program.h"

namespace consolidator {

namespace {

constexpr const char* syntaxLines[] = {
    "TIDY! 1.8",
    "",
    "Sintassi: TIDY!  [source] dest",
    "",
    "Il programma trasferisce dalla directory \"source\" alla directory",
    "\"dest\" i salvataggi effettuati da VelTrane, ottimizzando l'assegnazione",
    "dei suffissi dei file.",
    "Se \"source\" non \x8a inserita, viene letto il nome della directory",  // è
    "dal file UNINSTAL.INI, presente nella directory del programma.",
    "Esempio: TIDY! BACKUP  copia i files dalla directory specificata nel",
    "file UNINSTAL.INI nella directory BACKUP",
    "",
    "Sintax: TIDY! [source] dest",
    "",
    "Program transfers VelTrane savings form \"sorce\" dir to \"dest\" dir,",
    "optimizing files extensions.",
    "If you do not insert source dir, it will be read from UNINSTAL.INI",
    "file in program directory. ",
    "Example: TIDY! BACKUP  copies files from directory specified in",
    "UNINSTAL.INI file to BACKUP directory.",
};

}  // namespace

void writeSyntaxText() {
  for (const char* line : syntaxLines) platform::writeLine(line);
}

void readCommandLine() {
  const int count = platform::argumentCount();
  if (count == 2) {
    sourceDir = platform::commandArgument(1);
    destDir = platform::commandArgument(2);
    return;
  }
  const std::string argument = count == 1 ? platform::commandArgument(1) : std::string();
  if (count != 1 || common::isHelpOption(argument)) {
    writeSyntaxText();
    // The help asked for is the run's whole work; a missing argument is not.
    if (count == 1) common::endStatus = common::endDone;
    common::stopRequested = true;
    return;
  }
  // An option of the Linux form is refused alike: no directory begins with "-".
  if (argument.starts_with("/") || argument.starts_with("-")) {
    platform::writeLine("ERRORE: parametri accettati: /?, /h, /H  (help).");
    platform::writeLine();
    platform::writeLine("ERROR: allowed parameters: /?, /H, /h (aiuto).");
    common::stopRequested = true;
    return;
  }
  destDir = argument;
}

}  // namespace consolidator
