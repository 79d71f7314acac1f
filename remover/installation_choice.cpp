// The choice of a recorded installation. The register holds one installation
// a line: its first savings number, a blank, its name (which may hold blanks
// itself). The choice keeps the chosen line whole, so that a name longer than
// the screen shows, or two installations under one name, still lead to the
// very line the user highlighted.
#include "remover/installation_choice.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/colours.h"
#include "common/config_file.h"
#include "common/entry_exists.h"
#include "common/help_viewer.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/text_file.h"
#include "remover/key_answers.h"
#include "remover/messages.h"
#include "remover/run_remover.h"
#include "remover/state.h"

namespace remover {

namespace {

using common::config;

/// The column of the marks beside the names (shown 40 columns wide).
constexpr int markColumn = 42;

/// Names a page key moves the selection by: the lines the screen shows.
int16_t namesPage() { return static_cast<int16_t>(listRows - 6); }

/// Scrolls the list so that the selection is shown.
void showSelection() {
  if (selectedEntry < topLine + 1) topLine = static_cast<int16_t>(selectedEntry - 1);
  if (selectedEntry > topLine + namesPage()) topLine = static_cast<int16_t>(selectedEntry - namesPage());
  if (topLine < 0) topLine = 0;
}

/// A page key: PgDn and PgUp move the selection and the page by a page (the
/// last page a full one), Home and End go to the first and the last name.
void movePage(uint8_t scanCode) {
  const int32_t page = namesPage(), lastName = registerCount - 1;
  int32_t selected = selectedEntry, top = topLine;
  if (scanCode == conkit::scanHome) selected = 1;
  if (scanCode == conkit::scanEnd) selected = lastName;
  if (scanCode == conkit::scanPageUp) selected -= page, top -= page;
  if (scanCode == conkit::scanPageDown) selected += page, top += page;
  selectedEntry = static_cast<int16_t>(std::clamp<int32_t>(selected, 1, lastName < 1 ? 1 : lastName));
  topLine = static_cast<int16_t>(std::clamp<int32_t>(top, 0, lastName - page < 0 ? 0 : lastName - page));
  showSelection();
}

/// The line under the choice list that says why Enter chose nothing; empty
/// when there is nothing to say.
Text255 refusal;

/// How many lines up to `index` have the text of line `index` (1 for the first).
int16_t occurrenceOf(int16_t index) {
  int16_t count = 0;
  for (int16_t i = 1; i <= index; ++i)
    if (registerLines[i] == registerLines[index]) ++count;
  return count;
}

Text255 refusalText(LineFault fault) {
  const bool italian = common::isItalian(config.language);
  if (fault == LineFault::noNumber)
    return italian ? "Riga senza numero, spazio e nome d'installazione: non si pu\x95 scegliere."  // può
                   : "No installation number, blank and name on this line: it cannot be chosen.";
  static_assert(common::lastFirstNumber == 997, "the refusal names the number");
  if (fault == LineFault::numberTooLarge)
    return italian ? "Numero oltre 997 (suffissi di quattro cifre): non si pu\x95 rimuovere."  // può
                   : "Number above 997 (four-digit suffixes): this one cannot be removed.";
  return italian ? "VELTRANE non d\x85 questo numero (solo 1, 4, 7, ...): non si pu\x95 scegliere."  // dà, può
                 : "VELTRANE never gives this number (only 1, 4, 7, ...): it cannot be chosen.";
}

void drawChoiceScreen(int16_t& shown) {
  platform::setBackground(common::colourBlue);
  platform::clearWindow();
  showRemoverBanner();
  platform::setForeground(common::colourYellow);
  platform::writeText(common::catalogueText(msgChoiceHeading));
  platform::writeText("    (");
  platform::writeText(config.saveDir);
  platform::writeLine(")");
  platform::writeLine();
  platform::setForeground(common::colourLightGrey);

  shown = 0;
  const int firstRow = platform::cursorRow();
  int16_t last = 0;
  for (int16_t i = 1; i <= registerCount; ++i) {
    platform::setBackground(i == selectedEntry ? common::colourGreen : common::colourBlue);
    if (i > topLine) {
      platform::writeLine(Text40(registerLines[i]));
      ++shown;
      last = i;
    }
    if (shown > listRows - 7) break;
  }
  platform::setBackground(common::colourBlue);
  // Marks past the names' 40 columns where more names lie above or below
  // (the empty entry at the end is no name).
  const int afterNames = platform::cursorRow();
  if (topLine > 0) {
    platform::moveCursor(markColumn, firstRow);
    platform::writeChar('\x18');  // ↑
  }
  if (last < registerCount - 1) {
    platform::moveCursor(markColumn, afterNames - 1);
    platform::writeChar('\x19');  // ↓
  }
  platform::moveCursor(1, afterNames);
  if (!refusal.empty()) {
    // No line end: on the window's last row it would scroll the banner away.
    platform::setForeground(common::colourLightRed);
    platform::writeText(refusal);
    platform::setForeground(common::colourLightGrey);
    refusal = "";
  }
}

/// No installation is recorded: nothing is left to do, which is the work done
/// when this run has emptied the register itself.
void stopWithNothingRecorded() {
  common::stopRequested = true;
  common::endStatus = registerChanged ? common::endDone : common::endNotDone;
}

}  // namespace

Text255 registerPath() { return common::storeFilePath(config.saveDir, common::registerFileName); }

void loadRegisterNames() {
  const Text255 path = registerPath();
  if (!common::entryExists(path)) {
    platform::writeLine(common::catalogueText(msgNoRegister));
    stopWithNothingRecorded();
    return;
  }
  platform::TextFile file;
  platform::openTextRead(file, path);
  registerLines.assign(1, Text255());
  registerCount = 1;
  bool found = false;
  // At least one line, also from an empty file; every line is kept, however
  // many the register holds, so that each can be chosen.
  do {
    registerLines.emplace_back(platform::readLine(file, Text255::capacity));
    if (!registerLines.back().empty()) found = true;
    ++registerCount;
  } while (!platform::atEnd(file) && registerCount < INT16_MAX - 1);
  registerLines.emplace_back();  // the empty entry at registerCount
  platform::setForeground(common::colourLightGrey);
  if (!found) {
    platform::writeLine(common::catalogueText(msgNoRegister));
    stopWithNothingRecorded();
  }
  platform::writeLine();
  platform::closeText(file);
}

void chooseInstallation() {
  topLine = 0;
  refusal = "";
  int16_t shown = 0;
  AnswerKey key;
  for (;;) {
    drawChoiceScreen(shown);
    key = readAnswerKey();
    if (!key.extended && key.code == conkit::charEsc) break;
    if (!key.extended && key.code == conkit::charEnter) {
      // The register may have become shorter since the last pass: no line is
      // highlighted then, and there is nothing to choose.
      if (selectedEntry < 1 || selectedEntry > registerCount - 1) continue;
      LineFault fault = faultOf(registerLines[selectedEntry]);
      if (fault == LineFault::usable) break;
      refusal = refusalText(fault);
      continue;
    }
    if (!key.extended) continue;
    if (key.code == conkit::scanUp) {
      if (--selectedEntry < 1) selectedEntry = 1;
      if (selectedEntry < topLine + 1) --topLine;
    } else if (key.code == conkit::scanDown) {
      if (++selectedEntry > registerCount - 1) selectedEntry = static_cast<int16_t>(registerCount - 1);
      if (selectedEntry > topLine + shown) ++topLine;
    } else if (key.code == conkit::scanF1) {
      common::helpPopup(helpNameChoice);
    } else if (key.code == conkit::scanPageUp || key.code == conkit::scanPageDown ||
               key.code == conkit::scanHome || key.code == conkit::scanEnd) {
      movePage(key.code);
    }
    shown = 0;
  }
  if (key.code == conkit::charEsc && !key.extended) common::stopByUser();

  const bool onALine = selectedEntry >= 1 && selectedEntry <= registerCount;
  chosenLine = onALine ? registerLines[selectedEntry] : Text255();
  chosenOccurrence = onALine ? occurrenceOf(selectedEntry) : 0;
  std::size_t position = 0;
  firstWord(chosenLine, position);
  chosenName = restFrom(chosenLine, position);
}

void resolveInstallation() {
  common::stopRequested = false;
  platform::TextFile file;
  platform::openTextRead(file, registerPath());
  int16_t seen = 0;
  bool found = false;
  while (!found && chosenOccurrence > 0 && !platform::atEnd(file)) {
    Text255 line(platform::readLine(file, Text255::capacity));
    if (line == chosenLine && ++seen == chosenOccurrence) found = true;
  }
  platform::closeText(file);
  if (!found || faultOf(chosenLine) != LineFault::usable) {
    platform::writeLine(common::catalogueText(msgNotFoundAgain));
    common::stopRequested = true;
    return;
  }

  std::size_t position = 0;
  const Text255 number = firstWord(chosenLine, position);
  chosenName = restFrom(chosenLine, position);
  installNumber = static_cast<int16_t>(std::stoi(number.str()));
  common::readSection(common::sectionFileNames);
}

Text255 addedListsSuffix() { return common::savingsSuffix(common::lastNumberOf(installNumber)); }

Text255 firstWord(const Text255& line, std::size_t& position) {
  std::string_view text = line.view();
  std::size_t space = text.find(' ');
  if (space == std::string_view::npos) {
    position = text.size() + 1;
    return line;
  }
  position = space + 2;
  return Text255(text.substr(0, space));
}

Text255 restFrom(const Text255& line, std::size_t position) {
  if (position < 1 || position > line.length()) return Text255();
  return Text255(line.view().substr(position - 1));
}

LineFault faultOf(const Text255& line) {
  std::size_t position = 0;
  const Text255 number = firstWord(line, position);
  // A line without a blank (firstWord took all of it), or one that starts with it.
  if (line.view().find(' ') == std::string_view::npos || number.empty()) return LineFault::noNumber;
  long value = 0;
  for (char c : number.view()) {
    if (c < '0' || c > '9') return LineFault::noNumber;
    if (value <= common::lastFirstNumber) value = value * 10 + (c - '0');
  }
  if (value > common::lastFirstNumber) return LineFault::numberTooLarge;
  return common::isFirstNumber(value) ? LineFault::usable : LineFault::numberNotGiven;
}

}  // namespace remover
