// Directory search with DOS wildcards and attribute masks, and the attribute
// services over single paths.
#include "platform/dos/dir_search.h"

#include <sys/stat.h>

#include "platform/dos/archive_clearing.h"
#include "platform/dos/attributes.h"
#include "platform/cp437.h"
#include "platform/dos_errors.h"
#include "platform/dos/drives.h"
#include "platform/dos/folder_read.h"

namespace platform {

uint16_t lastDosError = 0;

namespace {

// A name or pattern split at its last dot.
void splitAtLastDot(std::string_view text, std::string_view& base, std::string_view& extension) {
  std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    base = text;
    extension = {};
  } else {
    base = text.substr(0, dot);
    extension = text.substr(dot + 1);
  }
}

bool matchesPart(std::string_view name, std::string_view pattern) {
  std::size_t i = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (i < name.size()) ++i;
      continue;
    }
    if (i >= name.size() || upperAscii(name[i]) != upperAscii(p)) return false;
    ++i;
  }
  return i == name.size();
}

bool hasWildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

// Every search and attribute call ends here: its code is also lastDosError.
uint16_t settle(uint16_t code) {
  lastDosError = code;
  return code;
}

void fillRecord(SearchRecord& record, const SearchRecord::Entry& entry) {
  record.name = entry.name;
  record.attribute = entry.attribute;
  record.size = entry.size;
}

