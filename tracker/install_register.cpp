// The installation register NOMEINST.DAT: the numbers of the next installation
// come from its last line; without a register a first run offers a dialogue.
#include "tracker/install_register.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/colours.h"
#include "common/common_messages.h"
#include "common/entry_exists.h"
#include "common/file_replace.h"
#include "common/help_viewer.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "conkit/key_code.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/text_file.h"
#include "tracker/messages.h"
#include "tracker/run_phases.h"
#include "tracker/savings_store.h"
#include "tracker/state.h"

namespace tracker {

namespace {

using common::config;

/// Ends a text file for every reader of the platform.
constexpr char ctrlZ = 26;

/// The register in the savings directory; DOS finds it whatever the case of its name.
Text255 installRegisterPath() { return common::storeFilePath(config.saveDir, common::registerFileName); }

/// An orderly stop with a compiled-in report: the lines in red, then an
/// optional detail (the offending line) in yellow.
void stopWithReport(std::string_view italian1, std::string_view italian2,
                    std::string_view english1, std::string_view english2,
                    const Text255& detail = {}, bool showDetail = false) {
  bool italian = common::isItalian(config.language);
  platform::setForeground(common::colourRed);
  platform::writeLine(italian ? italian1 : english1);
  std::string_view second = italian ? italian2 : english2;
  if (!second.empty()) platform::writeLine(second);
  if (showDetail) {
    platform::setForeground(common::colourYellow);
    platform::writeLine(detail);
  }
  platform::setForeground(common::colourWhite);
  common::stopRequested = true;
}

/// The no-register dialogue of a first run: accept number 1 here, choose
/// another savings directory, or stop (Esc, or the third letter).
void noRegisterDialogue() {
  platform::writeLine(common::catalogueText(msgNoRegister1));
  platform::setForeground(common::colourWhite);
  platform::writeLine("(" + config.saveDir + ")");
  platform::writeLine(common::catalogueText(msgNoRegister2));
  platform::writeLine(common::catalogueText(msgNoRegister3));

  char accept = common::answerLetter(lettersNoRegister, 1);
  char otherDir = common::answerLetter(lettersNoRegister, 2);
  char stop = common::answerLetter(lettersNoRegister, 3);
  char key = 0;  // no key read yet
  do {
    uint8_t byte = platform::readKeyByte();
    if (byte == 0) {
      // The second byte of an extended key counts as the key itself: the
      // Delete key's 83 answers like an "S".
      byte = platform::readKeyByte();
      if (byte == conkit::scanF1) {
        common::helpPopup(helpNoRegister);
        continue;
      }
    } else if (byte == conkit::charEsc) {
      common::stopByUser();
      return;
    }
    // Only the key is folded to upper case (a-z alone): the catalogue writes
    // its letters in upper case.
    key = conkit::upperAscii(static_cast<char>(byte));
    if (key == stop) {
      common::stopByUser();
      return;
    }
    if (key == otherDir) {
      config.saveDir = askSaveDir();
      ensureSaveDir();
      saveDirChanged = true;
    }
  } while (key != accept && key != otherDir && key != stop);
}

/// The number at the start of a register line: the characters up to the first
/// blank after the first position (a blank there is passed over). Returns
/// false when the line holds no such number and blank.
bool firstNumberOf(const Text255& line, long& number) {
  std::string_view text = line.view();
  std::size_t end = 1;
  while (end < text.size() && text[end] != ' ') ++end;
  if (end >= text.size()) return false;  // no blank after the number
  std::string_view digits = text.substr(0, end);
  if (digits.front() == ' ') digits.remove_prefix(1);
  if (digits.empty()) return false;
  number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    // Anything this long is beyond the last savings number anyway.
    if (number < 100000) number = number * 10 + (c - '0');
  }
  return true;
}

/// Where the new line goes in the register's text (up to any Ctrl-Z): at its
/// end, unless the last line's number is higher than the new line's; then at
/// the start of the first line whose number is. Lines end as the register's
/// reader ends them (CR LF, a lone CR or a lone LF), so that the last line
/// here is the one the next run numbers from.
std::size_t placeOfNewLine(std::string_view text, const Text255& newLine) {
  struct Line {
    std::size_t start;
    Text255 text;
  };
  std::vector<Line> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back({start, Text255(text.substr(start, end - start))});
    start = end;
    if (start < text.size()) start += text.substr(start, 2) == "\r\n" ? 2 : 1;
  }
  long newNumber = 0, lastNumber = 0;
  if (lines.empty() || !firstNumberOf(newLine, newNumber) || !firstNumberOf(lines.back().text, lastNumber) ||
      lastNumber <= newNumber)
    return text.size();
  for (const Line& line : lines) {
    long number = 0;
    if (firstNumberOf(line.text, number) && number > newNumber) return line.start;
  }
  return text.size();
}

/// Reads the register to its end; returns the number of lines and the last one.
long readLastLine(const Text255& registerPath, Text255& lastLine) {
  platform::TextFile file;
  platform::openTextRead(file, registerPath);
  long linesRead = 0;
  while (!platform::atEnd(file)) {
    lastLine = platform::readLine(file, Text255::capacity);
    ++linesRead;
  }
  platform::closeText(file);
  return linesRead;
}

}  // namespace

