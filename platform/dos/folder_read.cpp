// Reading one host folder for a directory search, on several threads when it
// is large.
#include "platform/dos/folder_read.h"

#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/dos/attributes.h"
#include "platform/cp437.h"
#include "platform/dos/drives.h"

namespace platform {

namespace {

uint32_t dosSize(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return 0;
  if (st.st_size >= 0x100000000LL) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(st.st_size);
}

// The folder is read in batches of this many consecutive entries; a folder
// of more than one batch gets threads of its own to read the details.
constexpr std::size_t batchSize = 256;
constexpr unsigned workerLimit = 8;

constexpr uint8_t maskedBits = attrHidden | attrSystem | attrDirectory;

// What a read of the folder needs of each entry, shared by its threads.
struct FolderReading {
  int folderFd;
  std::string prefix;  ///< the host folder, "" for the root
  uint8_t mask;
  bool details;
  bool clearArchive;     ///< clear the archive bits of the entries found
  bool writesKeepFiles;  ///< as attributeWritesKeepFiles says it for the folder
  const NameSet* known;  ///< names whose stored bits are not read
  /// Clearing: the last batch read held mostly files with no attributes
  /// stored, so the next ones are written without a read first (see
  /// readEntries); any thread sets it after each batch.
  mutable std::atomic<bool> mostlyUnstored{false};
};

// A run of consecutive entries of a listing, in the host's order. The names
// stay as the folder gave them; the details are written by the one thread
// that takes the batch.
struct Batch {
  std::vector<std::string> hostNames;
  std::vector<std::string> dosNames;
  std::vector<uint8_t> types;  ///< d_type of each entry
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

// Whether the folder's own entry type says enough: a link is known only by
// what it points to, and some file systems give no type at all.
bool needsStat(uint8_t type) { return type == DT_LNK || type == DT_UNKNOWN; }

// The attribute bits that decide whether the mask leaves the entry out:
// directory from the entry type (a stat only when that is not enough), hidden
// from a dot name, then hidden and system as stored, read only when the mask
// leaves one of them out and the entry is not out already.
bool readFilterBits(const FolderReading& reading, const std::string& hostName, const std::string& dosName,
                    uint8_t type, std::string& host, uint8_t& attribute) {
  bool directory = type == DT_DIR;
  if (needsStat(type)) {
    struct stat st;
    if (fstatat(reading.folderFd, hostName.c_str(), &st, 0) != 0) return false;
    directory = S_ISDIR(st.st_mode);
  }
  attribute = directory ? attrDirectory : 0;
  if (hostName[0] == '.') attribute |= attrHidden;
  if ((attribute & maskedBits & ~reading.mask) == 0 && (~reading.mask & (attrHidden | attrSystem)) &&
      !(reading.known && containsName(*reading.known, dosName))) {
    host += hostName;
    attribute |= storedHiddenAndSystem(host);
  }
  return true;
}

// Clears the archive bit of an entry the mask keeps, reading it first unless
// the guess says it has nothing stored; `attribute` is the byte as it reads
// afterwards. Returns whether the entry bears the guess out: a file that had
// nothing stored, found so by the write or by the read alone.
bool clearArchiveOf(const FolderReading& reading, const std::string& host, const struct stat& st, bool guessUnstored,
                    uint8_t& attribute) {
  // A dot name is hidden by itself: where the mask leaves hidden entries out,
  // such a file is neither written nor kept, whatever is stored.
  const std::size_t nameStart = host.find_last_of('/') + 1;  // 0 for a name alone
  const bool outByName = !(reading.mask & attrHidden) && host[nameStart] == '.';
  const bool tried = guessUnstored && !outByName && !S_ISDIR(st.st_mode);
  if (tried && clearArchiveOfUnstored(host, st, reading.writesKeepFiles, attribute)) return true;
  bool nothingStored = false;
  attribute = attributesOf(host, st, nothingStored);
  // Written here, by the thread that has just read the entry, with the stat
  // it has just taken; an entry the mask leaves out is not written.
  if ((attribute & attrArchive) && (attribute & maskedBits & ~reading.mask) == 0 &&
      storeAttributes(host, static_cast<uint8_t>(attribute & ~attrArchive), st, reading.writesKeepFiles) == 0)
    attribute = static_cast<uint8_t>(attribute & ~attrArchive);
  // A write that found nothing to create where nothing is stored (a file
  // system without extended attributes) speaks against the guess as well.
  return nothingStored && !tried && !S_ISDIR(st.st_mode);
}

// Reads what the listing needs of every entry of the batch: the stat and the
// attribute byte with details, the filter's bits without. `inFolder`: the
// calling thread's current directory is the folder, and the entries are
// named by their names alone.
void readEntries(const FolderReading& reading, Batch& batch, bool inFolder) {
  std::size_t count = batch.hostNames.size();
  batch.attributes.assign(count, 0);
  batch.sizes.assign(count, 0);
  batch.found.assign(count, 0);
  std::string host = inFolder ? std::string() : reading.prefix + "/";
  std::size_t stem = host.size();
  std::size_t files = 0;
  std::size_t unstored = 0;
  const bool guessUnstored = reading.mostlyUnstored.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < count; ++i) {
    host.resize(stem);
    if (!reading.details) {
      batch.found[i] = readFilterBits(reading, batch.hostNames[i], batch.dosNames[i], batch.types[i], host,
                                      batch.attributes[i]);
      continue;
    }
    struct stat st;
    if (fstatat(reading.folderFd, batch.hostNames[i].c_str(), &st, 0) != 0) continue;
    host += batch.hostNames[i];
    uint8_t attribute;
    if (reading.clearArchive) {
      files += !S_ISDIR(st.st_mode);
      unstored += clearArchiveOf(reading, host, st, guessUnstored, attribute);
    } else {
      attribute = attributesOf(host, st);
    }
    batch.attributes[i] = attribute;
    batch.sizes[i] = dosSize(st);
    batch.found[i] = 1;
  }
  // The files of a folder never marked have no attributes stored: their
  // write then needs no read first, and a read would cost each file one more
  // call. Where most files were marked before, the read comes first, as a
  // write that finds attributes stored would be a call in vain.
  if (files > 0) reading.mostlyUnstored.store(unstored * 2 > files, std::memory_order_relaxed);
}

// Reads the entries of batch after batch until the folder is read to its end
// and no batch is left. `ownThread`: a thread started for the reading, which
// ends with it.
void readQueuedEntries(const FolderReading& reading, BatchQueue& queue, bool ownThread) {
  // The reads and writes of extended attributes take paths, and the kernel
  // walks every component of each. A thread of its own may have a current
  // directory of its own: in the folder, each walk is one name long. Where
  // the host refuses, whole paths do the same.
  const bool inFolder = ownThread && unshare(CLONE_FS) == 0 && fchdir(reading.folderFd) == 0;
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock<std::mutex> hold(queue.lock);
      queue.added.wait(hold, [&] { return queue.taken < queue.batches.size() || queue.complete; });
      if (queue.taken == queue.batches.size()) return;
      batch = &queue.batches[queue.taken++];
    }
    readEntries(reading, *batch, inFolder);
  }
}

