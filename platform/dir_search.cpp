// Directory search with DOS wildcards and attribute masks, and the attribute
// services over single paths.
#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>
#include <thread>

#include "platform/attributes.h"
#include "platform/cp437.h"
#include "platform/dos_errors.h"
#include "platform/drives.h"

namespace platform {

uint16_t lastDosError = 0;

namespace {

constexpr std::size_t patternLimit = 79;

// A name split at its last dot; "." and ".." have neither part.
void splitName(std::string_view name, std::string_view& base, std::string_view& extension) {
  if (name == "." || name == "..") {
    base = extension = {};
    return;
  }
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    base = name;
    extension = {};
  } else {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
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

uint32_t dosSize(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return 0;
  if (st.st_size >= 0x100000000LL) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(st.st_size);
}

// A folder smaller than this is read on the calling thread alone.
constexpr std::size_t parallelThreshold = 256;
constexpr unsigned workerLimit = 8;

// The attribute byte and size of the entries [begin, end) of a listing, and
// whether each is there (a link that points nowhere is not). Each call
// writes its own elements only.
void readDetails(int folderFd, const std::string& prefix, const std::vector<std::string>& hostNames,
                 std::vector<SearchRecord::Entry>& entries, std::vector<uint8_t>& found, std::size_t begin,
                 std::size_t end) {
  std::string host = prefix + "/";
  std::size_t stem = host.size();
  for (std::size_t i = begin; i < end; ++i) {
    struct stat st;
    if (fstatat(folderFd, hostNames[i].c_str(), &st, 0) != 0) continue;
    host.resize(stem);
    host += hostNames[i];
    entries[i].attribute = attributesOf(host, st);
    entries[i].size = dosSize(st);
    found[i] = 1;
  }
}

// Reads the details of every entry. Each entry costs a stat and one or two
// reads of extended attributes, a few microseconds in the kernel apiece, and
// the tracker lists folders of a hundred thousand files; so a large folder is
// read on up to eight threads, each over its own range of the listing. The
// threads do the host's I/O only and are joined here: the programs above
// stay single-threaded, and they get the same entries in the same order with
// the same details as when read one by one.
void readAllDetails(int folderFd, const std::string& prefix, const std::vector<std::string>& hostNames,
                    std::vector<SearchRecord::Entry>& entries, std::vector<uint8_t>& found) {
  std::size_t count = entries.size();
  unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, workerLimit);
  if (count <= parallelThreshold || workers == 1) {
    readDetails(folderFd, prefix, hostNames, entries, found, 0, count);
    return;
  }
  auto rangeStart = [&](unsigned k) { return count * k / workers; };
  std::vector<std::thread> threads;
  unsigned started = 1;
  for (; started < workers; ++started) {
    // Without another thread the rest is read here: slower, the same result.
    try {
      threads.emplace_back(readDetails, folderFd, std::cref(prefix), std::cref(hostNames), std::ref(entries),
                           std::ref(found), rangeStart(started), rangeStart(started + 1));
    } catch (const std::system_error&) {
      break;
    }
  }
  readDetails(folderFd, prefix, hostNames, entries, found, 0, rangeStart(1));
  readDetails(folderFd, prefix, hostNames, entries, found, rangeStart(started), count);
  for (std::thread& thread : threads) thread.join();
}

// Orders the entries by upper-case name byte by byte, then by name; the
// upper-case keys are made once per entry.
void sortByName(std::vector<SearchRecord::Entry>& entries) {
  std::vector<std::string> upper(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    upper[i] = entries[i].name;
    for (char& c : upper[i]) c = upperAscii(c);
  }
  std::vector<uint32_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    int byUpper = upper[a].compare(upper[b]);
    return byUpper != 0 ? byUpper < 0 : entries[a].name < entries[b].name;
  });
  std::vector<SearchRecord::Entry> sorted;
  sorted.reserve(entries.size());
  for (uint32_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

// Every search and attribute call ends here: its code is also lastDosError.
uint16_t settle(uint16_t code) {
  lastDosError = code;
  return code;
}

// Resolves a path to read from, putting a critical error (drive not ready) to
// the user while the system's handlers are in force.
ResolvedPath resolveForReading(std::string_view path) {
  for (;;) {
    ResolvedPath resolved = resolvePath(path);
    if (!isCriticalError(resolved.error) || !retryAfterCriticalError(resolved.error, resolved.drive, false))
      return resolved;
  }
}

void fillRecord(SearchRecord& record, const SearchRecord::Entry& entry) {
  record.name = entry.name;
  record.attribute = entry.attribute;
  record.size = entry.size;
}

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
  if (name == pattern && (name == "." || name == "..")) return true;
  std::string_view nameBase, nameExtension, patternBase, patternExtension;
  splitName(name, nameBase, nameExtension);
  std::size_t dot = pattern.rfind('.');
  if (dot == std::string_view::npos) {
    patternBase = pattern;
    patternExtension = {};
  } else {
    patternBase = pattern.substr(0, dot);
    patternExtension = pattern.substr(dot + 1);
  }
  return matchesPart(nameBase, patternBase) && matchesPart(nameExtension, patternExtension);
}

uint16_t findFirstFile(std::string_view pattern, uint8_t mask, SearchRecord& record) {
  // A new search ends the old one even when it finds nothing, so that a
  // findNextFile after a failed start cannot go on with an earlier listing.
  record.pending.clear();
  record.next = 0;
  if (pattern.size() > patternLimit) pattern = pattern.substr(0, patternLimit);
  std::size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  std::string_view folderPart = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  std::string_view namePattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  uint16_t notFound = hasWildcards(namePattern) ? errNoMoreFiles : errFileNotFound;

  std::string folderPath(folderPart.empty() ? std::string_view(".") : folderPart);
  if (folderPath.back() == ':') folderPath += '.';
  ResolvedPath folder = resolveForReading(folderPath);
  if (folder.error) return settle(folder.error);
  struct stat st;
  if (!folder.exists || stat(folder.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return settle(errPathNotFound);
  // Drives have no volume label: a search for the label alone finds nothing.
  if (mask == attrVolumeLabel || namePattern.empty()) return settle(notFound);

  // The names first, in the host's order; the details (stat and stored
  // attributes) after, on several threads for a large folder.
  DIR* dir = opendir(folder.host.c_str());
  if (!dir) return settle(errPathNotFound);
  std::vector<std::string> hostNames;
  std::vector<SearchRecord::Entry> entries;
  std::string dosName;
  while (dirent* hostEntry = readdir(dir)) {
    std::string_view hostName = hostEntry->d_name;
    if (hostName == "." || hostName == "..") continue;
    if (!dosNameOf(hostName, dosName) || !matchesPattern(dosName, namePattern)) continue;
    hostNames.emplace_back(hostName);
    entries.push_back({dosName, 0, 0});
  }
  std::vector<uint8_t> found(entries.size(), 0);
  std::string prefix = folder.host == "/" ? std::string() : folder.host;
  readAllDetails(dirfd(dir), prefix, hostNames, entries, found);
  closedir(dir);
  hostNames = {};

  // A link that points nowhere is left out, and so are the hidden, system and
  // directory entries that the mask does not ask for.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!found[i] || (entries[i].attribute & (attrHidden | attrSystem | attrDirectory) & ~mask)) continue;
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.resize(kept);
  sortByName(entries);
  if (!folder.isRoot && (mask & attrDirectory)) {
    std::vector<SearchRecord::Entry> dots;
    for (const char* dot : {".", ".."})
      if (matchesPattern(dot, namePattern)) dots.push_back({dot, attrDirectory, 0});
    entries.insert(entries.begin(), dots.begin(), dots.end());
  }
  if (entries.empty()) return settle(notFound);
  record.pending = std::move(entries);
  record.next = 1;
  fillRecord(record, record.pending[0]);
  return settle(0);
}

uint16_t findNextFile(SearchRecord& record) {
  if (record.next >= record.pending.size()) return settle(errNoMoreFiles);
  fillRecord(record, record.pending[record.next++]);
  return settle(0);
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
