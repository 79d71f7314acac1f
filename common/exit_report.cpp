// Every end of a program passes through here: the closing notice after a
// normal end, or the report of a run-time error with its text from the
// language's error file (line n is the text of error n). Each form waits for a
// key and ends the process with the program's end status (common/program_state.h).
#include "common/exit_report.h"

#include <cstdint>
#include <optional>
#include <string>

#include "common/colours.h"
#include "common/common_messages.h"
#include "common/entry_exists.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "conkit/framed_window.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/text_file.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "platform/console/screen_memory.h"

namespace common {

namespace {

Text255 errorFilePath() { return languageFilePath(".err"); }

/// Line n of the error file (empty when the file is shorter); nothing when
/// the file cannot be read. Read quietly: a failure here would end the
/// process from inside its own report, with neither the report nor the key
/// wait, so the report goes on with what it has.
std::optional<std::string> errorText(const Text255& path, uint16_t n) {
  platform::QuietIo quiet;
  platform::TextFile file;
  platform::openTextRead(file, path);
  for (uint16_t line = 1; line < n; ++line) platform::readLine(file);
  std::string text = platform::readLine(file);
  platform::closeText(file);
  if (platform::ioStatus() != 0) return std::nullopt;
  return text;
}

/// The label and the text of error n, in yellow; the colour stays. False,
/// with nothing written, when the error file cannot be read.
bool writeErrorText(const Text255& path, uint16_t n) {
  const std::optional<std::string> text = errorText(path, n);
  if (!text) return false;
  platform::setForeground(colourYellow);
  platform::writeText(catalogueText(msgErrorLabel));
  platform::writeText(" ");
  platform::writeLine(*text);
  return true;
}

void writeLocation() {
  const platform::CodePlace place = platform::errorPlace();
  platform::writeText(conkit::hexWord(place.segment));
  platform::writeText(":");
  platform::writeText(conkit::hexWord(place.offset));
}

/// Ends the process with endStatus, which the exit code `code` the program
/// ended with overrules: a run-time error is endError, Ctrl-Break endNotDone.
[[noreturn]] void endProcess(uint16_t code) {
  if (code != 0 && code != 255)
    endStatus = endError;
  else if (platform::endedByBreak())
    endStatus = endNotDone;
  platform::setExitCode(endStatus);
  platform::haltProgram(endStatus);
}

/// The remover's and the consolidator's handler; only the remover names the
/// error's text.
[[noreturn]] void closeAsRemover(bool withErrorText) {
  conkit::showCursor();
  platform::unhookExitHandler();
  const uint16_t code = platform::exitCode();
  if (code == 0 || code == 255) {
    platform::writeLine(catalogueText(msgNormalEnd));
    platform::readKeyByte();
    platform::clearWindow();
    endProcess(code);
  }
  // The screen's last row stays out of the report.
  platform::setWindow(1, 1, platform::screenColumns,
                      platform::peekBiosByte(platform::biosRowsMinusOne));
  platform::setForeground(colourLightGrey);
  platform::setBackground(colourBlack);
  platform::clearWindow();
  if (withErrorText) showErrorText(code);
  platform::writeText("err. n.");
  platform::writeNumber(code);
  platform::writeText(" - ");
  writeLocation();
  platform::writeLine();
  platform::writeLine(catalogueText(msgClosingAfterError));
  platform::readKeyByte();
  endProcess(code);
}

[[noreturn]] void closeAsTracker() {
  platform::unhookExitHandler();
  platform::setForeground(colourWhite);
  const uint16_t ended = platform::exitCode();
  uint16_t code = ended;
  if (code == 0 && stopRequested) {
    platform::writeLine(catalogueText(msgTrackerClosing));
    platform::readKeyByte();
  }
  // 255 is the tracker's own end marker after a second run, and Ctrl-Break.
  if (code == 255) {
    code = 0;
    platform::setExitCode(0);
    platform::writeLine(catalogueText(savingsClash ? msgClosingAfterError : msgTrackerClosing));
    platform::readKeyByte();
  }
  if (code != 0) reportError(code);
  endProcess(ended);
}

}  // namespace

void exitReport() {
  // A quiet failure still pending at the end must not stop the report itself.
  platform::ioStatus();
  platform::setIoChecking(true);
  switch (thisProgram) {
    case Program::tracker:
      closeAsTracker();
    case Program::remover:
      closeAsRemover(true);
    case Program::consolidator:
      closeAsRemover(false);
  }
  endProcess(platform::exitCode());
}

void installExitReport() { platform::installExitHandler(&exitReport); }

void showErrorText(uint16_t n) {
  const Text255 path = errorFilePath();
  if (!entryExists(path)) {
    platform::writeLine(catalogueText(msgErrorFileMissing));
    return;
  }
  if (writeErrorText(path, n)) platform::setForeground(colourLightGrey);
}

void reportError(uint16_t n) {
  const Text255 path = errorFilePath();
  const bool found = entryExists(path);
  bool shown = false;
  if (!found) {
    platform::writeText("Undefined error; couldn't find ");
    platform::writeText(config.language);
    platform::writeLine(".err file.");
  } else {
    shown = writeErrorText(path, n);
  }
  platform::writeText("Code: ");
  platform::writeNumber(n);
  platform::writeText("; Address: ");
  writeLocation();
  platform::writeLine();
  if (shown) platform::setForeground(colourLightGrey);
}

}  // namespace common