int nextFirstNumber() {
  const Text255 registerPath = installRegisterPath();
  if (!common::entryExists(registerPath)) return 1;
  Text255 lastLine;
  long last = 0;
  if (readLastLine(registerPath, lastLine) == 0 || !firstNumberOf(lastLine, last)) return 0;
  // After a hand-edited number, the next of the tracker's own above it, so
  // that the new installation is one that the remover can choose.
  const long first = common::firstNumberAfter(last);
  return first > common::lastFirstNumber ? 0 : static_cast<int>(first);
}

void readInstallRegister() {
  saveDirChanged = false;
  if (!common::entryExists(config.saveDir, platform::attrDirectory)) ensureSaveDir();

  // The pending installation's files are under the number its first run
  // took; a register changed since (its last line removed, lines added)
  // would give another, whose files are not there or are another's.
  if (secondRun() && pendingFirstNumber != 0) {
    currentNumber = static_cast<int16_t>(pendingFirstNumber + 1);
    numberText = conkit::decimalText(currentNumber);
    return;
  }

  const Text255 registerPath = installRegisterPath();
  if (!common::entryExists(registerPath)) {
    if (secondRun()) {
      currentNumber = 2;
      numberText = "2";
      return;
    }
    currentNumber = 1;
    if (offerNoRegisterDialogue) noRegisterDialogue();
    if (!common::stopRequested) numberText = "1";
    return;
  }

  Text255 lastLine;
  const long linesRead = readLastLine(registerPath, lastLine);

  // A register the tracker did not write in its own form gives no number to
  // follow; guessing one could overwrite another installation's files, so the
  // run stops before anything is written (TEMP.DAT included).
  if (linesRead == 0) {
    stopWithReport("Il registro delle installazioni NOMEINST.DAT \x8a vuoto.",  // è
                   "Non si pu\x95 scegliere il numero della nuova installazione.",  // può
                   "The installation register NOMEINST.DAT is empty.",
                   "The number of the new installation cannot be chosen.");
    return;
  }
  long last = 0;
  if (!firstNumberOf(lastLine, last)) {
    stopWithReport("L'ultima riga del registro NOMEINST.DAT non comincia con un numero",
                   "seguito da uno spazio:",
                   "The last line of the register NOMEINST.DAT does not start with a",
                   "number followed by a blank:",
                   lastLine, true);
    return;
  }

  // Each installation owns b, b + 1 and b + 2; the suffix holds three digits,
  // so a store ends at 999 (333 installations) rather than writing a fourth.
  static_assert(common::maxInstallations == 333, "the report names the number");
  long first = common::firstNumberAfter(last);
  if (first > common::lastFirstNumber) {
    stopWithReport("Il registro \x8a pieno: un archivio contiene al massimo 333 installazioni.",  // è
                   "Con TIDY! lo si pu\x95 rinumerare in un'altra directory.",  // può
                   "The register is full: a savings store holds at most 333 installations.",
                   "TIDY! can renumber it into another directory.");
    return;
  }
  currentNumber = static_cast<int16_t>(secondRun() ? first + 1 : first);
  numberText = conkit::decimalText(currentNumber);
}

NumberHolder holderOfNumber(int first, Text255& holderLine) {
  const Text255 registerPath = installRegisterPath();
  if (!common::entryExists(registerPath)) return NumberHolder::nobody;
  // The pending installation's line as a reading of the register gives it
  // back, cut at 255 characters.
  const Text255 pendingLine = conkit::decimalText(first) + " " + pendingName;
  NumberHolder holder = NumberHolder::nobody;
  platform::TextFile file;
  platform::openTextRead(file, registerPath);
  while (!platform::atEnd(file)) {
    const Text255 line = platform::readLine(file, Text255::capacity);
    long number = 0;
    if (!firstNumberOf(line, number) || number != first) continue;
    holder = line == pendingLine ? NumberHolder::pendingInstallation : NumberHolder::anotherInstallation;
    holderLine = line;
    break;
  }
  platform::closeText(file);
  return holder;
}

void appendInstallRegister() {
  const Text255 registerPath = installRegisterPath();
  std::string content;
  if (common::entryExists(registerPath)) content = common::readFileBytes(registerPath);

  // Readers stop at the first Ctrl-Z: the new line goes before it, and what
  // follows the Ctrl-Z is kept behind it.
  const std::size_t end = std::min(content.find(ctrlZ), content.size());
  const std::string_view text = std::string_view(content).substr(0, end);
  const Text255 newLine = numberText + " " + pendingName;
  const std::size_t at = placeOfNewLine(text, newLine);

  std::string bytes(text.substr(0, at));
  // A last line without its line end (a register edited by hand) gets one,
  // so that the new line stands alone.
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += "\r\n";
  bytes += newLine.view();
  bytes += "\r\n";
  bytes += text.substr(at);
  bytes += std::string_view(content).substr(end);

  // The register is replaced whole: whatever happens while it is written, it
  // is the old register or the old one with the whole new line.
  common::replaceFileWith(registerPath, common::storeFilePath(config.saveDir, common::registerStagingName), bytes);
}

}  // namespace tracker
