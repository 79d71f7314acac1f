// The Wine server of the drives' prefix.
#include "platform/wine_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/drives.h"

namespace platform {

namespace {

std::string hexText(unsigned long long value) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

/// The text of the prefix's "wineserver" file without the blanks and line
/// ends around it; empty when there is none.
std::string namedServerRoot(const std::string& prefix) {
  const int fd = open((prefix + "/wineserver").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  close(fd);
  if (got <= 0) return {};
  std::string name(buffer, static_cast<std::size_t>(got));
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
  if (name.empty() || name.front() == '/') return name;
  const char* temporary = std::getenv("TMPDIR");
  return std::string(temporary && *temporary ? temporary : "/tmp") + "/" + name;
}

/// True when another process holds a lock on the file.
bool lockHeld(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  const bool held = fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  close(fd);
  return held;
}

}  // namespace

bool wineServerRuns() {
  const std::string& prefix = winePrefixFolder();
  struct stat st;
  if (stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  const std::string serverFolder = "/server-" + hexText(st.st_dev) + "-" + hexText(st.st_ino);

  std::vector<std::string> roots{"/tmp/.wine-" + std::to_string(getuid())};
  if (std::string named = namedServerRoot(prefix); !named.empty()) roots.push_back(named);
  for (const std::string& root : roots)
    if (lockHeld(root + serverFolder + "/lock")) return true;
  return false;
}

}  // namespace platform