// Where a search for the pattern and mask looks: the folder resolved and the
// name pattern in it; 0, or the code of a search that finds nothing there
// (the folder's or, with nothing to look for, `notFound`).
uint16_t searchPlace(std::string_view pattern, uint8_t mask, ResolvedPath& folder, std::string_view& namePattern,
                     uint16_t& notFound) {
  // The whole pattern counts, however long: opening and creating take whole
  // paths, and a search that saw less would disagree with them about a file.
  std::size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  std::string_view folderPart = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  namePattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  notFound = hasWildcards(namePattern) ? errNoMoreFiles : errFileNotFound;

  std::string folderPath(folderPart.empty() ? std::string_view(".") : folderPart);
  if (folderPath.back() == ':') folderPath += '.';
  folder = resolveForReading(folderPath);
  if (folder.error) return folder.error;
  struct stat st;
  if (!folder.exists || stat(folder.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return errPathNotFound;
  // Drives have no volume label: a search for the label alone finds nothing.
  if (mask == attrVolumeLabel || namePattern.empty()) return notFound;
  return 0;
}

// "." and ".." as a search of a folder other than a drive's root gives them,
// first, when it asks for directories.
std::vector<std::string_view> dotsOf(const ResolvedPath& folder, std::string_view namePattern, uint8_t mask) {
  std::vector<std::string_view> dots;
  if (!folder.isRoot && (mask & attrDirectory))
    for (std::string_view dot : {".", ".."})
      if (matchesPattern(dot, namePattern)) dots.push_back(dot);
  return dots;
}

// The entries a search for the pattern and mask finds, in the order it gives
// them, with their details; 0 or the code of the failure (entries then
// empty). With `clearArchive` the archive bits are cleared on the way, unless
// the drive takes no writes.
uint16_t searchFolder(std::string_view pattern, uint8_t mask, std::vector<SearchRecord::Entry>& entries,
                      bool clearArchive) {
  entries.clear();
  ResolvedPath folder;
  std::string_view namePattern;
  uint16_t notFound;
  if (uint16_t code = searchPlace(pattern, mask, folder, namePattern, notFound)) return code;
  const bool clearing = clearArchive && !folder.writeProtected;
  if (!readFolder(folder.host, namePattern, mask, true, entries, clearing)) return errPathNotFound;
  std::vector<SearchRecord::Entry> dots;
  for (std::string_view dot : dotsOf(folder, namePattern, mask)) dots.push_back({std::string(dot), attrDirectory, 0});
  entries.insert(entries.begin(), dots.begin(), dots.end());
  return entries.empty() ? notFound : 0;
}

}  // namespace

ResolvedPath resolveForReading(std::string_view path) {
  for (;;) {
    ResolvedPath resolved = resolvePath(path);
    if (!isCriticalError(resolved.error) || !retryAfterCriticalError(resolved.error, resolved.drive, false))
      return resolved;
  }
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
  if (name == pattern && (name == "." || name == "..")) return true;
  std::string_view nameBase, nameExtension, patternBase, patternExtension;
  // "." and ".." have neither a base nor an extension.
  if (name != "." && name != "..") splitAtLastDot(name, nameBase, nameExtension);
  splitAtLastDot(pattern, patternBase, patternExtension);
  return matchesPart(nameBase, patternBase) && matchesPart(nameExtension, patternExtension);
}

namespace {

uint16_t startSearch(std::string_view pattern, uint8_t mask, SearchRecord& record, bool clearArchive) {
  // A new search ends the old one even when it finds nothing, so that a
  // findNextFile after a failed start cannot go on with an earlier listing.
  record.pending.clear();
  record.next = 0;
  std::vector<SearchRecord::Entry> entries;
  if (uint16_t code = searchFolder(pattern, mask, entries, clearArchive)) return settle(code);
  record.pending = std::move(entries);
  record.next = 1;
  fillRecord(record, record.pending[0]);
  return settle(0);
}

}  // namespace

uint16_t findFirstFile(std::string_view pattern, uint8_t mask, SearchRecord& record) {
  return startSearch(pattern, mask, record, false);
}

uint16_t findFirstFileClearingArchive(std::string_view pattern, uint8_t mask, SearchRecord& record) {
  return startSearch(pattern, mask, record, true);
}

uint16_t findAllNames(std::string_view pattern, uint8_t mask, std::vector<std::string>& names,
                      const NameSet* known) {
  names.clear();
  uint16_t code = findAllNames(pattern, mask, [&](std::string_view name) { names.emplace_back(name); }, known);
  if (code) names.clear();
  return code;
}

uint16_t findAllNames(std::string_view pattern, uint8_t mask, const std::function<void(std::string_view)>& take,
                      const NameSet* known, std::vector<std::string>* unnamed, std::vector<std::string>* added) {
  ResolvedPath folder;
  std::string_view namePattern;
  uint16_t notFound;
  if (uint16_t code = searchPlace(pattern, mask, folder, namePattern, notFound)) return settle(code);
  // The dots go first, once the folder has been opened: a folder that cannot
  // be read hands on nothing.
  KnownNames names;
  if (known) {
    names.set = known;
    names.ordered = inSearchOrder(*known);
    names.last = nameCount(*known);
  }
  std::vector<std::string_view> dots = dotsOf(folder, namePattern, mask);
  bool reading = true;
  bool any = false;
  auto takeAfterDots = [&](const FolderEntry& entry) {
    if (reading) {
      reading = false;
      for (std::string_view dot : dots) take(dot);
    }
    any = true;
    take(entry.name);
    // Merged with ordered known names, an entry tells whether it is one.
    if (added && known && !(names.ordered ? entry.known : containsName(*known, entry.name)))
      added->emplace_back(entry.name);
  };
  ReadOptions options;
  options.unnamed = unnamed;
  if (!readFolderEntries(folder.host, -1, namePattern, mask, options, known ? &names : nullptr, takeAfterDots))
    return settle(errPathNotFound);
  if (reading)
    for (std::string_view dot : dots) take(dot);
  return settle(any || !dots.empty() ? 0 : notFound);
}

uint16_t clearArchiveBits(std::string_view pattern, uint8_t mask,
                          const std::function<void(std::string_view name, uint8_t attribute)>& take) {
  ResolvedPath folder;
  std::string_view namePattern;
  uint16_t notFound;
  if (uint16_t code = searchPlace(pattern, mask, folder, namePattern, notFound)) return settle(code);
  // The folder is read whole before its first entry is handed on, as a
  // search reads it: the dots then come first, as a search gives them.
  bool any = false;
  std::vector<std::string_view> dots = dotsOf(folder, namePattern, mask);
  bool reading = true;
  auto takeAfterDots = [&](const FolderEntry& entry) {
    if (reading) {
      reading = false;
      for (std::string_view dot : dots) take(dot, attrDirectory);
    }
    any = true;
    take(entry.name, entry.attribute);
  };
  if (!clearArchiveBitsInInodeOrder(folder.host, namePattern, mask, !folder.writeProtected, takeAfterDots))
    return settle(errPathNotFound);
  if (reading)
    for (std::string_view dot : dots) take(dot, attrDirectory);
  return settle(any || !dots.empty() ? 0 : notFound);
}

uint16_t findNextFile(SearchRecord& record) {
  if (record.next >= record.pending.size()) return settle(errNoMoreFiles);
  fillRecord(record, record.pending[record.next++]);
  return settle(0);
}

FolderState folderStateOf(std::string_view path) {
  FolderState state;
  std::string folderPath(path);
  if (!folderPath.empty() && folderPath.back() == ':') folderPath += '.';
  ResolvedPath folder = resolvePath(folderPath);
  struct stat st;
  if (folder.error || !folder.exists || stat(folder.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return state;
  auto nanoseconds = [](const struct timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  state.known = true;
  state.device = st.st_dev;
  state.inode = st.st_ino;
  state.modified = nanoseconds(st.st_mtim);
  state.changed = nanoseconds(st.st_ctim);
  return state;
}

uint16_t getFileAttributes(std::string_view path, uint8_t& attribute) {
  ResolvedPath resolved = resolveForReading(path);
  if (resolved.error) return settle(resolved.error);
  struct stat st;
  if (!resolved.exists || stat(resolved.host.c_str(), &st) != 0) return settle(errFileNotFound);
  attribute = attributesOf(resolved.host, st);
  return settle(0);
}

uint16_t setFileAttributes(std::string_view path, uint8_t attribute) {
  for (;;) {
    ResolvedPath resolved = resolvePath(path);
    uint16_t code = resolved.error;
    if (!code && !resolved.exists) code = errFileNotFound;
    if (!code && resolved.writeProtected) code = errWriteProtected;
    if (!code) code = storeAttributes(resolved.host, attribute);
    if (!isCriticalError(code) || !retryAfterCriticalError(code, resolved.drive, true)) return settle(code);
  }
}

}  // namespace platform
