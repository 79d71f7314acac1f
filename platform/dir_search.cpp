// Directory search with DOS wildcards and attribute masks, and the attribute
// services over single paths.
#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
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

// The folder is read in batches of this many consecutive entries; a folder
// of more than one batch gets threads of its own to read the details.
constexpr std::size_t batchSize = 256;
constexpr unsigned workerLimit = 8;

// A run of consecutive entries of a listing, in the host's order. The names
// stay as the folder gave them; the details are written by the one thread
// that takes the batch.
struct Batch {
  std::vector<std::string> hostNames;
  std::vector<std::string> dosNames;
  std::vector<uint8_t> attributes;
  std::vector<uint32_t> sizes;
  std::vector<uint8_t> found;  ///< 0 for a link that points nowhere
};

// The batches of a listing, handed from the thread that reads the folder to
// the threads that read the details. A deque keeps each batch in its place
// while more are added.
struct BatchQueue {
  std::mutex lock;
  std::condition_variable added;
  std::deque<Batch> batches;
  std::size_t taken = 0;
  bool complete = false;
};

// Reads the stat and the attribute byte of every entry of the batch.
void readDetails(int folderFd, const std::string& prefix, Batch& batch) {
  std::size_t count = batch.hostNames.size();
  batch.attributes.assign(count, 0);
  batch.sizes.assign(count, 0);
  batch.found.assign(count, 0);
  std::string host = prefix + "/";
  std::size_t stem = host.size();
  for (std::size_t i = 0; i < count; ++i) {
    struct stat st;
    if (fstatat(folderFd, batch.hostNames[i].c_str(), &st, 0) != 0) continue;
    host.resize(stem);
    host += batch.hostNames[i];
    batch.attributes[i] = attributesOf(host, st);
    batch.sizes[i] = dosSize(st);
    batch.found[i] = 1;
  }
}

// Reads the details of batch after batch until the folder is read to its
// end and no batch is left.
void readQueuedDetails(int folderFd, const std::string& prefix, BatchQueue& queue) {
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock<std::mutex> hold(queue.lock);
      queue.added.wait(hold, [&] { return queue.taken < queue.batches.size() || queue.complete; });
      if (queue.taken == queue.batches.size()) return;
      batch = &queue.batches[queue.taken++];
    }
    readDetails(folderFd, prefix, *batch);
  }
}

// The order of a listing's entries: by upper-case name byte by byte, then by
// name, then as the folder gave them; the upper-case keys are made once.
std::vector<uint32_t> nameOrder(const std::deque<Batch>& batches) {
  std::vector<const std::string*> names;
  for (const Batch& batch : batches)
    for (const std::string& name : batch.dosNames) names.push_back(&name);
  std::vector<std::string> upper(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    upper[i] = *names[i];
    for (char& c : upper[i]) c = upperAscii(c);
  }
  std::vector<uint32_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (int byUpper = upper[a].compare(upper[b])) return byUpper < 0;
    if (int byName = names[a]->compare(*names[b])) return byName < 0;
    return a < b;
  });
  return order;
}

// The entries of the host folder `host` whose names match, with their
// details, in name order; hidden, system and directory entries only when the
// mask asks for them. False when the folder cannot be read.
//
// Each entry costs a stat and one or two reads of extended attributes, a few
// microseconds in the kernel apiece, and the tracker lists folders of a
// hundred thousand files. So the details of a large folder are read on up to
// eight threads while this one goes on reading names and then puts them in
// order. The threads do the host's I/O only and are joined here: the
// programs above stay single-threaded, and they get the same entries in the
// same order with the same details as when read one by one.
bool readFolder(const std::string& host, std::string_view namePattern, uint8_t mask,
                std::vector<SearchRecord::Entry>& entries) {
  DIR* dir = opendir(host.c_str());
  if (!dir) return false;
  int folderFd = dirfd(dir);
  std::string prefix = host == "/" ? std::string() : host;
  BatchQueue queue;
  std::vector<std::thread> workers;
  auto startWorkers = [&] {
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, workerLimit);
    for (unsigned k = 0; k < count; ++k) {
      // Without another thread the rest is read on this one: slower, the same result.
      try {
        workers.emplace_back(readQueuedDetails, folderFd, std::cref(prefix), std::ref(queue));
      } catch (const std::system_error&) {
        break;
      }
    }
  };
  auto handOver = [&](Batch& batch) {
    {
      std::lock_guard<std::mutex> hold(queue.lock);
      queue.batches.push_back(std::move(batch));
    }
    queue.added.notify_one();
    batch = Batch();
  };

  Batch filling;
  std::string dosName;
  while (dirent* hostEntry = readdir(dir)) {
    std::string_view hostName = hostEntry->d_name;
    if (hostName == "." || hostName == "..") continue;
    if (!dosNameOf(hostName, dosName) || !matchesPattern(dosName, namePattern)) continue;
    if (filling.hostNames.size() == batchSize) {
      handOver(filling);
      if (workers.empty()) startWorkers();
    }
    filling.hostNames.emplace_back(hostName);
    filling.dosNames.push_back(dosName);
  }
  if (!filling.hostNames.empty()) handOver(filling);
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.complete = true;
  }
  queue.added.notify_all();
  // Only the names are read here, the details are still being written.
  std::vector<uint32_t> order = nameOrder(queue.batches);
  readQueuedDetails(folderFd, prefix, queue);
  for (std::thread& worker : workers) worker.join();
  closedir(dir);

  // A link that points nowhere is left out, and so are the hidden, system and
  // directory entries that the mask does not ask for.
  entries.clear();
  for (uint32_t i : order) {
    Batch& batch = queue.batches[i / batchSize];
    std::size_t at = i % batchSize;
    uint8_t attribute = batch.attributes[at];
    if (!batch.found[at] || (attribute & (attrHidden | attrSystem | attrDirectory) & ~mask)) continue;
    entries.push_back({std::move(batch.dosNames[at]), attribute, batch.sizes[at]});
  }
  return true;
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
  if (!readFolder(folder.host, namePattern, mask, entries)) return settle(errPathNotFound);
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
