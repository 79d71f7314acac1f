// Reading one host folder for a directory search, on several threads when it
// is large.
#include "platform/dos/folder_read.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/dos/attributes.h"
#include "platform/dos/folder_batch.h"
#include "platform/cp437.h"
#include "platform/dos/dos_names.h"

namespace platform {

namespace {

constexpr unsigned workerLimit = 8;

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

// The threads that read the entries of queued batches.
enum class ReadingThread {
  own,      ///< started for the reading, it ends with it
  listing,  ///< the thread that read the folder's names, once it has read them all
};

// Reads the entries of batch after batch until the folder is read to its end
// and no batch is left.
void readQueuedEntries(const FolderReading& reading, BatchQueue& queue, ReadingThread thread) {
  // The reads and writes of extended attributes take paths, and the kernel
  // walks every component of each. A thread of its own may have a current
  // directory of its own: in the folder, each walk is one name long. Where
  // the host refuses, whole paths do the same.
  const bool inFolder = thread == ReadingThread::own && unshare(CLONE_FS) == 0 && fchdir(reading.folderFd) == 0;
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
  // Packed: twelve bytes a name, not sixteen, at the moment a large
  // folder's reading holds the most.
  struct __attribute__((packed)) Key {
    uint64_t head;  ///< the first eight upper-case bytes, the first highest; 0 past the end
    uint32_t index;
  };
  std::size_t count = 0;
  for (const Batch& batch : batches) count += batch.size();
  auto nameOf = [&](uint32_t index) { return batches[index / batchSize].dosName(index % batchSize); };
  std::vector<Key> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view name = nameOf(static_cast<uint32_t>(i));
    uint64_t head = 0;
    for (std::size_t at = 0; at < 8; ++at)
      head = head << 8 | (at < name.size() ? static_cast<unsigned char>(upperAscii(name[at])) : 0u);
    keys[i] = {head, static_cast<uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    if (int byName = compareInSearchOrder(nameOf(a.index), nameOf(b.index))) return byName < 0;
    return a.index < b.index;
  });
  std::vector<uint32_t> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index;
  return order;
}

// The folder's entries as the host gives them, a block at a time: one
// getdents64 call a block, on the descriptor itself (no stream over a copy
// of it, which would cost the folder calls of its own).
struct HostEntries {
  int fd;
  alignas(8) char block[32768];
  long size = 0;
  long at = 0;
};

// The next entry, or null at the end; a host failure ends the entries, as
// it ends a readdir.
const dirent64* nextHostEntry(HostEntries& entries) {
  if (entries.at >= entries.size) {
    entries.size = getdents64(entries.fd, entries.block, sizeof entries.block);
    entries.at = 0;
    if (entries.size <= 0) return nullptr;
  }
  const auto* entry = reinterpret_cast<const dirent64*>(entries.block + entries.at);
  entries.at += entry->d_reclen;
  return entry;
}

// Starts the threads that read the entries of the queued batches.
void startWorkers(const FolderReading& reading, BatchQueue& queue, std::vector<std::thread>& workers) {
  // At least one, so that the reading of names and of details overlap.
  unsigned count = hostWorkerCount(1);
  for (unsigned k = 0; k < count; ++k) {
    // Without another thread the rest is read on this one: slower, the same result.
    try {
      workers.emplace_back(readQueuedEntries, std::cref(reading), std::ref(queue), ReadingThread::own);
    } catch (const std::system_error&) {
      break;
    }
  }
}

// Hands the batch to the threads that read the entries; `batch` is empty
// again afterwards.
void handOver(BatchQueue& queue, Batch& batch) {
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.batches.push_back(std::move(batch));
  }
  queue.added.notify_one();
  batch = Batch();
}

// Tells the threads that read the entries that no batch is to come.
void completeQueue(BatchQueue& queue) {
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.complete = true;
  }
  queue.added.notify_all();
}

// The batches of a listing while its names are read: the one being filled,
// and the queue that takes each full one, with the threads that the first
// full one starts.
struct BatchFilling {
  const FolderReading& reading;
  BatchQueue& queue;
  std::vector<std::thread>& workers;
  Batch batch;
  std::size_t costly = 0;  ///< entries so far that need calls of their own
};

void addEntry(BatchFilling& filling, std::string_view hostName, std::string_view dosName, uint8_t type) {
  if (filling.batch.size() == batchSize) {
    handOver(filling.queue, filling.batch);
    // Threads only once a batch's worth of entries needs calls of its own.
    if (filling.workers.empty() && filling.costly >= batchSize)
      startWorkers(filling.reading, filling.queue, filling.workers);
  }
  // Without details a folder whose bits are left to the caller needs nothing read.
  const bool costly = filling.reading.options.details || type != DT_DIR || !filling.reading.options.walking ||
                      !filling.reading.options.folderBitsLeft;
  filling.costly += costly;
  filling.batch.add(hostName, dosName, type);
}

