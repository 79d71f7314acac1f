// Moving an installation to drive A:, and forgetting one. The moves are made
// by the list scan in remove mode, entry by entry as the list is built, and
// gathered in batches: a file's source goes only once its copy on A: is
// whole, named and on the diskette, and every batch is settled before the
// user is asked anything, before the folders of a tree are erased and before
// the lists are erased. A stop therefore leaves a clear state: what was
// handled is on A:, the rest is in place, and the register still holds the
// installation.
#include "remover/removal.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/colours.h"
#include "common/copy_scratch.h"
#include "common/entry_exists.h"
#include "common/exit_report.h"
#include "common/file_copy.h"
#include "common/message_catalogue.h"
#include "common/move_batch.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "conkit/line_list.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/cp437.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos_errors.h"
#include "platform/io_status.h"
#include "remover/added_files.h"
#include "remover/browser.h"
#include "remover/installation_choice.h"
#include "remover/key_answers.h"
#include "remover/messages.h"
#include "remover/register_rewrite.h"
#include "remover/run_remover.h"
#include "remover/state.h"

namespace remover {

namespace {

using common::config;

/// The right edge of the column left of the list window (its frame stands
/// at column 27), where a removal's summary goes.
constexpr int summaryRight = 25;

/// Where the removal puts what it moves.
const Text255 diskette = "a:\\";

/// The folders of A: that this removal has cleared of scratch copies, in
/// upper case with their backslash at the end.
std::unordered_set<std::string> clearedFolders;

/// The first time this removal moves a file into a folder of A:, the scratch
/// copies a removal cut short left there go. Never again in the same
/// removal: the batch's own scratch copies may be there by then.
void clearFolderOnce(const Text255& destination) {
  std::string_view path = destination.view();
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos) return;
  std::string folder = platform::upperAsciiText(path.substr(0, slash + 1));
  if (clearedFolders.insert(folder).second) common::clearCopyScratch(Text255(path.substr(0, slash + 1)));
}

Text255 listFilePath(const common::DirList& pair, const Text255& suffix) {
  return common::savingsPath(config.saveDir, pair.listName, suffix);
}

/// An entry left in place, and why.
struct LeftEntry {
  Text255 path;
  KeptReason reason;
};

/// The entries left in place and not yet named on the screen.
std::vector<LeftEntry> leftUnnamed;

/// What this removal has done so far, for its closing lines: the files whose
/// move is settled (on A:, their sources erased) and the entries it left
/// where they were.
int32_t filesMoved = 0;
std::vector<Text255> leftInPlace;

bool italian() { return common::isItalian(config.language); }

/// The files the list of the installation names for a removal to move, and
/// the number of the one being moved (from 1).
int32_t filesToMove = 0;
int32_t fileNumber = 0;

/// Where the removal stands, on the row above the list window (the row the
/// final prompt takes afterwards): "file n of N". The moves' own lines go on
/// in the list window as they were.
void showWhereItStands() {
  const platform::WindowCorners list = platform::windowCorners();
  const int column = platform::cursorColumn(), row = platform::cursorRow();
  const uint8_t attribute = platform::textAttribute();
  const int promptRow = bannerRows + 3;
  platform::setWindow(3, promptRow, 78, promptRow);
  platform::setBackground(common::colourBlue);
  platform::clearWindow();
  platform::setForeground(common::colourYellow);
  platform::moveCursor(2, 1);
  platform::writeText((italian() ? "Rimozione: file " : "Removal: file ") + std::to_string(fileNumber) +
                      (italian() ? " di " : " of ") + std::to_string(filesToMove));
  platform::setWindow(list.left + 1, list.top + 1, list.right + 1, list.bottom + 1);
  platform::moveCursor(column, row);
  platform::setTextAttribute(attribute);
}

/// "n thing" or "n things", in the run's language.
std::string counted(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// Writes the sentences as lines no wider than the window, as many on a line
/// as fit; a sentence that fits on a line is not broken, a longer one is
/// broken between words, so that the console never breaks a word.
void writeWords(const std::vector<std::string>& sentences) {
  const platform::WindowCorners window = platform::windowCorners();
  const std::size_t width = static_cast<std::size_t>(window.right - window.left + 1);
  std::string line;
  for (const std::string& sentence : sentences) {
    if (sentence.size() <= width && !line.empty() && line.size() + 1 + sentence.size() > width) {
      platform::writeLine(line);
      line.clear();
    }
    std::size_t start = 0;
    while (start < sentence.size()) {
      std::size_t end = sentence.find(' ', start);
      if (end == std::string::npos) end = sentence.size();
      const std::string word = sentence.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        platform::writeLine(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
  }
  if (!line.empty()) platform::writeLine(line);
}

/// The path in at most `width` characters: shortened in the middle, and a
/// name longer than the width cut at its end, so that no line wraps.
Text255 pathInWidth(const Text255& path, int width) {
  const std::size_t most = static_cast<std::size_t>(width);
  if (path.length() <= most) return path;
  const Text255 fitted = fitPath(path, static_cast<int16_t>(width));
  return fitted.length() <= most ? fitted : conkit::leftPart(fitted, static_cast<int16_t>(width - 3)) + "...";
}

/// Erases a file quietly: a failure stays pending for the next output.
void eraseQuietly(const Text255& path) {
  platform::QuietIo quiet;
  platform::deleteFile(path);
}

/// After a failed move or settling: its error text (a full diskette gets a
/// hint), then the question whether to go on. False when the user stopped.
bool goOnAfterFailure(uint16_t status) {
  common::showErrorText(status);
  if (status == platform::errDiskWrite) platform::writeLine(common::catalogueText(msgDisketteFull));
  if (confirmContinue()) return true;
  userStopped = true;
  return false;
}

}  // namespace

void countFilesToMove() { filesToMove = filesListed; }

void startMoves() {
  clearedFolders.clear();
  leftUnnamed.clear();
  leftInPlace.clear();
  filesMoved = 0;
  fileNumber = 0;
  foldersErased = 0;
  entriesLeftInPlace = false;
  clearFolderOnce(diskette);
  common::openMoveBatch();
}

bool moveToDiskette(const Text255& source, const Text255& destination, bool makeFolders) {
  clearFolderOnce(destination);
  ++fileNumber;
  showWhereItStands();
  for (;;) {
    platform::setForeground(common::colourYellow);
    // A source gone since the list was read has nothing left to move: copyFile
    // says so and gives 255.
    const uint16_t status = common::copyFile(source, destination, true, config.language, false, makeFolders);
    if (status == common::copyDone) return !common::moveBatchFull() || settleMoves();
    // The question waits with every move before this one done.
    if (!settleMoves() || !goOnAfterFailure(status)) return false;
  }
}

bool settleMoves() {
  for (;;) {
    platform::setForeground(common::colourYellow);
    std::vector<common::SettledMove> settled;
    const uint16_t status = common::settleMoveBatch(settled);
    filesMoved += static_cast<int32_t>(settled.size());
    if (status == common::copyDone) return true;
    if (!goOnAfterFailure(status)) return false;
  }
}

void endMoves() { common::closeMoveBatch(); }

void leaveInPlace(const Text255& fullPath, KeptReason reason) {
  leftUnnamed.push_back({fullPath, reason});
  leftInPlace.push_back(fullPath);
  entriesLeftInPlace = true;
}

bool showEntriesLeftInPlace() {
  if (leftUnnamed.empty()) return true;
  // The key waits with every move before it done.
  if (!settleMoves()) return false;
  platform::writeLine();
  platform::writeLine(italian() ? "Lasciate al loro posto, ognuna per un motivo:"
                                : "Left in place, each for a reason:");
  // The reason first: a long path goes on over the next lines.
  for (const LeftEntry& left : leftUnnamed) platform::writeLine(keptReasonText(left.reason) + ": " + left.path);
  leftUnnamed.clear();
  platform::writeLine(common::catalogueText(msgDirectoryNotice4));
  readAnswerKey();
  return true;
}

void showDirectoryNotice(const Text255& path) {
  platform::writeLine();
  platform::writeLine(common::catalogueText(msgDirectoryNotice1) + " ");
  platform::writeLine(path);
  for (int line : {msgDirectoryNotice2, msgDirectoryNotice3, msgDirectoryNotice4})
    platform::writeLine(common::catalogueText(line));
  platform::writeLine();
  readAnswerKey();
}

bool removeFoundEntry(const Text255& fullPath, const Text255& entry, bool isDirectory, bool makeFolders) {
  if (!isDirectory) return moveToDiskette(fullPath, diskette + entry, makeFolders);
  if (!settleMoves()) return false;
  showDirectoryNotice(fullPath);
  return true;
}

void eraseListFiles(const Text255& suffix) {
  for (int i = 0; i < config.dirCount; ++i) {
    const Text255 path = listFilePath(config.dirLists[i], suffix);
    if (common::entryExists(path)) eraseQuietly(path);
  }
}

Text255 fileNameOf(const Text255& path) {
  std::string_view all = path.view();
  std::size_t slash = all.rfind('\\');
  return Text255(slash == std::string_view::npos ? all : all.substr(slash + 1));
}

void showRemovalSummary() {
  // The summary takes the column left of the list window, where the choice
  // list stood: the window keeps the moves as they went, and the column no
  // longer names an installation that may be gone.
  const platform::WindowCorners list = platform::windowCorners();
  platform::setWindow(3, bannerRows + 5, summaryRight, screenRows() - 2);
  platform::setBackground(common::colourBlue);
  platform::clearWindow();
  platform::setForeground(common::colourYellow);
  std::vector<std::string> sentences;
  if (userStopped)
    sentences.push_back(italian() ? "Rimozione fermata: non si sposta altro." : "Removal stopped: nothing more is moved.");
  std::string moved = italian() ? counted(filesMoved, "file spostato", "file spostati") + " in A:"
                                : counted(filesMoved, "file", "files") + " moved to A:";
  std::vector<std::string> facts = {moved};
  if (foldersErased > 0)
    facts.push_back(italian() ? counted(foldersErased, "cartella cancellata", "cartelle cancellate")
                              : counted(foldersErased, "folder", "folders") + " erased");
  const int32_t left = static_cast<int32_t>(leftInPlace.size());
  if (left > 0)
    facts.push_back(italian() ? counted(left, "voce lasciata", "voci lasciate") + " al suo posto"
                              : counted(left, "entry", "entries") + " left in place");
  for (std::size_t i = 0; i < facts.size(); ++i)
    sentences.push_back(facts[i] + (i + 1 < facts.size() ? "," : left > 0 ? ":" : "."));
  writeWords(sentences);
  const int width = summaryRight - 2;
  for (const Text255& path : leftInPlace) platform::writeLine(pathInWidth(path, width));
  if (userStopped || left > 0)
    writeWords({italian() ? "L'installazione resta registrata." : "The installation stays recorded."});
  platform::setWindow(list.left + 1, list.top + 1, list.right + 1, list.bottom + 1);
}

void forgetInstallation() {
  platform::writeLine();
  platform::setForeground(common::colourYellow);
  platform::writeLine(common::catalogueText(msgNameLabel) + " " + chosenName);
  platform::setForeground(common::colourRed);
  platform::writeLine(common::catalogueText(msgForgetQuestion));
  for (;;) {
    const char key = static_cast<char>(readAnswerKey().code);
    if (sameLetter(key, noLetter)) return;
    if (sameLetter(key, yesLetter)) break;
  }
  // The lists of added files go with the register line; the saved copies stay.
  const Text255 suffix = addedListsSuffix();
  for (int i = 0; i < config.dirCount; ++i) {
    const Text255 path = listFilePath(config.dirLists[i], suffix);
    if (!common::entryExists(path)) continue;
    platform::writeText(common::catalogueText(msgErasedListFile));
    platform::writeText(" ");
    platform::writeLine(path);
    platform::setForeground(common::colourYellow);
    eraseQuietly(path);
  }
  rewriteRegister();
}

}  // namespace remover