// Compares two names as a listing orders them: by upper-case name byte by
// byte, then by name.
int compareInSearchOrder(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    unsigned char x = static_cast<unsigned char>(upperAscii(a[i]));
    unsigned char y = static_cast<unsigned char>(upperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// An entry of the folder as its listing meets it.
struct ListedEntry {
  std::string hostName;
  std::string dosName;
  uint8_t type;  ///< d_type
};

// Takes entries aside from the batches: told the first `count` entries of the
// window, it sets aside[i] for each entry it takes (see readBatches).
using SetAside = std::function<void(const std::vector<ListedEntry>& window, std::size_t count,
                                    std::vector<uint8_t>& aside)>;

// The order of a listing's entries: by upper-case name byte by byte, then by
// name, then as the folder gave them. Each name's first eight bytes in upper
// case make one number beside its place, so that most comparisons of a large
// folder's sort are of two numbers side by side instead of two names far
// apart in memory.
std::vector<uint32_t> nameOrder(const std::deque<Batch>& batches) {
  std::vector<const std::string*> names;
  for (const Batch& batch : batches)
    for (const std::string& name : batch.dosNames) names.push_back(&name);
  struct Key {
    uint64_t head;  ///< the first eight upper-case bytes, the first highest; 0 past the end
    uint32_t index;
  };
  std::vector<Key> keys(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = *names[i];
    uint64_t head = 0;
    for (std::size_t at = 0; at < 8; ++at)
      head = head << 8 | (at < name.size() ? static_cast<unsigned char>(upperAscii(name[at])) : 0u);
    keys[i] = {head, static_cast<uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    if (int byName = compareInSearchOrder(*names[a.index], *names[b.index])) return byName < 0;
    return a.index < b.index;
  });
  std::vector<uint32_t> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index;
  return order;
}

// With details each entry costs a stat and one or two reads of extended
// attributes, names alone still one read, a few microseconds in the kernel
// apiece, and the tracker lists folders of a hundred thousand files. So the
// entries of a large folder are read on other threads while this one goes on
// reading names and then puts them in order.
// The threads do the host's I/O only and are joined here: the programs above
// stay single-threaded, and they get the same entries in the same order with
// the same details as when read one by one.
// `setAside` takes the entries that need nothing read (it is told the host
// name, the DOS name and the entry type); the others go into the batches,
// which come back with their details and the order of their names.
bool readBatches(const std::string& host, std::string_view namePattern, uint8_t mask, bool details,
                 bool clearArchive, const NameSet* known, const SetAside& setAside, std::deque<Batch>& batches,
                 std::vector<uint32_t>& order) {
  DIR* dir = opendir(host.c_str());
  if (!dir) return false;
  clearArchive = clearArchive && details;
  FolderReading reading{dirfd(dir), host == "/" ? std::string() : host, mask, details, clearArchive,
                        clearArchive && attributeWritesKeepFiles(host), known};
  BatchQueue queue;
  std::vector<std::thread> workers;
  auto startWorkers = [&] {
    // At least one, so that the reading of names and of details overlap.
    unsigned count = hostWorkerCount(1);
    for (unsigned k = 0; k < count; ++k) {
      // Without another thread the rest is read on this one: slower, the same result.
      try {
        workers.emplace_back(readQueuedEntries, std::cref(reading), std::ref(queue), true);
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
  auto add = [&](std::string_view hostName, const std::string& dosName, uint8_t type) {
    if (filling.hostNames.size() == batchSize) {
      handOver(filling);
      if (workers.empty()) startWorkers();
    }
    filling.hostNames.emplace_back(hostName);
    filling.dosNames.push_back(dosName);
    filling.types.push_back(type);
  };
  // The entries offered to setAside a window at a time.
  std::vector<ListedEntry> window(setAside ? namesAtOnce : 1);
  std::vector<uint8_t> aside(window.size());
  std::size_t waiting = 0;
  auto offer = [&] {
    setAside(window, waiting, aside);
    for (std::size_t i = 0; i < waiting; ++i)
      if (!aside[i]) add(window[i].hostName, window[i].dosName, window[i].type);
    waiting = 0;
  };
  std::string dosName;
  while (dirent* hostEntry = readdir(dir)) {
    std::string_view hostName = hostEntry->d_name;
    if (hostName == "." || hostName == "..") continue;
    if (!dosNameOf(hostName, dosName) || !matchesPattern(dosName, namePattern)) continue;
    if (!setAside) {
      add(hostName, dosName, hostEntry->d_type);
      continue;
    }
    ListedEntry& entry = window[waiting++];
    entry.hostName = hostName;
    entry.dosName = dosName;
    entry.type = hostEntry->d_type;
    if (waiting == window.size()) offer();
  }
  if (waiting > 0) offer();
  if (!filling.hostNames.empty()) handOver(filling);
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.complete = true;
  }
  queue.added.notify_all();
  // Only the names are read here, the details are still being written.
  order = nameOrder(queue.batches);
  readQueuedEntries(reading, queue, false);
  for (std::thread& worker : workers) worker.join();
  closedir(dir);
  // The host names served the reads only; a folder of a million entries
  // holds tens of megabytes of them.
  for (Batch& batch : queue.batches) {
    std::vector<std::string>().swap(batch.hostNames);
    std::vector<uint8_t>().swap(batch.types);
  }
  batches = std::move(queue.batches);
  return true;
}

// Calls `visit` with the batch and place of every entry of `order` that the
// mask keeps, in that order.
template <typename Visit>
void visitKept(std::deque<Batch>& batches, const std::vector<uint32_t>& order, uint8_t mask, Visit visit) {
  for (uint32_t i : order) {
    Batch& batch = batches[i / batchSize];
    std::size_t at = i % batchSize;
    if (batch.found[at] && !(batch.attributes[at] & maskedBits & ~mask)) visit(batch, at);
  }
}

// True when the names are in the order of a listing (as a list written from
// one is).
bool inSearchOrder(const NameSet& names) {
  for (uint32_t i = 1; i < nameCount(names); ++i)
    if (compareInSearchOrder(nameAt(names, i - 1), nameAt(names, i)) > 0) return false;
  return true;
}

}  // namespace

unsigned hostWorkerCount(unsigned minimum) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  unsigned processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                           ? static_cast<unsigned>(CPU_COUNT(&allowed))
                           : std::thread::hardware_concurrency();
  return std::clamp(std::max(processors, 1u) - 1, minimum, workerLimit);
}

bool readFolder(const std::string& host, std::string_view namePattern, uint8_t mask, bool details,
                std::vector<SearchRecord::Entry>& entries, bool clearArchive,
                const NameSet* known) {
  std::deque<Batch> batches;
  std::vector<uint32_t> order;
  if (!readBatches(host, namePattern, mask, details, clearArchive, known, nullptr, batches, order)) return false;
  entries.clear();
  entries.reserve(order.size());
  visitKept(batches, order, mask, [&](Batch& batch, std::size_t at) {
    entries.push_back({std::move(batch.dosNames[at]), batch.attributes[at], batch.sizes[at]});
  });
  return true;
}

// A second run lists a folder of a million names of which all but a few are
// in the list it made before, in the same order. Those names are only marked
// against their line as the folder gives them, and come out in the order of
// that list, merged with the others (read and sorted as any listing's): a
// few bytes a thousand names instead of tens a name, and no sort of them.
bool readFolderNames(const std::string& host, std::string_view namePattern, uint8_t mask, const NameSet* known,
                     const std::function<void(std::string_view)>& take) {
  if (!known || !inSearchOrder(*known)) {
    std::vector<SearchRecord::Entry> entries;
    if (!readFolder(host, namePattern, mask, false, entries, false, known)) return false;
    for (const SearchRecord::Entry& entry : entries) take(entry.name);
    return true;
  }
  const uint32_t count = nameCount(*known);
  std::vector<uint64_t> marked((count + 63) / 64);
  auto isMarked = [&](uint32_t index) { return (marked[index / 64] >> (index % 64)) & 1; };
  // A known name needs nothing read unless its entry is a link or of unknown
  // type; one that comes twice is listed as any other the second time.
  std::string_view names[namesAtOnce];
  uint32_t indexes[namesAtOnce];
  auto setAside = [&](const std::vector<ListedEntry>& window, std::size_t count, std::vector<uint8_t>& aside) {
    for (std::size_t i = 0; i < count; ++i) names[i] = window[i].dosName;
    nameIndexes(*known, names, count, indexes);
    for (std::size_t i = 0; i < count; ++i) {
      const ListedEntry& entry = window[i];
      aside[i] = !needsStat(entry.type) && indexes[i] != noName && !isMarked(indexes[i]);
      if (!aside[i]) continue;
      uint8_t attribute = entry.type == DT_DIR ? attrDirectory : 0;
      if (entry.hostName[0] == '.') attribute |= attrHidden;
      if ((attribute & maskedBits & ~mask) == 0) marked[indexes[i] / 64] |= uint64_t{1} << (indexes[i] % 64);
    }
  };
  std::deque<Batch> batches;
  std::vector<uint32_t> order;
  if (!readBatches(host, namePattern, mask, false, false, known, setAside, batches, order)) return false;
  std::vector<const std::string*> others;
  visitKept(batches, order, mask, [&](Batch& batch, std::size_t at) { others.push_back(&batch.dosNames[at]); });
  std::size_t next = 0;
  for (uint32_t index = 0; index < count; ++index) {
    if (!isMarked(index)) continue;
    std::string_view name = nameAt(*known, index);
    while (next < others.size() && compareInSearchOrder(*others[next], name) < 0) take(*others[next++]);
    take(name);
  }
  while (next < others.size()) take(*others[next++]);
  return true;
}

}  // namespace platform
