// The least work a second run must do on a watched folder or tree, as a
// yardstick for the tracker's: the before list read into a flat hash set
// (views of its text, linear probing), one
// open and one pass of getdents64 per folder, the stored attribute read only
// for the paths the list lacks (a hidden or system one is no added file, nor
// a name beginning with a dot), and the added paths written, a folder's with
// a backslash at its end. Nothing else: no sort, no list of the folder
// after, no names converted (the benchmarks' names are ASCII), no screen.
//
//   second_run_peer BEFORE FOLDER ADDED [tree]
//
// The added paths come in the order the folders give them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>
#include <string_view>
#include <vector>

namespace {

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// A power of two of slots, at least twice the lines; an empty view is a free slot.
std::vector<std::string_view> slots;

void insertLine(std::string_view line) {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t at = std::hash<std::string_view>()(line) & mask;; at = (at + 1) & mask) {
    if (slots[at].empty()) {
      slots[at] = line;
      return;
    }
    if (slots[at] == line) return;
  }
}

bool contains(std::string_view line) {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t at = std::hash<std::string_view>()(line) & mask;; at = (at + 1) & mask) {
    if (slots[at].empty()) return false;
    if (slots[at] == line) return true;
  }
}

std::string added;
bool tree = false;

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// True when the stored attribute text says hidden (2) or system (4).
bool hiddenOrSystem(const std::string& host) {
  char text[16];
  const ssize_t length = getxattr(host.c_str(), "user.DOSATTRIB", text, sizeof text - 1);
  if (length <= 0) return false;
  text[length] = '\0';
  return std::strtoul(text, nullptr, 16) & 0x06;
}

// The folder open as `fd`, at `host`, its entries named `prefix` + name.
void walk(int fd, const std::string& host, const std::string& prefix) {
  alignas(8) char buffer[32768];
  std::string path, entryHost;
  for (;;) {
    const long length = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (length < 0) fail(host.c_str());
    if (length == 0) break;
    for (long at = 0; at < length;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      const bool folder = entry->d_type == DT_DIR;
      if (name[0] == '.' || (folder && !tree)) continue;
      path.assign(prefix).append(name);
      if (folder) path += '\\';
      entryHost.assign(host).append("/").append(name);
      const bool known = contains(path);
      if (!known && hiddenOrSystem(entryHost)) continue;
      if (!known) added.append(path).append("\r\n");
      if (!folder) continue;
      const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) fail(entryHost.c_str());
      walk(child, entryHost, path);
    }
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "tree") != 0)) {
    std::fprintf(stderr, "usage: second_run_peer BEFORE FOLDER ADDED [tree]\n");
    return 2;
  }
  tree = argc == 5;
  std::string text;
  const int list = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (list < 0) fail(argv[1]);
  for (char chunk[65536];;) {
    const ssize_t got = read(list, chunk, sizeof chunk);
    if (got < 0) fail(argv[1]);
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  close(list);
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  std::size_t size = 16;
  while (size < lines * 2) size *= 2;
  slots.assign(size, {});
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    if (end > start) insertLine(std::string_view(text).substr(start, end - start));

  const int root = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) fail(argv[2]);
  walk(root, argv[2], "");

  const int out = open(argv[3], O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0 || write(out, added.data(), added.size()) != static_cast<ssize_t>(added.size()) || close(out) != 0)
    fail(argv[3]);
  return 0;
}
