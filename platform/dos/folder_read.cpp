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

// What a batch's entries are found to be.
constexpr uint8_t entryMissing = 0;    ///< a link that points nowhere, or gone
constexpr uint8_t entryFound = 1;
constexpr uint8_t entryOwnFolder = 2;  ///< walking: a folder reached through no link

// What a read of the folder needs of each entry, shared by its threads.
struct FolderReading {
  int folderFd;
  std::string prefix;  ///< the host folder, "" for the root
  uint8_t mask;
  ReadOptions options;
  bool writesKeepFiles;    ///< as attributeWritesKeepFiles says it for the folder
  const KnownNames* known; ///< names whose stored bits are not read
  /// Clearing: the last batch read held mostly files with no attributes
  /// stored, so the next ones are written without a read first (see
  /// readEntries); any thread sets it after each batch. The options' guess
  /// when they carry one, else the reading's own.
  std::atomic<bool>& mostlyUnstored;
};

// Names one after the other in one block of text: a batch of 256 names of
// at most 255 bytes each ends below 65,536.
struct PackedNames {
  std::string text;
  std::vector<uint16_t> ends;
};

std::string_view nameIn(const PackedNames& names, std::size_t i) {
  std::size_t start = i == 0 ? 0 : names.ends[i - 1];
  return std::string_view(names.text).substr(start, names.ends[i] - start);
}

void addTo(PackedNames& names, std::string_view name) {
  names.text.append(name);
  names.ends.push_back(static_cast<uint16_t>(names.text.size()));
}

// A run of consecutive entries of a listing, in the host's order. The names
// stay as the folder gave them; the details are written by the one thread
// that takes the batch.
struct Batch {
  PackedNames hostNames;
  /// The DOS names, once one of them differs from its host name (a name
  /// with characters beyond ASCII); until then the host names serve.
  PackedNames dosNames;
  bool ownDosNames = false;  ///< dosNames holds every entry's DOS name
  std::vector<uint8_t> types;  ///< d_type of each entry
  std::vector<uint8_t> attributes;
  std::vector<uint32_t> sizes;  ///< with details
  std::vector<uint8_t> found;   ///< entryMissing, entryFound or entryOwnFolder

  std::size_t size() const { return types.size(); }
  std::string_view hostName(std::size_t i) const { return nameIn(hostNames, i); }
  std::string_view dosName(std::size_t i) const {
    return ownDosNames ? nameIn(dosNames, i) : nameIn(hostNames, i);
  }