// Notes an entry that no search can give, for a reading that names them. Its
// hidden and system bits are never read: a name DOS cannot hold is named
// whatever they are.
void noteUnnamed(const FolderReading& reading, std::string_view hostName, uint8_t type) {
  if (!reading.options.unnamed || hostName.front() == '.') return;
  if (type == DT_DIR && !(reading.mask & attrDirectory)) return;
  reading.options.unnamed->push_back(shownDosName(hostName));
}

// Reads the folder's names to its end and puts the entries whose DOS names
// match into the batches, the last one handed over too. With `setAside`,
// the entries are offered to it a window at a time first, and those it
// takes stay out.
void listNames(HostEntries& entries, std::string_view namePattern, const SetAside& setAside,
               BatchFilling& filling) {
  std::vector<ListedEntry> window(setAside ? namesAtOnce : 1);
  std::vector<uint8_t> aside(window.size());
  std::size_t waiting = 0;
  auto offer = [&] {
    setAside(window, waiting, aside);
    for (std::size_t i = 0; i < waiting; ++i)
      if (!aside[i]) addEntry(filling, window[i].hostName, window[i].dosName, window[i].type);
    waiting = 0;
  };
  std::string dosName;
  const bool everyName = namePattern == "*.*";
  while (const dirent64* hostEntry = nextHostEntry(entries)) {
    std::string_view hostName = hostEntry->d_name;
    if (hostName == "." || hostName == "..") continue;
    if (!dosNameOf(hostName, dosName)) {
      noteUnnamed(filling.reading, hostName, hostEntry->d_type);
      continue;
    }
    if (!everyName && !matchesPattern(dosName, namePattern)) continue;
    if (!setAside) {
      addEntry(filling, hostName, dosName, hostEntry->d_type);
      continue;
    }
    ListedEntry& entry = window[waiting++];
    entry.hostName = hostName;
    entry.dosName = dosName;
    entry.type = hostEntry->d_type;
    if (waiting == window.size()) offer();
  }
  if (waiting > 0) offer();
  if (filling.batch.size() > 0) handOver(filling.queue, filling.batch);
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
bool readBatches(const std::string& host, int folderFd, std::string_view namePattern, uint8_t mask,
                 const ReadOptions& options, const KnownNames* known, const SetAside& setAside,
                 std::deque<Batch>& batches, std::vector<uint32_t>& order) {
  const int fd = folderFd >= 0 ? folderFd : open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  auto entries = std::make_unique<HostEntries>();
  entries->fd = fd;
  ReadOptions readingOptions = options;
  readingOptions.clearArchive = options.clearArchive && options.details;
  std::atomic<bool> ownGuess{false};
  FolderReading reading{fd,
                        host == "/" ? std::string() : host,
                        mask,
                        readingOptions,
                        readingOptions.clearArchive && attributeWritesKeepFiles(host),
                        known,
                        options.unstoredGuess ? *options.unstoredGuess : ownGuess};
  BatchQueue queue;
  std::vector<std::thread> workers;
  BatchFilling filling{reading, queue, workers, Batch()};
  listNames(*entries, namePattern, setAside, filling);
  completeQueue(queue);
  // Only the names are read here, the details are still being written.
  order = nameOrder(queue.batches);
  readQueuedEntries(reading, queue, ReadingThread::listing);
  for (std::thread& worker : workers) worker.join();
  if (folderFd < 0) close(fd);
  for (Batch& batch : queue.batches) std::vector<uint8_t>().swap(batch.types);
  batches = std::move(queue.batches);
  return true;
}

bool kept(const Batch& batch, std::size_t at, uint8_t mask) {
  return batch.found[at] != entryMissing && !(batch.attributes[at] & maskedBits & ~mask);
}

FolderEntry entryOf(const Batch& batch, std::size_t at) {
  FolderEntry entry;
  entry.name = batch.dosName(at);
  entry.hostName = batch.hostName(at);
  entry.attribute = batch.attributes[at];
  entry.size = batch.sizes.empty() ? 0 : batch.sizes[at];
  entry.ownFolder = batch.found[at] == entryOwnFolder;
  return entry;
}

}  // namespace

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

bool inSearchOrder(const NameSet& names) {
  for (uint32_t i = 1; i < nameCount(names); ++i)
    if (compareInSearchOrder(nameAt(names, i - 1), nameAt(names, i)) > 0) return false;
  return true;
}

