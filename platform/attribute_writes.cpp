// Attribute writes queued by a walk through a folder and done on other
// threads in batches of consecutive entries.
#include "platform/attribute_writes.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/attributes.h"
#include "platform/cp437.h"
#include "platform/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/drives.h"

namespace platform {

namespace {

// Writes are handed to the threads in batches of this many; a walk of fewer
// entries is written on this thread alone.
constexpr std::size_t batchSize = 256;
constexpr unsigned workerLimit = 8;

struct QueuedWrite {
  std::string name;  ///< DOS name inside the queue's folder
  uint8_t attribute;
  bool done;         ///< written at once, when it was queued
  uint16_t code;     ///< the outcome, set by the thread that does the write
};

using WriteBatch = std::vector<QueuedWrite>;

// The writes of one walk and the threads doing them. The folder stays the
// same from the first write queued to the last one done.
struct WriteQueue {
  std::mutex lock;
  std::condition_variable added;
  std::deque<WriteBatch> batches;  ///< a deque keeps each batch in its place
  std::size_t taken = 0;
  bool complete = false;
  std::vector<std::thread> workers;

  WriteBatch filling;
  bool folderKnown = false;
  std::string folderPath;  ///< the DOS folder as the paths give it
  ResolvedPath folder;
  bool folderWritable = false;  ///< an existing folder on a drive that takes writes
  bool writesKeepFiles = false;  ///< as attributeWritesKeepFiles says it for the folder
  uint16_t earlierFailure = 0;  ///< of the writes in folders queued before this one
};

WriteQueue queue;

// Threads besides this one: one per processor this process may run on, less
// this one, at most workerLimit.
unsigned workerCount() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  unsigned processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                           ? static_cast<unsigned>(CPU_COUNT(&allowed))
                           : std::thread::hardware_concurrency();
  return std::min(std::max(processors, 1u) - 1, workerLimit);
}

// What setFileAttributes does for the entry of the queue's folder. A name
// that a search found is the host's own spelling: it is tried first, and
// only a name that is not there sends the look through the folder that finds
// it in another letter case.
uint16_t writeOne(const QueuedWrite& write) {
  const std::string exact = (queue.folder.host == "/" ? std::string() : queue.folder.host) + "/" + cp437ToUtf8(write.name);
  uint16_t code = storeAttributes(exact, write.attribute, queue.writesKeepFiles);
  if (code != errFileNotFound) return code;
  ResolvedPath entry = resolveEntry(queue.folder, write.name);
  if (!entry.exists || entry.host == exact) return errFileNotFound;
  return storeAttributes(entry.host, write.attribute, queue.writesKeepFiles);
}

void writeBatch(WriteBatch& batch) {
  for (QueuedWrite& write : batch)
    if (!write.done) write.code = writeOne(write);
}

// Does batch after batch until the walk is finished and no batch is left.
void writeQueuedBatches() {
  for (;;) {
    WriteBatch* batch = nullptr;
    {
      std::unique_lock<std::mutex> hold(queue.lock);
      queue.added.wait(hold, [] { return queue.taken < queue.batches.size() || queue.complete; });
      if (queue.taken == queue.batches.size()) return;
      batch = &queue.batches[queue.taken++];
    }
    writeBatch(*batch);
  }
}

// Hands the batch being filled to the threads, starting them with the first
// full one.
void handOver() {
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.batches.push_back(std::move(queue.filling));
  }
  queue.added.notify_one();
  queue.filling = WriteBatch();
  queue.filling.reserve(batchSize);
  if (!queue.workers.empty() || queue.complete) return;
  for (unsigned k = workerCount(); k > 0; --k) {
    // Without another thread the rest is written on this one at the end.
    try {
      queue.workers.emplace_back(writeQueuedBatches);
    } catch (const std::system_error&) {
      break;
    }
  }
}

// Waits for the writes queued so far and forgets the folder; 0 or the code of
// the first failure in queue order.
uint16_t drain() {
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.complete = true;
  }
  if (!queue.filling.empty()) handOver();
  queue.added.notify_all();
  writeQueuedBatches();
  for (std::thread& worker : queue.workers) worker.join();

  uint16_t failure = 0;
  for (WriteBatch& batch : queue.batches) {
    for (QueuedWrite& write : batch) {
      // The host may refuse a write where the drive looked writable: asked
      // about now, in order, as DOS would have asked at the write.
      while (!write.done && isCriticalError(write.code) &&
             retryAfterCriticalError(write.code, queue.folder.drive, true))
        write.code = writeOne(write);
      if (failure == 0) failure = write.code;
    }
  }
  queue.batches.clear();
  queue.workers.clear();
  queue.taken = 0;
  queue.complete = false;
  queue.folderKnown = false;
  return failure;
}

// A path split at its last separator: its folder ("." for none) and its name.
void splitPath(std::string_view path, std::string& folder, std::string_view& name) {
  std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  if (cut == std::string_view::npos) {
    folder = ".";
    name = path;
    return;
  }
  folder.assign(path.substr(0, cut + 1));
  name = path.substr(cut + 1);
}

// Whether the folder exists and its drive takes writes: then its entries can
// be written without a question to the user.
bool isWritableFolder(const ResolvedPath& folder) {
  struct stat st;
  return folder.error == 0 && folder.exists && !folder.writeProtected && stat(folder.host.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

}  // namespace

void queueFileAttributes(std::string_view path, uint8_t attribute) {
  std::string folderPath;
  std::string_view name;
  splitPath(path, folderPath, name);
  if (!queue.folderKnown || folderPath != queue.folderPath) {
    uint16_t earlier = queue.folderKnown ? drain() : 0;
    if (queue.earlierFailure == 0) queue.earlierFailure = earlier;
    queue.folderPath = folderPath;
    queue.folder = resolvePath(folderPath);
    queue.folderWritable = isWritableFolder(queue.folder);
    queue.writesKeepFiles = queue.folderWritable && attributeWritesKeepFiles(queue.folder.host);
    queue.folderKnown = true;
  }
  QueuedWrite write{std::string(name), attribute, false, 0};
  // What cannot simply be written (no such folder, a drive not ready or
  // write-protected, a name that is not one entry) goes the whole way now,
  // with its questions to the user and its codes.
  if (!queue.folderWritable || name.empty() || name == "." || name == "..") {
    write.code = setFileAttributes(path, attribute);
    write.done = true;
  }
  queue.filling.push_back(std::move(write));
  if (queue.filling.size() == batchSize) handOver();
}

uint16_t finishFileAttributes() {
  uint16_t failure = queue.folderKnown ? drain() : 0;
  if (queue.earlierFailure != 0) failure = queue.earlierFailure;
  queue.earlierFailure = 0;
  lastDosError = failure;
  return failure;
}

}  // namespace platform
