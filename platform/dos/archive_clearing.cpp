// Clearing the archive bits of one host folder's entries in the order of
// their inodes.
//
// Every file costs a stat and two writes of extended attributes, and each
// write finds the file's inode in the host's table of inodes and journals the
// block that holds it. A folder's listing gives its names in the order of
// their hashes, which scatters a million files over every block of that table
// in turn; in the order of their inode numbers the files of one block follow
// each other, which takes a fifth off the time the host spends on each file.
#include "platform/dos/archive_clearing.h"

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/attributes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/folder_batch.h"

namespace platform {

namespace {

void addEntry(std::deque<Batch>& batches, std::string_view hostName, std::string_view dosName, uint8_t type) {
  if (batches.empty() || batches.back().size() == batchSize) batches.emplace_back();
  batches.back().add(hostName, dosName, type);
}

// Entry `at` of batches filled by addEntry.
const Batch& batchOf(const std::deque<Batch>& batches, std::size_t at) { return batches[at / batchSize]; }

// The places of `keys` in the order of their values, equal values in the
// order of their places: a sort by one byte at a time from the lowest, in
// which a byte that every key shares (the high bytes of a folder's inode
// numbers) costs no pass.
std::vector<uint32_t> placesByKey(const std::vector<uint64_t>& keys) {
  std::vector<uint32_t> places(keys.size()), sorted(keys.size());
  for (std::size_t i = 0; i < places.size(); ++i) places[i] = static_cast<uint32_t>(i);
  for (int shift = 0; shift < 64; shift += 8) {
    std::array<std::size_t, 257> starts{};
    for (uint64_t key : keys) ++starts[((key >> shift) & 0xFF) + 1];
    if (std::find(starts.begin() + 1, starts.end(), keys.size()) != starts.end()) continue;
    for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    for (uint32_t place : places) sorted[starts[(keys[place] >> shift) & 0xFF]++] = place;
    places.swap(sorted);
  }
  return places;
}

// Reads the folder's names to its end: the entries whose DOS names match,
// batch after batch in the folder's order, and in the order of their inode
// numbers (the entries of `inodeOrder`, copied from the others).
void readInInodeOrder(DIR* dir, std::string_view namePattern, std::deque<Batch>& inodeOrder) {
  std::deque<Batch> listed;
  std::vector<uint64_t> inodes;
  std::string dosName;
  while (dirent* entry = readdir(dir)) {
    std::string_view hostName = entry->d_name;
    if (hostName == "." || hostName == ".." || !dosNameOf(hostName, dosName) || !matchesPattern(dosName, namePattern))
      continue;
    addEntry(listed, hostName, dosName, entry->d_type);
    inodes.push_back(entry->d_ino);
  }
  const std::vector<uint32_t> places = placesByKey(inodes);
  std::vector<uint64_t>().swap(inodes);  // before the copy, the moment the reading holds the most
  for (uint32_t at : places) {
    const Batch& batch = batchOf(listed, at);
    addEntry(inodeOrder, batch.hostName(at % batchSize), batch.dosName(at % batchSize), batch.types[at % batchSize]);
  }
}

// The places of the batches' entries in search order: by the first eight
// bytes of their names in upper case, as one number, and where those are
// equal by compareInSearchOrder.
std::vector<uint32_t> searchOrder(const std::deque<Batch>& batches) {
  auto nameAt = [&](uint32_t at) { return batchOf(batches, at).dosName(at % batchSize); };
  std::vector<uint64_t> heads;
  for (const Batch& batch : batches)
    for (std::size_t i = 0; i < batch.size(); ++i) {
      std::string_view name = batch.dosName(i);
      uint64_t head = 0;
      for (std::size_t at = 0; at < 8; ++at)
        head = head << 8 | (at < name.size() ? static_cast<unsigned char>(upperAscii(name[at])) : 0u);
      heads.push_back(head);
    }
  std::vector<uint32_t> places = placesByKey(heads);
  for (auto run = places.begin(); run != places.end();) {
    auto end = std::find_if(run, places.end(), [&](uint32_t at) { return heads[at] != heads[*run]; });
    if (end - run > 1)
      std::stable_sort(run, end, [&](uint32_t a, uint32_t b) { return compareInSearchOrder(nameAt(a), nameAt(b)) < 0; });
    run = end;
  }
  return places;
}

// Reads and writes the entries of batch after batch, taken in turn by every
// thread, until none is left. `ownThread`: a thread started for it, which
// may work inside the folder as its own current directory, so that each path
// the kernel walks is one name long.
void clearBatches(const FolderReading& reading, std::deque<Batch>& batches, std::atomic<std::size_t>& next,
                  bool ownThread) {
  const bool inFolder = ownThread && unshare(CLONE_FS) == 0 && fchdir(reading.folderFd) == 0;
  for (std::size_t at; (at = next.fetch_add(1, std::memory_order_relaxed)) < batches.size();)
    readEntries(reading, batches[at], inFolder);
}

}  // namespace

bool clearArchiveBitsInInodeOrder(const std::string& host, std::string_view namePattern, uint8_t mask, bool clear,
                                  const std::function<void(const FolderEntry&)>& take) {
  DIR* dir = opendir(host.c_str());
  if (!dir) return false;
  std::deque<Batch> batches;
  readInInodeOrder(dir, namePattern, batches);

  ReadOptions options;
  options.details = true;
  options.clearArchive = clear;
  options.sizes = false;
  std::atomic<bool> mostlyUnstored{false};
  const FolderReading reading{dirfd(dir), host == "/" ? std::string() : host, mask, options,
                              clear && attributeWritesKeepFiles(host), nullptr, mostlyUnstored};
  // One thread for each processor this process may run on: this one only
  // puts the names in order meanwhile. A folder of one batch is not worth a
  // thread, and without any thread this one does the work.
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned count = batches.size() > 1 ? hostWorkerCount(0) + 1 : 0;
  for (unsigned k = 0; k < count; ++k) {
    try {
      workers.emplace_back(clearBatches, std::cref(reading), std::ref(batches), std::ref(next), true);
    } catch (const std::system_error&) {
      break;
    }
  }
  const std::vector<uint32_t> order = searchOrder(batches);
  if (workers.empty()) clearBatches(reading, batches, next, false);
  for (std::thread& worker : workers) worker.join();
  closedir(dir);

  for (uint32_t at : order) {
    const Batch& batch = batchOf(batches, at);
    const std::size_t i = at % batchSize;
    if (batch.found[i] == entryMissing || (batch.attributes[i] & maskedBits & ~mask)) continue;
    FolderEntry entry;
    entry.name = batch.dosName(i);
    entry.hostName = batch.hostName(i);
    entry.attribute = batch.attributes[i];
    take(entry);
  }
  return true;
}

}  // namespace platform
