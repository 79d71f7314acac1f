// The least work a first run must do on a watched folder, as a yardstick for
// the tracker's: the folder's names read once, then for every plain file one
// stat and the two attribute writes (the attribute text with the archive bit
// clear, and a stamp of the suite's own length), and the list of the names
// written, sorted. Nothing else: no paths resolved, no attributes read first,
// no screen.
//
//   first_run_peer FOLDER LIST THREADS
//
// With THREADS > 1 the files are shared out in runs of consecutive names among
// that many threads; the list is written once they are done.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/attributes.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// Marks names[begin, end) of the folder open as `folderFd`, named `folder`.
void markFiles(int folderFd, const std::string& folder, const std::vector<std::string>& names,
               std::size_t begin, std::size_t end) {
  std::string path = folder + "/";
  const std::size_t stem = path.size();
  char stamp[platform::archiveStampSize] = {0x02};
  for (std::size_t i = begin; i < end; ++i) {
    struct stat st;
    if (fstatat(folderFd, names[i].c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    path.resize(stem);
    path += names[i];
    const char* text = (st.st_mode & S_IWUSR) ? "0x0" : "0x1";
    std::memcpy(stamp + 2, &st.st_mtim, 8);
    std::memcpy(stamp + 10, &st.st_ino, 8);
    if (setxattr(path.c_str(), "user.DOSATTRIB", text, 3, 0) != 0 ||
        setxattr(path.c_str(), "user.DOSATTRIB.stamp", stamp, sizeof stamp, 0) != 0)
      fail(path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: first_run_peer FOLDER LIST THREADS\n");
    return 2;
  }
  const std::string folder = argv[1];
  const unsigned threads = static_cast<unsigned>(std::max(1, std::atoi(argv[3])));

  DIR* dir = opendir(folder.c_str());
  if (!dir) fail(folder.c_str());
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);

  std::vector<std::thread> workers;
  const std::size_t share = (names.size() + threads - 1) / threads;
  for (unsigned k = 1; k < threads && k * share < names.size(); ++k)
    workers.emplace_back(markFiles, dirfd(dir), std::cref(folder), std::cref(names), k * share,
                         std::min(names.size(), (k + 1) * share));
  markFiles(dirfd(dir), folder, names, 0, std::min(names.size(), share));
  for (std::thread& worker : workers) worker.join();
  closedir(dir);

  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names) list += name + "\r\n";
  int out = open(argv[2], O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (out < 0 || write(out, list.data(), list.size()) != static_cast<ssize_t>(list.size()) || close(out) != 0)
    fail(argv[2]);
  return 0;
}
