// Change collection: the watched directories are listed in both runs, and the
// second run keeps per directory the names the installation added (in a tree,
// the paths below its root, and the folders it added). The same
// comparison marks the changed lines of configuration files.
#include "tracker/change_collection.h"

#include <functional>
#include <string>
#include <vector>

#include "common/colours.h"
#include "common/entry_exists.h"
#include "common/exit_report.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "platform/console/console.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/text_file.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "platform/dos/same_entry.h"
#include "platform/dos/tree_search.h"
#include "tracker/marking.h"
#include "tracker/messages.h"
#include "tracker/registry_marking.h"
#include "tracker/savings_store.h"
#include "tracker/state.h"

namespace tracker {

namespace {

using common::config;

/// The indicator moves once every this many lines of the after file, plus one.
constexpr int linesPerSpinnerStep = 30;

/// Opens a comparison input; false (and nothing open) when it cannot be read.
bool openInput(platform::TextFile& file, const Text255& path) {
  platform::QuietIo quiet;
  platform::openTextRead(file, path);
  return platform::ioStatus() == 0;
}

/// A comparison input that cannot be read stops the run, naming the file.
void stopForMissingInput(const Text255& baseName, const Text255& suffix) {
  const bool italian = common::isItalian(config.language);
  platform::writeLine("(file " + baseName + "." + suffix + (italian ? " non presente)" : " not found)"));
  common::stopRequested = true;
}

/// The entries of a tree that its list leaves out, as their paths would not
/// fit in the lines the remover reads.
void reportLeftOut(uint32_t count) {
  const bool italian = common::isItalian(config.language);
  platform::setForeground(common::colourYellow);
  platform::writeNumber(count);
  platform::writeLine(italian ? " voci non elencate: percorso oltre 255 caratteri."
                              : " entries not listed: path longer than 255 characters.");
  platform::setForeground(common::colourWhite);
}

/// Deletes one file of the clean-up; a failure is reported with its code and
/// the clean-up goes on.
void deleteReporting(const Text255& path) {
  uint16_t code;
  {
    platform::QuietIo quiet;
    platform::deleteFile(path);
    code = platform::ioStatus();
  }
  if (code != 0) common::reportError(code);
}

// The lines of an open text file into the set, each cut at 255 characters
// as the comparison reads it.
void readLines(platform::TextFile& file, BeforeLines& lines) {
  std::string line;
  while (!platform::atEnd(file)) {
    platform::readLineInto(file, line, Text255::capacity);
    platform::addName(lines, line);
  }
  platform::sealNames(lines);
}

// Writes the list at listPath, replacing any file of that name, with the
// names `names` hands to the writer it is given.
void writeList(const Text255& listPath,
               const std::function<void(const std::function<void(std::string_view)>&)>& names) {
  // Written quietly: a list cut by a full disk is deleted before the run stops.
  platform::QuietIo quiet;
  platform::TextFile list;
  platform::createText(list, listPath);
  names([&](std::string_view name) { platform::writeFileLine(list, name); });
  if (list.fd >= 0) platform::closeText(list);
  dropFailedSavingsFile(listPath, platform::ioStatus());
}

/// The savings files of one comparison: saveDir\baseName.(n-1), .n and .(n+1)
/// for n = currentNumber.
struct ComparedFiles {
  Text255 beforeSuffix;
  Text255 afterSuffix;
  Text255 beforePath;
  Text255 afterPath;
  Text255 resultPath;
};

ComparedFiles comparedFiles(const Text255& baseName) {
  const int n = currentNumber;
  ComparedFiles files;
  files.beforeSuffix = common::savingsSuffix(n - 1);
  files.afterSuffix = common::savingsSuffix(n);
  files.beforePath = savingsPath(baseName, files.beforeSuffix);
  files.afterPath = savingsPath(baseName, files.afterSuffix);
  files.resultPath = savingsPath(baseName, common::savingsSuffix(n + 1));
  return files;
}

/// The open inputs of a comparison. `created`: a configuration file without a
/// copy from before, so no before file is open.
struct ComparisonInputs {
  platform::TextFile before;
  platform::TextFile after;
  bool created = false;
};

/// Opens the before and the after file. False when one is missing: the run is
/// stopped naming it, and nothing is left open.
bool openInputs(const Text255& baseName, const ComparedFiles& files, CompareMode mode, ComparisonInputs& inputs) {
  // A configuration file without a copy from before is one the installation
  // created (an application's own .ini, or one made on first use): every line
  // of it is new, and there is no old copy to keep.
  if (!openInput(inputs.before, files.beforePath)) {
    if (mode == CompareMode::watchedDirectory || common::entryExists(files.beforePath)) {
      stopForMissingInput(baseName, files.beforeSuffix);
      return false;
    }
    inputs.created = true;
  }
  if (!openInput(inputs.after, files.afterPath)) {
    if (!inputs.created) platform::closeText(inputs.before);
    stopForMissingInput(baseName, files.afterSuffix);
    return false;
  }
  return true;
}

void closeInputs(ComparisonInputs& inputs) {
  if (!inputs.created) platform::closeText(inputs.before);
  platform::closeText(inputs.after);
}

/// Writes the after lines into `result` as the mode keeps them (a watched
/// directory's new ones; every line of a configuration file, "!" before the
/// new ones) and moves the indicator; sets changesFound at a new line and
/// returns whether there was one. With `added`, a watched directory's new
/// lines go there instead of into `result`.
bool writeAfterLines(platform::TextFile& after, const BeforeLines& beforeLines, CompareMode mode,
                     platform::TextFile& result, std::vector<std::string>* added) {
  bool anyNew = false;
  int lineCount = 0;
  // The after lines are looked up a few at a time: see nameIndexes.
  std::vector<std::string> window(platform::namesAtOnce);
  std::string_view windowNames[platform::namesAtOnce];
  uint32_t found[platform::namesAtOnce];
  std::size_t waiting = 0, next = 0;
  for (;;) {
    if (next == waiting) {
      waiting = next = 0;
      while (waiting < window.size() && !platform::atEnd(after)) {
        platform::readLineInto(after, window[waiting], Text255::capacity);
        windowNames[waiting] = window[waiting];
        ++waiting;
      }
      if (waiting == 0) break;
      platform::nameIndexes(beforeLines, windowNames, waiting, found);
    }
    const std::string& line = window[next];
    const bool known = found[next++] != platform::noName;
    if (++lineCount > linesPerSpinnerStep) {
      advanceSpinner();
      lineCount = 0;
    }
    if (!known) {
      anyNew = true;
      changesFound = true;
      if (mode == CompareMode::watchedDirectory && added)
        added->push_back(line);
      else if (mode == CompareMode::watchedDirectory)
        platform::writeFileLine(result, line);
      else
        platform::writeFileLine(result, Text255("!") + line);
    } else if (mode == CompareMode::configurationFile) {
      platform::writeFileLine(result, line);
    }
  }
  return anyNew;
}

/// Writes the marked copy of a registry file from its copies, read whole, and
/// closes the inputs; returns whether the file changed, which sets
/// changesFound.
bool writeRegistryResult(const ComparedFiles& files, ComparisonInputs& inputs, platform::TextFile& result) {
  closeInputs(inputs);
  if (!writeMarkedRegistry(files.beforePath, inputs.created, files.afterPath, result)) return false;
  changesFound = true;
  return true;
}

/// Writes the result file from the open inputs and closes them; returns
/// whether the lists differ (a created configuration file always does).
/// `keptNone`: the lines written to it are none of the new ones (checked).
bool writeResult(const Text255& baseName, const ComparedFiles& files, CompareMode mode, ComparisonInputs& inputs,
                 const BeforeLines* beforeRead, AddedLinesCheck* check, const ListedChanges* listed, bool& keptNone) {
  // The result is written quietly: a result cut by a full disk is deleted
  // before the run stops, so that it does not stand in the next run's way.
  uint16_t written;
  bool differs = inputs.created;
  if (inputs.created) changesFound = true;
  {
    platform::QuietIo quiet;
    platform::TextFile result;
    platform::createText(result, files.resultPath);

    platform::writeLine(common::catalogueText(msgCompareLabel) + " " + baseName + "." +
                        files.beforeSuffix + " - " + baseName + "." + files.afterSuffix + "....");

    std::vector<std::string> added;
    if (mode == CompareMode::registryFile) {
      if (writeRegistryResult(files, inputs, result)) differs = true;
    } else {
      // The before file is read once into a set: an after line is new exactly when
      // no before line equals it (exactly, case and blanks included, both cut at
      // 255 characters as they are read), which is what scanning the before file
      // again for every after line would find, in linear time.
      BeforeLines readHere;
      if (!inputs.created) {
        if (!beforeRead && !listed) readLines(inputs.before, readHere);
        platform::closeText(inputs.before);
      }
      const BeforeLines& beforeLines = beforeRead ? *beforeRead : readHere;

      if (listed) {
        // The indicator moves as a reading of the after lines would move it.
        for (uint64_t step = 0; step < listed->lineCount / (linesPerSpinnerStep + 1); ++step) advanceSpinner();
        if (!listed->added.empty()) differs = changesFound = true;
        if (check)
          added = listed->added;
        else
          for (const std::string& line : listed->added) platform::writeFileLine(result, line);
      } else if (writeAfterLines(inputs.after, beforeLines, mode, result, check ? &added : nullptr)) {
        differs = true;
      }
      platform::closeText(inputs.after);
    }
    keptNone = false;
    if (check) {
      const std::vector<std::string> kept = linesTheRemoverTakes(check->directory, added, check->leftOut);
      for (const std::string& line : kept) platform::writeFileLine(result, line);
      keptNone = kept.empty();
    }
    // A result that could not be created has nothing to close; its own
    // failure is the one to report.
    if (result.fd >= 0) platform::closeText(result);
    written = platform::ioStatus();
  }
  dropFailedSavingsFile(files.resultPath, written);
  return differs;
}

/// The clean-up after a comparison: lists that do not differ leave nothing;
/// otherwise the after file goes, and a watched directory's before list;
/// a result that keeps none of the new lines goes too.
void removeCompared(const ComparedFiles& files, CompareMode mode, bool differs, bool keptNone) {
  if (!differs || keptNone) {
    deleteReporting(files.beforePath);
    deleteReporting(files.afterPath);
    deleteReporting(files.resultPath);
  } else {
    deleteReporting(files.afterPath);
    // A configuration file's before file is the saved copy from before the
    // installation and stays.
    if (mode == CompareMode::watchedDirectory) deleteReporting(files.beforePath);
  }
}

}  // namespace

bool readBeforeLines(const Text255& path, BeforeLines& lines) {
  platform::clearNames(lines);
  platform::TextFile file;
  if (!openInput(file, path)) return false;
  // Quiet: a list that cannot be read is read again by the comparison, which
  // reports what it meets.
  platform::QuietIo quiet;
  readLines(file, lines);
  platform::closeText(file);
  return platform::ioStatus() == 0;
}

void collectChanges() {
  // Critical errors go to the user while the directories are listed. The swap
  // exchanges the two sets of handlers, so when the system's are in force
  // already (the second run of a process whose first run has saved the
  // configuration files) they are left as they are, before and after.
  const bool handedOver = !platform::systemHandlersInForce();
  if (handedOver) platform::swapInterruptVectors();
  for (int k = 0; k < config.dirCount; ++k) {
    const common::DirList& pair = config.dirLists[k];
    platform::writeText(common::catalogueText(msgListingStart) + " " + pair.directory + "...");

    // The run has looked for all its savings files before writing any; this
    // look stays for one that has appeared since. A clash ends the step at
    // once and leaves the system's handling of critical errors in force, as
    // the rest of the run expects it.
    Text255 listPath = savingsPath(pair.listName, numberSuffix);
    if (warnIfSavingExists(listPath)) return;

    Text255 directory = pair.directory;
    if (!directory.empty() && directory.atPosition(directory.length()) == ':') directory += '\\';
    // A name in the before list is never an added file, whatever its
    // attributes are now: the second run's listing reads the stored bits of
    // the other names only, and the comparison takes the same lines.
    // A tree's second run reads its before list beside the walk instead.
    const Text255 beforePath = savingsPath(pair.listName, common::savingsSuffix(currentNumber - 1));
    BeforeLines before;
    bool known = false;
    std::vector<std::string> unnamed, tooLong;
    std::vector<std::string>* naming = secondRun() ? &unnamed : nullptr;
    std::vector<std::string>* namingLong = secondRun() ? &tooLong : nullptr;
    ListedChanges listed;
    uint32_t leftOut = 0;
    const bool streamed =
        pair.tree && secondRun() && writeTreeChanges(directory, listPath, beforePath, listed, leftOut, naming, namingLong);
    if (!streamed) {
      unnamed.clear();
      tooLong.clear();
      known = secondRun() && readBeforeLines(beforePath, before);
      if (pair.tree)
        leftOut = writeTreeList(directory, listPath, known ? &before : nullptr, naming, namingLong);
      else if (const MarkedListing* marked = unchangedMarkedListing(k))
        writeMarkedList(*marked, listPath);
      else
        writeDirectoryList(directory, listPath, known ? &before : nullptr, naming, known ? &listed : nullptr);
    }
    // The marking's names have served (a folder of a million files gives
    // megabytes of them, and the first run waits for the installation next).
    if (static_cast<std::size_t>(k) < markedListings.size())
      markedListings[static_cast<std::size_t>(k)] = MarkedListing();

    platform::setForeground(common::colourBlack);
    platform::writeLine(common::catalogueText(msgListingEnd));
    platform::setForeground(common::colourWhite);
    // A second run names each entry left out, under the comparison.
    if (leftOut > 0 && !secondRun()) reportLeftOut(leftOut);

    if (!secondRun()) continue;
    AddedLinesCheck check{pair.directory, {}};
    for (const std::string& name : unnamed) check.leftOut.push_back({name, LeftOutReason::noDosName});
    for (const std::string& path : tooLong) check.leftOut.push_back({path, LeftOutReason::pathTooLong});
    // A listing with the before list known has compared as it went, but for
    // a tree's walked anew (whose lines it held whole).
    const bool compared = streamed || (known && !pair.tree);
    const bool goOn = compareLists(pair.listName, CompareMode::watchedDirectory, known ? &before : nullptr, &check,
                                   compared ? &listed : nullptr);
    reportLeftOutEntries(pair.directory, check.leftOut);
    if (!goOn) return;
  }
  if (handedOver) platform::swapInterruptVectors();
}

std::vector<Text255> listsThisRunWrites() {
  std::vector<Text255> paths;
  for (int k = 0; k < config.dirCount; ++k) {
    const Text255& listName = config.dirLists[k].listName;
    paths.push_back(savingsPath(listName, numberSuffix));
    // The second run's comparison writes the added-files list.
    if (secondRun()) paths.push_back(savingsPath(listName, common::savingsSuffix(currentNumber + 1)));
  }
  return paths;
}

const MarkedListing* unchangedMarkedListing(int k) {
  if (secondRun() || k < 0 || static_cast<std::size_t>(k) >= markedListings.size()) return nullptr;
  const MarkedListing& marked = markedListings[static_cast<std::size_t>(k)];
  const Text255 folder = entryPath(config.dirLists[k].directory, "");
  // The marking found the names a listing at that moment gives. While no
  // entry has been made, removed or renamed since, a listing now would read
  // every entry's stored bits again to find the same names. The savings
  // directory gets this run's lists meanwhile: it is always read again.
  if (!marked.folder.known || platform::folderStateOf(folder) != marked.folder ||
      platform::sameEntry(folder, config.saveDir))
    return nullptr;
  return &marked;
}

void writeDirectoryList(const Text255& directory, const Text255& listPath, const BeforeLines* known,
                        std::vector<std::string>* unnamed, ListedChanges* listed) {
  // The archive mask finds the plain files only (read-only and archive ones
  // included); hidden, system and directory entries stay out. Only the names
  // go into the list, so their sizes and archive bits are never read.
  writeList(listPath, [&](const std::function<void(std::string_view)>& write) {
    const std::function<void(std::string_view)> counting = [&](std::string_view name) {
      write(name);
      ++listed->lineCount;
    };
    platform::findAllNames(entryPath(directory, "*.*"), platform::attrArchive, listed ? counting : write, known,
                           unnamed, listed && known ? &listed->added : nullptr);
  });
}

uint32_t writeTreeList(const Text255& directory, const Text255& listPath, const BeforeLines* known,
                       std::vector<std::string>* unnamed, std::vector<std::string>* tooLong) {
  // The savings directory, which receives this run's lists, is no part of a
  // tree: its files would be recorded as the installation's, and removed.
  uint32_t leftOut = 0;
  writeList(listPath, [&](const std::function<void(std::string_view)>& write) {
    platform::findAllTreeNames(directory, longestTreeLine(directory), write, known, leftOut, config.saveDir,
                               unnamed, tooLong);
  });
  return leftOut;
}

bool writeTreeChanges(const Text255& directory, const Text255& listPath, const Text255& beforePath,
                      ListedChanges& listed, uint32_t& leftOut, std::vector<std::string>* unnamed,
                      std::vector<std::string>* tooLong) {
  platform::TextFile before;
  if (!openInput(before, beforePath)) return false;
  bool inOrder = true;
  // Read within the list's quiet stretch: a before list that fails to be
  // read fails the list, which is dropped, and the comparison then stops
  // the run for its missing input.
  writeList(listPath, [&](const std::function<void(std::string_view)>& write) {
    const std::function<bool(std::string&)> nextKnown = [&](std::string& line) {
      if (platform::atEnd(before)) return false;
      // Into the cursor's own string, which keeps its storage from line to line.
      platform::readLineInto(before, line, Text255::capacity);
      return true;
    };
    platform::findTreeChanges(
        directory, longestTreeLine(directory), nextKnown,
        [&](std::string_view path, bool known) {
          write(path);
          ++listed.lineCount;
          if (!known) listed.added.emplace_back(path);
        },
        leftOut, inOrder, config.saveDir, unnamed, tooLong);
  });
  platform::QuietIo quiet;
  platform::closeText(before);
  platform::ioStatus();
  if (inOrder) return true;
  listed = ListedChanges();
  return false;
}

void writeMarkedList(const MarkedListing& marked, const Text255& listPath) {
  writeList(listPath, [&](const std::function<void(std::string_view)>& write) {
    for (std::string_view names : marked.names)
      for (std::size_t end; (end = names.find('\0')) != std::string_view::npos; names.remove_prefix(end + 1))
        write(names.substr(0, end));
  });
}

bool compareLists(const Text255& baseName, CompareMode mode, const BeforeLines* beforeRead,
                  AddedLinesCheck* check, const ListedChanges* listed) {
  spinnerIndex = 1;
  platform::writeLine();

  const ComparedFiles files = comparedFiles(baseName);
  ComparisonInputs inputs;
  // A missing input stops the run, not the caller's step: its next list is
  // still written and compared.
  if (!openInputs(baseName, files, mode, inputs)) return true;
  // The result is a savings file like the others: one already there (an
  // earlier installation's added-files list or marked copy) is never
  // overwritten. The inputs stay as they are.
  if (warnIfSavingExists(files.resultPath)) {
    closeInputs(inputs);
    return false;
  }
  bool keptNone = false;
  const bool differs = writeResult(baseName, files, mode, inputs, beforeRead, check, listed, keptNone);
  removeCompared(files, mode, differs, differs && keptNone);

  platform::writeLine("OK.");
  platform::writeLine();
  return true;
}

}  // namespace tracker
