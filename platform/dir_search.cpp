// Directory search with DOS wildcards and attribute masks, and the attribute
// services over single paths.
#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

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

std::string upperName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = upperAscii(c);
  return upper;
}

uint32_t dosSize(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return 0;
  if (st.st_size >= 0x100000000LL) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(st.st_size);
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

  std::vector<SearchRecord::Entry> entries;
  DIR* dir = opendir(folder.host.c_str());
  if (!dir) return settle(errPathNotFound);
  std::string prefix = folder.host == "/" ? std::string() : folder.host;
  std::string dosName;
  while (dirent* hostEntry = readdir(dir)) {
    std::string_view hostName = hostEntry->d_name;
    if (hostName == "." || hostName == "..") continue;
    if (!dosNameOf(hostName, dosName) || !matchesPattern(dosName, namePattern)) continue;
    std::string host = prefix + "/" + std::string(hostName);
    struct stat entryStat;
    if (stat(host.c_str(), &entryStat) != 0) continue;  // a link that points nowhere
    uint8_t attribute = attributesOf(host, entryStat);
    if (attribute & (attrHidden | attrSystem | attrDirectory) & ~mask) continue;
    entries.push_back({dosName, attribute, dosSize(entryStat)});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const SearchRecord::Entry& a, const SearchRecord::Entry& b) {
    std::string upperA = upperName(a.name), upperB = upperName(b.name);
    return upperA != upperB ? upperA < upperB : a.name < b.name;
  });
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
