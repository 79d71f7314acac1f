// Walks of a folder tree, folder by folder, for its listing and its marking.
#include "platform/dos/tree_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dos/attributes.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/folder_read.h"
#include "platform/dos/known_lines.h"
#include "platform/dos_errors.h"

namespace platform {

namespace {

// The folders of a tree are read ahead, a few at a time, by threads of the
// walk's own while this one hands on what they have read, in tree order:
// their entries cost a stat and a write of extended attributes apiece in a
// marking, and most trees are many small folders, each read on one thread.
// The threads do the host's I/O only; everything is handed on from here.

/// How many folders, in walk order from the next one, are read ahead.
constexpr std::size_t readAhead = 32;

// A folder descriptor, closed when the last holder lets go: a folder is
// opened from its parent's, which stays open until all in it are.
struct OpenFolder {
  int fd;
  explicit OpenFolder(int descriptor) : fd(descriptor) {}
  ~OpenFolder() {
    if (fd >= 0) close(fd);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
};

// What the walk hands on of one folder, as its reading found it: the
// entries in search order (names one after the other), and the folders to
// walk.
struct FolderContents {
  std::string names;
  std::vector<uint32_t> ends;
  std::vector<uint8_t> attributes;
  struct Subfolder {
    std::string hostName;
    std::string name;
    uint8_t attribute;
  };
  std::vector<Subfolder> subfolders;
  /// The entries no search gives, when the walk names them (ReadOptions).
  std::vector<std::string> unnamed;
};

// One folder of the walk.
struct Job {
  enum class State { waiting, queued, reading, done };
  // Changed under the walk's lock; the walking thread also looks at it
  // without the lock, to tell the folders it has not queued yet (only it
  // moves a folder on from waiting), while the reading threads move others on.
  std::atomic<State> state{State::waiting};
  std::string host;    ///< its host path
  std::string prefix;  ///< its path in the tree, its backslash at the end ("" for the root)
  uint8_t attribute = attrDirectory;
  std::string hostName;                 ///< its name in its parent
  std::shared_ptr<OpenFolder> parent;   ///< until it is opened
  std::shared_ptr<OpenFolder> folder;   ///< once it is
  bool skipped = false;                 ///< met before, or could not be opened
  FolderContents contents;              ///< read ahead
};

// What a walk hands on of each path: its attribute byte, and whether the
// known lines hold it (told in a second run's walk only).
using TakePath = std::function<void(std::string_view path, uint8_t attribute, bool known)>;

// One walk of a tree.
struct Walk {
  Walk(bool marking, std::size_t longest, const NameSet* known, const TakePath& take)
      : marking(marking),
        longest(longest),
        known(known),
        knownOrdered(known && inTreeOrder(*known)),
        readingAhead(marking || !known),
        take(take) {}

  bool marking;
  bool clearing = false;
  std::size_t longest;
  const NameSet* known;
  bool knownOrdered;
  /// Folders are read ahead on threads where each entry costs reads of its
  /// own: in a marking, and in a listing without known names. A listing of
  /// known names reads little more than the folders themselves, which is
  /// quicker on this thread than handed from others.
  bool readingAhead;
  const TakePath& take;
  uint32_t leftOut = 0;
  /// Receives the paths counted in leftOut, when given.
  std::vector<std::string>* tooLong = nullptr;
  /// A second run's walk: the known lines come one by one, and only the
  /// known files of the folder being read are held, in knownFiles.
  KnownCursor* cursor = nullptr;
  NameSet knownFiles;
  /// Receives the paths of the entries without a DOS name, when given.
  std::vector<std::string>* unnamed = nullptr;
  /// The marking's guess whether the next files have attributes stored, from
  /// folder to folder (see ReadOptions).
  std::atomic<bool> unstoredGuess{false};
  /// The folders entered, by device and inode: each is walked once.
  std::set<std::pair<dev_t, ino_t>> visited;