  void add(std::string_view hostName, std::string_view dosName, uint8_t type) {
    // The first name that differs, the batch's first one too, starts the DOS
    // names with those of the entries before it.
    if (!ownDosNames && dosName != hostName) {
      for (std::size_t i = 0; i < size(); ++i) addTo(dosNames, nameIn(hostNames, i));
      ownDosNames = true;
    }
    addTo(hostNames, hostName);
    if (ownDosNames) addTo(dosNames, dosName);
    types.push_back(type);
  }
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

// True when the known names hold the entry: `key` is the caller's buffer.
bool isKnown(const FolderReading& reading, std::string_view dosName, bool directory, std::string& key) {
  if (!reading.known || !reading.known->set) return false;
  key.assign(reading.known->prefix);
  key.append(dosName);
  if (directory && reading.options.walking) key += '\\';
  return containsName(*reading.known->set, key);
}

// Whether the entry is a folder, and one of its own when walking: an entry
// of unknown type is looked at without following a link first. False when
// it cannot be looked at.
bool typeOf(const FolderReading& reading, std::string_view hostName, uint8_t type, bool& directory,
            bool& ownFolder) {
  directory = type == DT_DIR;
  ownFolder = directory;
  if (!needsStat(type)) return true;
  const std::string name(hostName);
  struct stat st;
  if (reading.options.walking && type == DT_UNKNOWN) {
    if (fstatat(reading.folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(st.st_mode)) {
      directory = ownFolder = S_ISDIR(st.st_mode);
      return true;
    }
  }
  if (fstatat(reading.folderFd, name.c_str(), &st, 0) != 0) return false;
  directory = S_ISDIR(st.st_mode);
  ownFolder = false;
  return true;
}

// The attribute bits that decide whether the mask leaves the entry out:
// directory from the entry type (a stat only when that is not enough), hidden
// from a dot name, then hidden and system as stored, read only when the mask
// leaves one of them out and the entry is not out already. Returns what the
// entry was found to be.
uint8_t readFilterBits(const FolderReading& reading, std::string_view hostName, std::string_view dosName,
                       uint8_t type, std::string& host, std::string& key, uint8_t& attribute) {
  bool directory, ownFolder;
  if (!typeOf(reading, hostName, type, directory, ownFolder)) return entryMissing;
  attribute = directory ? attrDirectory : 0;
  if (hiddenByName(hostName)) attribute |= attrHidden;
  if ((attribute & maskedBits & ~reading.mask) == 0 && (~reading.mask & (attrHidden | attrSystem)) &&
      !isKnown(reading, dosName, directory, key)) {
    host += hostName;
    attribute |= storedHiddenAndSystem(host);
  }
  return ownFolder && reading.options.walking ? entryOwnFolder : entryFound;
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
  const bool outByName = !(reading.mask & attrHidden) && hiddenByName(std::string_view(host).substr(nameStart));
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
  std::size_t count = batch.size();
  batch.attributes.assign(count, 0);
  const bool sizes = reading.options.details && reading.options.sizes;
  if (sizes) batch.sizes.assign(count, 0);
  batch.found.assign(count, entryMissing);
  std::string host = inFolder ? std::string() : reading.prefix + "/";
  std::string key;
  std::size_t stem = host.size();
  std::size_t files = 0;
  std::size_t unstored = 0;
  const bool guessUnstored = reading.mostlyUnstored.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < count; ++i) {
    host.resize(stem);
    if (!reading.options.details) {
      batch.found[i] = readFilterBits(reading, batch.hostName(i), batch.dosName(i), batch.types[i], host, key,
                                      batch.attributes[i]);
      continue;
    }
    host += batch.hostName(i);
    struct stat st;
    if (fstatat(reading.folderFd, host.c_str() + stem, &st, 0) != 0) continue;
    uint8_t found = entryFound;
    if (reading.options.walking) {
      bool directory, ownFolder;
      if (!typeOf(reading, batch.hostName(i), batch.types[i], directory, ownFolder)) continue;
      if (ownFolder) found = entryOwnFolder;
    }
    uint8_t attribute;
    if (reading.options.clearArchive) {
      files += !S_ISDIR(st.st_mode);
      unstored += clearArchiveOf(reading, host, st, guessUnstored, attribute);
    } else {
      attribute = attributesOf(host, st);
    }
    batch.attributes[i] = attribute;
    if (sizes) batch.sizes[i] = dosSize(st);
    batch.found[i] = found;
  }
  // The files of a folder never marked have no attributes stored: their
  // write then needs no read first, and a read would cost each file one more
  // call. Where most files were marked before, the read comes first, as a
  // write that finds attributes stored would be a call in vain.
  if (files > 0) reading.mostlyUnstored.store(unstored * 2 > files, std::memory_order_relaxed);
}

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

// Opens the folder for its listing: `host`, or when `folderFd` is not -1 a
// copy of it, read from its start (the caller's descriptor stays open). Null
// when the folder cannot be read.
DIR* openListing(const std::string& host, int folderFd) {
  if (folderFd < 0) return opendir(host.c_str());
  DIR* dir = nullptr;
  if (int own = fcntl(folderFd, F_DUPFD_CLOEXEC, 0); own >= 0) {
    dir = fdopendir(own);
    if (!dir) close(own);
    if (dir) rewinddir(dir);
  }
  return dir;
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
};

void addEntry(BatchFilling& filling, std::string_view hostName, std::string_view dosName, uint8_t type) {
  if (filling.batch.size() == batchSize) {
    handOver(filling.queue, filling.batch);
    if (filling.workers.empty()) startWorkers(filling.reading, filling.queue, filling.workers);
  }
  filling.batch.add(hostName, dosName, type);
}

// Reads the folder's names to its end and puts the entries whose DOS names
// match into the batches, the last one handed over too. With `setAside`,
// the entries are offered to it a window at a time first, and those it
// takes stay out.
void listNames(DIR* dir, std::string_view namePattern, const SetAside& setAside, BatchFilling& filling) {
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
  while (dirent* hostEntry = readdir(dir)) {
    std::string_view hostName = hostEntry->d_name;
    if (hostName == "." || hostName == "..") continue;
    if (!dosNameOf(hostName, dosName) || !matchesPattern(dosName, namePattern)) continue;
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
  DIR* dir = openListing(host, folderFd);
  if (!dir) return false;
  ReadOptions readingOptions = options;
  readingOptions.clearArchive = options.clearArchive && options.details;
  std::atomic<bool> ownGuess{false};
  FolderReading reading{dirfd(dir),
                        host == "/" ? std::string() : host,
                        mask,
                        readingOptions,
                        readingOptions.clearArchive && attributeWritesKeepFiles(host),
                        known,
                        options.unstoredGuess ? *options.unstoredGuess : ownGuess};
  BatchQueue queue;
  std::vector<std::thread> workers;
  BatchFilling filling{reading, queue, workers, Batch()};
  listNames(dir, namePattern, setAside, filling);
  completeQueue(queue);
  // Only the names are read here, the details are still being written.
  order = nameOrder(queue.batches);
  readQueuedEntries(reading, queue, ReadingThread::listing);
  for (std::thread& worker : workers) worker.join();
  closedir(dir);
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
  auto takeOthersBefore = [&](std::string_view name) {
    for (; next < order.size(); ++next) {
      const Batch& batch = batches[order[next] / batchSize];
      const std::size_t at = order[next] % batchSize;
      if (!name.empty() && compareInSearchOrder(batch.dosName(at), name) >= 0) return;
      if (kept(batch, at, mask)) take(entryOf(batch, at));
    }
  };
  for (uint32_t place = 0; place < count; ++place) {
    if (!isMarked(place)) continue;
    FolderEntry entry;
    entry.name = nameAt(set, first + place).substr(known->prefix.size());
    entry.attribute = hiddenByName(entry.name) ? attrHidden : 0;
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
