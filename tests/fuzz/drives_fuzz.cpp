// The resolution of DOS paths: drive letters, "." and "..", letter case,
// long and odd names. A path that resolves names a host path inside its
// drive's root, with no "." or ".." left in it, also once every link on the
// way is followed (the links of this PC lead inside its drives); the drive
// is the one the path names, or the current one; an entry said to exist is
// there; a path on a drive that is not ready is error 152.
//
// Input: a byte choosing the current directory, then the path, given whole:
// the PC ends it at its first NUL byte, as a DOS path ends (ASCIIZ).
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "conkit/text_format.h"
#include "platform/dos/drives.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const currentFolders[] = {"C:\\", "C:\\DIR", "C:\\DIR\\Sub", "D:\\"};

/// The host path with every link followed, as far as it exists; the rest as
/// it stands.
std::string realHostPath(const std::string& host) {
  std::filesystem::path existing = host;
  std::filesystem::path rest;
  while (!existing.empty() && existing != existing.root_path()) {
    char real[PATH_MAX];
    if (::realpath(existing.c_str(), real) != nullptr) return (std::filesystem::path(real) / rest).string();
    rest = existing.filename() / rest;
    existing = existing.parent_path();
  }
  return host;
}

bool inside(const std::string& path, const std::string& root) {
  return path == root || path.rfind(root + "/", 0) == 0;
}

}  // namespace

void fuzz::preparePc() {
  platform::TestPc& pc = *fuzz::pc;
  pc.addDrive('D');
  pc.addDrive('Z');  // not the host's root: a PC of its own
  pc.write("C:\\DIR\\Sub\\FILE.TXT", "x");
  pc.write("C:\\DIR\\file.txt", "x");
  pc.write("C:\\Dir2\\A B.TXT", "x");
  pc.write("C:\\caf\xc3\xa9\\Long name with blanks and more than eight characters.text", "x");
  pc.write("D:\\DATA\\ONE", "x");
  std::filesystem::create_directory_symlink(pc.hostPath("C:\\DIR"), pc.hostPath("C:\\LINK"));
  std::filesystem::create_symlink(pc.hostPath("C:\\DIR\\file.txt"), pc.hostPath("C:\\DIR\\Sub\\TOFILE"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const char* current = currentFolders[data[0] % 4];
  std::filesystem::current_path(fuzz::pc->hostPath(current));
  const std::string given(reinterpret_cast<const char*>(data) + 1, size - 1);
  const platform::ResolvedPath resolved = platform::resolvePath(given);
  const std::string dosPath = given.substr(0, given.find('\0'));
  const std::string what = fuzz::quoted(dosPath) + " from " + current + ": ";

  const bool lettered = dosPath.size() >= 2 && dosPath[1] == ':';
  const char named = lettered ? conkit::upperAscii(dosPath[0]) : current[0];
  if (resolved.error == 152) {
    fuzz::expect(platform::driveRoot(named).empty(), what + "a drive that is there is not ready");
    return 0;
  }
  if (resolved.error != 0) return 0;
  fuzz::expect(resolved.drive == named, what + "resolved on drive " + std::string(1, resolved.drive));
  fuzz::expect(resolved.host.find('\0') == std::string::npos, what + "a NUL byte in the host path");
  const std::string host = resolved.host.substr(0, resolved.host.find('\0'));
  const std::string root = platform::driveRoot(resolved.drive);
  fuzz::expect(!root.empty(), what + "a drive that is not ready resolved");
  fuzz::expect(inside(host, root), what + "host path " + fuzz::quoted(host) + " outside " + root);
  fuzz::expect(inside(realHostPath(host), root), what + "host path " + fuzz::quoted(host) + " leads outside " + root);
  for (std::string_view part : {"/./", "/../"})
    fuzz::expect((host + "/").find(part) == std::string::npos,
                 what + "host path " + fuzz::quoted(host) + " keeps a dot component");
  struct stat entry;
  if (resolved.exists)
    fuzz::expect(::lstat(host.c_str(), &entry) == 0, what + "an entry said to exist is not there");
  fuzz::expect(resolved.isRoot == (resolved.host == root), what + "the root, or not");
  return 0;
}