  // The threads reading ahead and the folders they are given.
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Job*> queue;
  bool ending = false;
  std::vector<std::thread> readers;
};

void countLeftOut(Walk& walk, std::string_view path) {
  ++walk.leftOut;
  if (walk.tooLong) walk.tooLong->emplace_back(path);
}

// A second run's walk reads a folder's stored bits only when the known lines
// lack it, as it comes to it.
bool hiddenOrSystemStored(const std::string& host) {
  return storedHiddenAndSystem(host) & (attrHidden | attrSystem);
}

// The known names of the folder at `prefix`: when the known lines are in tree
// order, its files are the lines after its own and before the next folder's.
KnownNames knownOf(const Walk& walk, std::string_view prefix) {
  KnownNames names;
  names.set = walk.known;
  names.prefix = prefix;
  if (!walk.known || !walk.knownOrdered) return names;
  uint32_t first = 0;
  if (!prefix.empty()) {
    const uint32_t at = nameIndex(*walk.known, prefix);
    if (at == noName) return names;  // a folder new since: none of its names is known
    first = at + 1;
  }
  uint32_t last = first;
  while (last < nameCount(*walk.known) && !isFolderLine(nameAt(*walk.known, last))) ++last;
  names.ordered = true;
  names.first = first;
  names.last = last;
  return names;
}

// Reads the folder of the job, handing each entry the walk hands on to
// `hand` and keeping the folders to walk. Any thread; with a cursor, the
// walking one.
void readJob(Walk& walk, Job& job,
             const std::function<void(std::string_view name, uint8_t attribute, bool known)>& hand) {
  KnownNames known;
  if (walk.cursor) {
    takeKnownFiles(*walk.cursor, job.prefix, walk.knownFiles);
    known.set = &walk.knownFiles;
    known.ordered = true;
    known.last = nameCount(walk.knownFiles);
  } else {
    known = knownOf(walk, job.prefix);
  }
  ReadOptions options;
  options.walking = true;
  options.folderBitsLeft = walk.cursor != nullptr;
  options.details = walk.marking;
  options.clearArchive = walk.clearing;
  options.sizes = false;
  options.unstoredGuess = &walk.unstoredGuess;
  if (walk.unnamed) options.unnamed = &job.contents.unnamed;
  const uint8_t mask = walk.marking ? attrAnyEntry : static_cast<uint8_t>(attrArchive | attrDirectory);
  readFolderEntries(job.host, job.folder->fd, "*.*", mask, options, known.set ? &known : nullptr,
                    [&](const FolderEntry& entry) {
                      const bool folder = entry.attribute & attrDirectory;
                      if (folder && entry.ownFolder && !(entry.attribute & (attrHidden | attrSystem))) {
                        job.contents.subfolders.push_back(
                            {std::string(entry.hostName), std::string(entry.name), entry.attribute});
                        return;
                      }
                      // A link to a folder, or a hidden or system folder, is no
                      // part of the tree's list; the marking meets it as a
                      // search would.
                      if (folder && !walk.marking) return;
                      hand(entry.name, entry.attribute, entry.known);
                    });
}

// A reading thread: takes the queued folders one by one until the walk ends.
void readAheadJobs(Walk& walk) {
  for (;;) {
    Job* job;
    {
      std::unique_lock<std::mutex> hold(walk.lock);
      walk.changed.wait(hold, [&] { return walk.ending || !walk.queue.empty(); });
      if (walk.ending) return;
      job = walk.queue.front();
      walk.queue.pop_front();
      job->state = Job::State::reading;
    }
    FolderContents& contents = job->contents;
    readJob(walk, *job, [&](std::string_view name, uint8_t attribute, bool) {
      contents.names.append(name);
      contents.ends.push_back(static_cast<uint32_t>(contents.names.size()));
      contents.attributes.push_back(attribute);
    });
    {
      std::lock_guard<std::mutex> hold(walk.lock);
      job->state = Job::State::done;
    }
    walk.changed.notify_all();
  }
}

// Opens the job's folder from its parent's, without following a link (one
// put in a folder's place since its parent's reading leads nowhere); a
// folder met before, or one that cannot be opened, is skipped.
void openJob(Walk& walk, Job& job) {
  const int fd = openat(job.parent->fd, job.hostName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  job.parent.reset();
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !walk.visited.insert({st.st_dev, st.st_ino}).second) {
    if (fd >= 0) close(fd);
    job.skipped = true;
    return;
  }
  job.folder = std::make_shared<OpenFolder>(fd);
}

// Gives the first folders still to walk to the reading threads.
void queueAhead(Walk& walk, std::deque<std::unique_ptr<Job>>& pending) {
  const std::size_t count = std::min(pending.size(), readAhead);
  bool queued = false;
  for (std::size_t i = 0; i < count; ++i) {
    Job& job = *pending[i];
    if (job.state != Job::State::waiting) continue;
    openJob(walk, job);
    if (job.skipped) {
      job.state = Job::State::done;
      continue;
    }
    if (walk.readers.empty()) {
      const unsigned threads = hostWorkerCount(1);
      for (unsigned k = 0; k < threads; ++k) {
        // Without another thread every folder is read here: slower, the same walk.
        try {
          walk.readers.emplace_back(readAheadJobs, std::ref(walk));
        } catch (const std::system_error&) {
          break;
        }
      }
    }
    std::lock_guard<std::mutex> hold(walk.lock);
    job.state = Job::State::queued;
    walk.queue.push_back(&job);
    queued = true;
  }
  if (queued) walk.changed.notify_all();
}

// Hands on the job's folder and queues the folders in it, in tree order,
// before every other folder still to walk. The job's folder has been opened.
void walkJob(Walk& walk, Job& job, std::deque<std::unique_ptr<Job>>& pending) {
  std::string path;
  auto hand = [&](std::string_view name, uint8_t attribute, bool known) {
    path.assign(job.prefix);
    path.append(name);
    if (attribute & attrDirectory) path += '\\';
    if (path.size() > walk.longest) {
      countLeftOut(walk, path);
      return;
    }
    walk.take(path, attribute, known);
  };
  bool readHere = false;
  {
    std::unique_lock<std::mutex> hold(walk.lock);
    if (job.state == Job::State::queued || job.state == Job::State::waiting) {
      // Not taken by a reading thread yet: read here, as it is handed on.
      if (job.state == Job::State::queued) walk.queue.erase(std::find(walk.queue.begin(), walk.queue.end(), &job));
      job.state = Job::State::reading;
      readHere = true;
    } else {
      walk.changed.wait(hold, [&] { return job.state == Job::State::done; });
    }
  }
  if (readHere) {
    readJob(walk, job, hand);
  } else {
    const FolderContents& contents = job.contents;
    for (std::size_t i = 0; i < contents.ends.size(); ++i) {
      const uint32_t start = i == 0 ? 0 : contents.ends[i - 1];
      hand(std::string_view(contents.names).substr(start, contents.ends[i] - start), contents.attributes[i], false);
    }
  }
  if (walk.unnamed)
    for (const std::string& name : job.contents.unnamed) walk.unnamed->push_back(job.prefix + name);
  std::vector<std::unique_ptr<Job>> children;
  for (const FolderContents::Subfolder& subfolder : job.contents.subfolders) {
    auto child = std::make_unique<Job>();
    child->prefix = job.prefix + subfolder.name + '\\';
    child->host = (job.host == "/" ? "" : job.host) + "/" + subfolder.hostName;
    if (child->prefix.size() > walk.longest) {
      // Not walked either way; a hidden or system one is not counted.
      if (!walk.cursor || !hiddenOrSystemStored(child->host)) countLeftOut(walk, child->prefix);
      continue;
    }
    child->hostName = subfolder.hostName;
    child->attribute = subfolder.attribute;
    child->parent = job.folder;
    children.push_back(std::move(child));
  }
  job.folder.reset();
  job.contents = FolderContents();
  for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_front(std::move(*it));
}

uint16_t walkTree(std::string_view directory, std::string_view leftAlone, Walk& walk) {
  // The folder left alone counts as met already.
  if (!leftAlone.empty()) {
    const ResolvedPath alone = resolvePath(leftAlone);
    struct stat st;
    if (!alone.error && alone.exists && stat(alone.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      walk.visited.insert({st.st_dev, st.st_ino});
  }
  std::string folderPath(directory);
  if (!folderPath.empty() && folderPath.back() == ':') folderPath += '.';
  const ResolvedPath root = resolveForReading(folderPath);
  if (root.error) return lastDosError = root.error;
  walk.clearing = walk.marking && !root.writeProtected;
  const int fd = root.exists ? open(root.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (fd < 0) return lastDosError = errPathNotFound;
  struct stat st;
  if (fstat(fd, &st) == 0) walk.visited.insert({st.st_dev, st.st_ino});

  auto rootJob = std::make_unique<Job>();
  rootJob->host = root.host;
  rootJob->folder = std::make_shared<OpenFolder>(fd);
  std::deque<std::unique_ptr<Job>> pending;
  walkJob(walk, *rootJob, pending);
  rootJob.reset();
  while (!pending.empty() && (!walk.cursor || walk.cursor->inOrder)) {
    if (walk.readingAhead) queueAhead(walk, pending);
    std::unique_ptr<Job> job = std::move(pending.front());
    pending.pop_front();
    // A folder the known lines lack is walked unless its stored bits say
    // hidden or system; one they hold is walked whatever it has become.
    const bool known = walk.cursor && passKnownUpTo(*walk.cursor, job->prefix);
    if (walk.cursor && !known && hiddenOrSystemStored(job->host)) continue;
    if (job->state == Job::State::waiting) openJob(walk, *job);
    if (job->skipped) continue;
    walk.take(job->prefix, job->attribute, known);
    walkJob(walk, *job, pending);
  }
  {
    std::lock_guard<std::mutex> hold(walk.lock);
    walk.ending = true;
  }
  walk.changed.notify_all();
  for (std::thread& reader : walk.readers) reader.join();
  return lastDosError = 0;
}

}  // namespace

uint16_t findAllTreeNames(std::string_view directory, std::size_t longest,
                          const std::function<void(std::string_view path)>& take, const NameSet* known,
                          uint32_t& leftOut, std::string_view leftAlone, std::vector<std::string>* unnamed,
                          std::vector<std::string>* tooLong) {
  const TakePath takePath = [&](std::string_view path, uint8_t, bool) { take(path); };
  Walk walk(false, longest, known, takePath);
  walk.unnamed = unnamed;
  walk.tooLong = tooLong;
  const uint16_t code = walkTree(directory, leftAlone, walk);
  leftOut = walk.leftOut;
  return code;
}

uint16_t findTreeChanges(std::string_view directory, std::size_t longest,
                         const std::function<bool(std::string& line)>& nextKnown,
                         const std::function<void(std::string_view path, bool known)>& take, uint32_t& leftOut,
                         bool& knownInOrder, std::string_view leftAlone, std::vector<std::string>* unnamed,
                         std::vector<std::string>* tooLong) {
  const TakePath takePath = [&](std::string_view path, uint8_t, bool known) { take(path, known); };
  KnownCursor cursor{nextKnown, {}, false, {}, true};
  advance(cursor);
  Walk walk(false, longest, nullptr, takePath);
  walk.cursor = &cursor;
  walk.readingAhead = false;
  walk.unnamed = unnamed;
  walk.tooLong = tooLong;
  const uint16_t code = walkTree(directory, leftAlone, walk);
  leftOut = walk.leftOut;
  knownInOrder = cursor.inOrder;
  return code;
}

uint16_t clearArchiveBitsInTree(std::string_view directory, std::size_t longest,
                                const std::function<void(std::string_view path, uint8_t attribute)>& take,
                                uint32_t& leftOut, std::string_view leftAlone) {
  const TakePath takePath = [&](std::string_view path, uint8_t attribute, bool) { take(path, attribute); };
  Walk walk(true, longest, nullptr, takePath);
  const uint16_t code = walkTree(directory, leftAlone, walk);
  leftOut = walk.leftOut;
  return code;
}

}  // namespace platform
