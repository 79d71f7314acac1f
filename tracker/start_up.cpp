// The tracker's start-up: everything that comes before the phase loop's first
// pass. A failure of any check ends the run at once through the exit report,
// which shows the failure notice.
#include "tracker/start_up.h"

#include <cstdint>

#include "common/colours.h"
#include "common/config_entries.h"
#include "common/config_file.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "common/startup_checks.h"
#include "conkit/framed_window.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/console/screen_memory.h"
#include "platform/program.h"
#include "platform/wine_server.h"
#include "tracker/run_end.h"
#include "tracker/savings_store.h"
#include "tracker/state.h"

namespace tracker {

using common::config;

void startUp() {
  common::installExitReport();
  common::savingsClash = false;
  changesFound = false;
  platform::clearWindow();

  const int16_t bottom = platform::peekBiosByte(platform::biosRowsMinusOne);
  conkit::FramedWindow(2, 2, 79, bottom, 1, common::colourWhite, common::colourGreen,
                       common::colourWhite, common::colourGreen, "");
  platform::setForeground(common::colourWhite);

  common::findProgramDir();
  common::checkOwnFile();
  endRunIfStopped();
  if (!common::checkConfigPresent()) endRun();
  common::loadMessageCatalogue();
  endRunIfStopped();

  platform::setBackground(common::colourGreen);
  platform::setForeground(common::colourWhite);
  platform::clearWindow();
  platform::setForeground(common::colourBlack);
  conkit::writeCentred("VELTRANE: per ALLEGGERIRE Windows");
  conkit::writeCentred("Disinstallatore by Ondrelli.");
  conkit::writeCentred("VERSIONE 1.8");
  fillSpinnerChars();
  platform::setForeground(common::colourWhite);
  platform::writeLine();

  readWinDir();
  common::readSection(common::sectionSaveDir);
  endRunIfStopped();
  common::readSection(common::sectionFileNames);
  endRunIfStopped();
  checkConfiguredPaths();
  endRunIfStopped();
  checkSavingsNamesApart();
  endRunIfStopped();

  // Any argument, help or not, means the tracker does no work.
  common::checkCommandLine();
  if (platform::argumentCount() > 0) endRun();
  refuseWhileWineServerRuns();
  endRunIfStopped();
}

void refuseWhileWineServerRuns() {
  Text255 registryFile;
  for (int i = 0; i < config.iniCount && registryFile.empty(); ++i) {
    const Text255 path = common::configFilePath(config.winDir, config.iniNames[i]);
    if (common::configKindOf(path) == common::ConfigKind::registryFile) registryFile = path;
  }
  if (registryFile.empty() || !platform::wineServerRuns()) return;

  const bool italian = common::isItalian(config.language);
  platform::setForeground(common::colourRed);
  if (italian) {
    platform::writeLine("Un server di Wine \x8a attivo per questo prefisso: il registro nel file");  // è
    platform::writeLine(registryFile);
    platform::writeLine("pu\x95 essere vecchio, e Wine riscriverebbe il file. Chiudere i programmi");  // può
    platform::writeLine("di Wine (o: wineserver -k) e riavviare.");
  } else {
    platform::writeLine("A Wine server is running for this prefix: the registry in the file");
    platform::writeLine(registryFile);
    platform::writeLine("may be old, and Wine would write over the file. End the Wine programs");
    platform::writeLine("(or: wineserver -k) and start again.");
  }
  platform::setForeground(common::colourWhite);
  common::stopRequested = true;
}

void readWinDir() {
  Text255& winDir = config.winDir;
  winDir = "nessuna";
  common::readSection(common::sectionWinDir);
  // A missing [WinDir] has been reported, but the default below serves.
  common::stopRequested = false;
  if (winDir == "nessuna") {
    winDir = "C:\\WINDOWS";
    platform::writeLine("Default directory: " + winDir);
  }
  // Only the path counts: the value may go on with a blank and a comment.
  // An empty value stays empty.
  std::size_t length = 1;
  while (length < winDir.length() && winDir.atPosition(length + 1) != ' ') ++length;
  winDir = conkit::leftPart(winDir, static_cast<int16_t>(length));
}

}  // namespace tracker
