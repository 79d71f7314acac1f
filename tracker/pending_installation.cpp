// TEMP.DAT, the tracker's own file between its two runs: the name typed in the
// first run and the first savings number that run wrote its files under. A
// reader of its first line alone finds the name, as in a TEMP.DAT of a name
// alone, which keeps the register's rule for the number.
#include "tracker/pending_installation.h"

#include "common/exit_report.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "conkit/text255.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/text_file.h"
#include "platform/io_status.h"
#include "tracker/state.h"

namespace tracker {

Text255 pendingFilePath() { return common::storeFilePath(common::config.saveDir, common::pendingFileName); }

void writePendingInstallation(int firstNumber) {
  platform::TextFile file;
  platform::createText(file, pendingFilePath());
  platform::writeFileLine(file, pendingName);
  platform::writeFileLine(file, conkit::decimalText(firstNumber));
  platform::closeText(file);
}

void readPendingInstallation() {
  platform::TextFile file;
  platform::openTextRead(file, pendingFilePath());
  pendingName = platform::readLine(file);
  pendingFirstNumber = platform::atEnd(file) ? 0 : keptFirstNumber(platform::readLine(file));
  platform::closeText(file);
}

int16_t keptFirstNumber(const Text255& line) {
  if (line.empty() || line.length() > 3) return 0;
  int number = 0;
  for (char c : line.view()) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  if (!common::isFirstNumber(number)) return 0;
  return static_cast<int16_t>(number);
}

void deletePendingInstallation() {
  uint16_t code;
  {
    platform::QuietIo quiet;
    platform::deleteFile(pendingFilePath());
    code = platform::ioStatus();
  }
  if (code != 0) common::reportError(code);
}

}  // namespace tracker