unsigned hostWorkerCount(unsigned minimum) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  unsigned processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                           ? static_cast<unsigned>(CPU_COUNT(&allowed))
                           : std::thread::hardware_concurrency();
  return std::clamp(std::max(processors, 1u) - 1, minimum, workerLimit);
}

// A second run lists a folder of a million names of which all but a few are
// in the list it made before, in the same order. Those names are only marked
// against their line as the folder gives them, and come out in the order of
// that list, merged with the others (read and sorted as any listing's): a
// few bytes a thousand names instead of tens a name, and no sort of them.
bool readFolderEntries(const std::string& host, int folderFd, std::string_view namePattern, uint8_t mask,
                       const ReadOptions& options, const KnownNames* known,
                       const std::function<void(const FolderEntry&)>& take) {
  std::deque<Batch> batches;
  std::vector<uint32_t> order;
  const bool merging = known && known->set && known->ordered && !options.details && known->first < known->last;
  if (!merging) {
    if (!readBatches(host, folderFd, namePattern, mask, options, options.details ? nullptr : known, nullptr, batches,
                     order))
      return false;
    for (uint32_t i : order) {
      const Batch& batch = batches[i / batchSize];
      if (kept(batch, i % batchSize, mask)) take(entryOf(batch, i % batchSize));
    }
    return true;
  }

  const NameSet& set = *known->set;
  const uint32_t first = known->first;
  const uint32_t count = known->last - first;
  std::vector<uint64_t> marked((count + 63) / 64);
  auto isMarked = [&](uint32_t place) { return (marked[place / 64] >> (place % 64)) & 1; };
  // A known file needs nothing read unless its entry is a link or of unknown
  // type; one that comes twice is listed as any other the second time, and a
  // folder is read as any other, for it is no file of the known ones.
  std::string keys[namesAtOnce];
  std::string_view names[namesAtOnce];
  uint32_t indexes[namesAtOnce];
  auto setAside = [&](const std::vector<ListedEntry>& window, std::size_t waiting, std::vector<uint8_t>& aside) {
    for (std::size_t i = 0; i < waiting; ++i) {
      keys[i].assign(known->prefix);
      keys[i].append(window[i].dosName);
      names[i] = keys[i];
    }
    nameIndexes(set, names, waiting, indexes);
    for (std::size_t i = 0; i < waiting; ++i) {
      const ListedEntry& entry = window[i];
      const uint32_t place = indexes[i] - first;
      aside[i] = entry.type != DT_DIR && !needsStat(entry.type) && indexes[i] != noName && indexes[i] >= first &&
                 place < count && !isMarked(place);
      if (!aside[i]) continue;
      const uint8_t attribute = hiddenByName(entry.hostName) ? attrHidden : 0;
      if ((attribute & maskedBits & ~mask) == 0) marked[place / 64] |= uint64_t{1} << (place % 64);
    }
  };
  if (!readBatches(host, folderFd, namePattern, mask, options, known, setAside, batches, order)) return false;
  std::size_t next = 0;
  std::string key;
  auto takeOthersBefore = [&](std::string_view name) {
    for (; next < order.size(); ++next) {
      const Batch& batch = batches[order[next] / batchSize];
      const std::size_t at = order[next] % batchSize;
      if (!name.empty() && compareInSearchOrder(batch.dosName(at), name) >= 0) return;
      if (!kept(batch, at, mask)) continue;
      FolderEntry entry = entryOf(batch, at);
      // A known name read from the folder: a link, or one that came twice.
      if (!(entry.attribute & attrDirectory)) {
        key.assign(known->prefix).append(entry.name);
        entry.known = containsName(set, key);
      }
      take(entry);
    }
  };
  for (uint32_t place = 0; place < count; ++place) {
    if (!isMarked(place)) continue;
    FolderEntry entry;
    entry.name = nameAt(set, first + place).substr(known->prefix.size());
    entry.attribute = hiddenByName(entry.name) ? attrHidden : 0;
    entry.known = true;
    takeOthersBefore(entry.name);
    take(entry);
  }
  takeOthersBefore({});
  return true;
}

bool readFolder(const std::string& host, std::string_view namePattern, uint8_t mask, bool details,
                std::vector<SearchRecord::Entry>& entries, bool clearArchive, const NameSet* known) {
  ReadOptions options;
  options.details = details;
  options.clearArchive = clearArchive;
  KnownNames names;
  names.set = known;
  entries.clear();
  return readFolderEntries(host, -1, namePattern, mask, options, known ? &names : nullptr,
                           [&](const FolderEntry& entry) {
                             entries.push_back({std::string(entry.name), entry.attribute, entry.size});
                           });
}

}  // namespace platform
