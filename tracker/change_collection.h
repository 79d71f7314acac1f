// Listing the watched directories before and after the installation and
// keeping, per directory, the list of the files the installation added.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conkit/text255.h"
#include "platform/dos/name_set.h"
#include "tracker/change_collection_left_out.h"
#include "tracker/state.h"

namespace tracker {

using conkit::Text255;

/// The lines of a before list, as the comparison reads them.
using BeforeLines = platform::NameSet;

/// Reads the list at `path` into `lines`; false (and `lines` empty or partial)
/// when it cannot be read whole.
bool readBeforeLines(const Text255& path, BeforeLines& lines);

/// Writes the lists of this run and, in a second run, compares them.
void collectChanges();

/// The savings files that collectChanges would write now: each watched
/// directory's before list (first run), or its after list and its added-files
/// list (second run).
std::vector<Text255> listsThisRunWrites();

/// What a listing has found of the comparison of its lines with the before
/// list already: the lines the before list lacks, in their order, and how
/// many lines it wrote.
struct ListedChanges {
  std::vector<std::string> added;
  uint64_t lineCount = 0;
};

/// Writes the plain files of the directory (one name a line, search order) into
/// listPath, replacing any file of that name. The names in `known` go in
/// without a read of their hidden and system bits (see findAllNames).
/// `unnamed`, when given, receives the shown names of the entries the list
/// cannot hold, as their names have no DOS form.
/// `listed`, when given with `known`, receives what the comparison of the
/// list with `known` finds (ListedChanges).
void writeDirectoryList(const Text255& directory, const Text255& listPath, const BeforeLines* known = nullptr,
                        std::vector<std::string>* unnamed = nullptr, ListedChanges* listed = nullptr);

/// Writes the list of the tree at `directory` into listPath, replacing any
/// file of that name: one line for each plain file (hidden and system ones
/// stay out, as in writeDirectoryList) with its path below the directory,
/// "APP\DATA\FILE.BIN", and one for each folder, its path with a backslash at
/// the end, "APP\DATA\", in tree order (platform/dos/tree_search.h): a
/// folder's line, its files in search order, then its folders in search
/// order, each followed by all it holds. A hidden or system folder, a link to
/// a folder and the savings directory are not walked, and no folder twice. A
/// line that would not fit after the directory and a backslash in 255
/// characters is left out (a folder with all it holds); returns how many
/// were. The lines of `known` cost no read of their hidden and system bits.
/// `unnamed` as for writeDirectoryList, each with its path below the directory.
/// `tooLong`, when given, receives the path of each entry left out (a
/// folder's with its backslash).
uint32_t writeTreeList(const Text255& directory, const Text255& listPath, const BeforeLines* known = nullptr,
                       std::vector<std::string>* unnamed = nullptr, std::vector<std::string>* tooLong = nullptr);

/// Writes the list of the tree as writeTreeList does with the lines of the
/// before list at `beforePath` known, comparing as it goes: the before list
/// is read line by line beside the walk, never held whole, and `listed`
/// receives what the comparison of the two lists finds. Returns the entries
/// left out through `leftOut`, `unnamed` and `tooLong` as writeTreeList
/// does. False, with nothing written or found, when the before list cannot
/// be opened; false too when its lines are not in tree order (edited since),
/// and the list the walk began is then written anew by the caller.
bool writeTreeChanges(const Text255& directory, const Text255& listPath, const Text255& beforePath,
                      ListedChanges& listed, uint32_t& leftOut, std::vector<std::string>* unnamed,
                      std::vector<std::string>* tooLong);

/// The marking's listing of watched directory k (0-based), when this is a
/// first run and the list may be written from it: the marking could read the
/// folder, no entry has been made, removed or renamed in it since as far as
/// the host tells (platform::FolderState), and it is not the savings
/// directory. Null otherwise.
const MarkedListing* unchangedMarkedListing(int k);

/// Writes the names of the marking's listing into listPath as
/// writeDirectoryList writes those of a reading of the folder.
void writeMarkedList(const MarkedListing& marked, const Text255& listPath);

/// What a comparison compares, and so what its result keeps.
enum class CompareMode {
  watchedDirectory,   ///< a watched directory's lists: the result lists the added lines
  configurationFile,  ///< a configuration file's copies: the result is the marked copy
  registryFile,       ///< a Wine registry file's copies: the result is its marked copy
                      ///< (tracker/registry_marking.h)
};

/// A watched directory's comparison, when its added lines are to be checked:
/// those the remover could not take back stay out of the added-files list
/// (linesTheRemoverTakes) and are kept here.
struct AddedLinesCheck {
  Text255 directory;  ///< as configured
  std::vector<LeftOutEntry> leftOut;
};

/// Compares saveDir\baseName.(n-1) with .n (n = currentNumber) and writes
/// .(n+1): for a watched directory the after lines the before file lacks; for
/// a configuration file every after line, "!" before those the before file
/// lacks; for a registry file its marked copy, the file changed when that
/// marks a line or a key or value has gone. Cleans up as the savings store
/// requires; sets changesFound. For a
/// configuration file a before file that does not exist is a file the
/// installation created: every line is marked, and the change is kept.
/// `beforeRead`, when given, holds the before file's lines read already: the
/// file is still opened (its absence stops the run as before), not read again.
/// Returns whether the caller's step goes on. False after a savings clash
/// only: a result file that exists already is warned, left as it is, and
/// nothing else is written or deleted. A missing input is reported and sets
/// stopRequested, and no file is written or deleted, but the step goes on
/// (true) to its next list. With `check`, a watched directory's added lines
/// are checked: a list that keeps none of them is deleted like an unchanged one.
/// `listed`, for a watched directory, is what its listing found already: the
/// inputs are still opened (their absence stops the run as before), not read.
bool compareLists(const Text255& baseName, CompareMode mode, const BeforeLines* beforeRead = nullptr,
                  AddedLinesCheck* check = nullptr, const ListedChanges* listed = nullptr);

}  // namespace tracker
