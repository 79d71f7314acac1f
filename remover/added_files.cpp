// The added-files list of the chosen installation. The lists come from the
// tracker's second run: for every watched directory, saveDir\listName.sss
// (sss the suffix of n + 2) holds one added name a line (a watched tree's
// list, its paths below it: tree_list.h). The saved copies of the
// configuration files are saveDir\name.sss for the installation's three
// suffixes.
#include "remover/added_files.h"

#include <string_view>

#include "common/colours.h"
#include "common/entry_exists.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "conkit/framed_window.h"
#include "conkit/line_list.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/text_file.h"
#include "remover/entry_lookup.h"
#include "remover/installation_choice.h"
#include "remover/kept_entries.h"
#include "remover/messages.h"
#include "remover/removal.h"
#include "remover/run_remover.h"
#include "remover/state.h"
#include "remover/tree_list.h"

namespace remover {

namespace {

using common::config;

/// The line of an entry in the layout of its list: a tree's or a plain directory's.
Text255 lineOf(bool tree, const Text255& fullPath, const Text255& info) {
  return tree ? treeEntryLine(fullPath, info) : entryLine(fullPath, info);
}

/// Lists an entry that the removal cannot take as its line names it: kept
/// for the reason when it is there (in remove mode left in place, so that
/// the installation stays recorded), gone otherwise.
void listUnreadableEntry(bool tree, const Text255& directory, const Text255& entry, const Text255& fullPath,
                         KeptReason reason) {
  if (!namesAnEntry(directory, entry)) {
    conkit::appendLine(lineOf(tree, fullPath, " (del)"), false);
    return;
  }
  if (removeRequested) leaveInPlace(fullPath, reason);
  conkit::appendLine(lineOf(tree, fullPath, keptField(reason)), false);
}

/// The entries of a plain directory's list file, listed (and in remove mode
/// handled) in file order. False when the user stopped the removal.
bool scanListFile(const Text255& listPath, const Text255& directory, bool removeMode) {
  DirectoryEntries entries;
  readDirectoryEntries(directory, entries);
  return scanListEntries(listPath, directory, false,
                         [&](const Text255& entry, const Text255& fullPath) {
                           return scanEntry(entries, entry, entry, fullPath, removeMode, false);
                         }) &&
         (!removeMode || showEntriesLeftInPlace());
}

/// The saved copies of that suffix, in iniNames order. False when the user
/// stopped the removal.
bool scanSavedCopies(const Text255& suffix, bool removeMode) {
  savedIniFound = false;
  for (int i = 0; i < config.iniCount; ++i) {
    const Text255 path = common::savingsPath(config.saveDir, common::savingsBaseOf(config.iniNames[i]), suffix);
    if (!common::entryExists(path)) continue;
    savedIniFound = true;
    ++filesListed;
    conkit::appendLine(path, false);
    if (removeMode && !moveToDiskette(path, "a:\\" + fileNameOf(path))) return false;
  }
  return true;
}

/// The scan proper.
void scanAll(bool removeMode) {
  const int16_t n = installNumber;
  const Text255 listSuffix = addedListsSuffix();
  conkit::appendLine(common::catalogueText(msgListTitle), false);
  conkit::appendLine(listSuffix, false);
  if (removeMode) platform::writeLine(common::catalogueText(msgRemovalStarts));
  conkit::appendLine(common::catalogueText(msgNameLabel) + " ", false);
  conkit::appendLine(chosenName, false);
  conkit::appendBlankLine();
  conkit::appendLine(common::catalogueText(msgAddedHeading), false);

  for (int i = 0; i < config.dirCount; ++i) {
    const common::DirList& pair = config.dirLists[i];
    const Text255 listPath = common::savingsPath(config.saveDir, pair.listName, listSuffix);
    if (!common::entryExists(listPath)) continue;
    if (!(pair.tree ? scanTreeListFile(listPath, pair.directory, removeMode)
                    : scanListFile(listPath, pair.directory, removeMode))) {
      userStopped = true;
      return;
    }
  }

  conkit::appendBlankLine();
  conkit::appendLine(totalBytes != 0 ? "TOT: " + conkit::groupThousands(static_cast<int64_t>(totalBytes), 11) + " bytes."
                                     : Text255("NO"),
                     false);
  platform::writeLine();
  conkit::appendBlankLine();
  conkit::appendLine(common::catalogueText(msgSavedHeading), false);

  for (int k = n; k <= common::lastNumberOf(n); ++k) {
    const Text255 suffix = common::savingsSuffix(k);
    // The lists go only once every file they name is on A:; the lists of
    // added files stay with the register line when an entry stayed.
    if (removeMode && !settleMoves()) return;
    if (removeMode && !(entriesLeftInPlace && suffix == listSuffix)) eraseListFiles(suffix);
    if (!scanSavedCopies(suffix, removeMode)) {
      userStopped = true;
      return;
    }
  }
  if (removeMode && !settleMoves()) return;
  conkit::appendLine("---------------------------------------", false);
}

}  // namespace

bool scanListEntries(const Text255& listPath, const Text255& directory, bool tree, const EntryScan& scan) {
  platform::TextFile file;
  platform::openTextRead(file, listPath);
  do {
    const Text255 entry(platform::readLine(file, Text255::capacity));
    const Text255 fullPath = directory + "\\" + entry;
    // A path ends at its first NUL: what is before it would name another
    // entry (a folder line "KEEP" NUL "\" the folder KEEP). The line names nothing there.
    if (entry.view().find('\0') != std::string_view::npos) {
      conkit::appendLine(lineOf(tree, fullPath, " (del)"), false);
      continue;
    }
    if (leadsOutside(entry)) {
      conkit::appendLine(lineOf(tree, fullPath, refusedField()), false);
      continue;
    }
    // A DOS path would read a wildcard or a colon as more than a letter.
    if (leavesItsDirectory(entry)) {
      listUnreadableEntry(tree, directory, entry, fullPath, KeptReason::notDosCharacter);
      continue;
    }
    // The joined path would be cut at 255 characters and name another entry.
    if (directory.length() + 1 + entry.length() > Text255::capacity) {
      listUnreadableEntry(tree, directory, entry, fullPath, KeptReason::pathTooLong);
      continue;
    }
    if (!scan(entry, fullPath)) {
      platform::closeText(file);
      return false;
    }
  } while (!platform::atEnd(file));
  platform::closeText(file);
  return true;
}

Text255 refusedField() {
  return common::isItalian(config.language) ? " (fuori, tenuto)" : " (outside, kept)";
}

Text255 foundField(const FoundEntry& found) {
  // Any directory, whatever its other attributes: it cannot be moved as a file.
  if (found.attribute & platform::attrDirectory) return "(dir)";
  if (found.attribute & platform::attrDevice) return keptField(KeptReason::notPlainFile);
  return conkit::groupThousands(found.size, 10) + " bytes";
}

bool scanEntry(DirectoryEntries& entries, const Text255& name, const Text255& entry, const Text255& fullPath,
               bool removeMode, bool tree) {
  const FoundEntry found = lookUpEntry(entries, name);
  if (!found.exists) {
    conkit::appendLine(lineOf(tree, fullPath, " (del)"), false);
    return true;
  }
  // Each spelling of the name would find the same entry, or one it does not
  // name, and on A: they would all land on one name.
  const KeptReason reason = found.sharedName ? KeptReason::sharedDosName : KeptReason::notPlainFile;
  // Opened, a pipe would wait for a writer for ever: it is never touched.
  if (found.sharedName || (found.attribute & platform::attrDevice)) {
    if (removeMode) leaveInPlace(fullPath, reason);
    conkit::appendLine(lineOf(tree, fullPath, keptField(reason)), false);
    return true;
  }
  if (removeMode) {
    const bool isDirectory = found.attribute & platform::attrDirectory;
    if (!removeFoundEntry(fullPath, entry, isDirectory, tree)) return false;
    if (!isDirectory) forgetEntry(entries, name);
  }
  totalBytes += found.size;
  if (!(found.attribute & platform::attrDirectory)) ++filesListed;
  const Text255 info = foundField(found);
  conkit::appendLine(lineOf(tree, fullPath, info), false);
  return true;
}

void scanInstallation() {
  const bool removeMode = removeRequested;
  userStopped = false;
  filesListed = 0;
  conkit::startLines();
  platform::setWindow(1, 1, 80, screenRows() - 1);
  conkit::FramedWindow(27, static_cast<int16_t>(bannerRows + 4), 77,
                       static_cast<int16_t>(bannerRows + listRows - 1), 3, common::colourYellow,
                       common::colourGreen, common::colourYellow, common::colourGreen,
                       common::catalogueText(msgListWindowTitle));
  if (removeMode) startMoves();
  scanAll(removeMode);
  if (removeMode) endMoves();
}

Text255 entryLine(const Text255& fullPath, const Text255& info) {
  Text255 column = cutAtSpace(fullPath);
  if (column.length() > static_cast<std::size_t>(pathColumn)) column = fitPath(column, pathColumn);
  while (column.length() < static_cast<std::size_t>(pathColumn)) column += ' ';
  return conkit::leftPart(column, pathColumn) + info;
}

Text255 cutAtSpace(const Text255& text) {
  std::string_view all = text.view();
  return Text255(all.substr(0, all.find(' ')));
}

Text255 fitPath(const Text255& path, int16_t width) {
  std::string_view all = path.view();
  const std::size_t prefix = all.size() >= 2 && all[1] == ':' ? 2 : 0;
  Text255 head(all.substr(0, prefix));
  const std::size_t slash = all.rfind('\\');
  const std::string_view name = slash == std::string_view::npos ? all : all.substr(slash + 1);
  const long a = static_cast<long>(width) - static_cast<long>(prefix) - static_cast<long>(name.size()) - 4;
  const long b = static_cast<long>(all.size()) - static_cast<long>(name.size());
  long appended = 0;
  for (std::size_t i = prefix; i < all.size();) {
    head += all[i++];
    ++appended;
    if (appended >= a || appended >= b) break;
  }
  return head + "...\\" + Text255(name);
}

bool leavesItsDirectory(const Text255& entry) {
  return entry.view().find_first_of(":*?") != std::string_view::npos || leadsOutside(entry);
}

bool leadsOutside(const Text255& entry) {
  std::string_view text = entry.view();
  if (text.size() >= 2 && text[1] == ':') return true;
  if (!text.empty() && (text.front() == '\\' || text.front() == '/')) return true;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = text.size();
    if (text.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace remover
