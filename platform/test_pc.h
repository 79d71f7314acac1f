// A small PC for tests: a prefix folder in a temporary folder whose
// dosdevices hold c: and a: links to host folders, WINEPREFIX pointing at it
// and the working directory at the root of C:. Everything goes when it ends,
// also when the process that made it ends first (see TestPcFolder).
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/dos/drives.h"

namespace platform {

/// Set in the environment of a test program: the folder its test PCs lie in.
inline constexpr const char* testPcFolderVariable = "VELTRANE_TEST_PC_FOLDER";

/// Empties a folder and removes it; read-only files and folders do not stop it.
inline void removeTestFolder(const std::string& folder) {
  std::error_code ignored;
  for (auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(folder, ignored);
}

/// The one folder in the temporary directory that holds every test PC of a
/// test program's run. Processes that end without unwinding (death tests run
/// anew, forked children that halt, programs started as child programs) skip
/// their TestPc's clean-up; they inherit the folder through the environment
/// and make their PCs inside it, and the process that made the folder removes
/// it with everything in it when it ends. Made at start-up, before any test
/// forks.
struct TestPcFolder {
  std::string path;
  pid_t owner = 0;

  TestPcFolder() {
    if (const char* inherited = getenv(testPcFolderVariable)) {
      path = inherited;
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "testpc-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path = pattern;
    owner = getpid();
    setenv(testPcFolderVariable, path.c_str(), 1);
  }
  ~TestPcFolder() {
    // A forked child that ends normally must not take the folder from its parent.
    if (owner != 0 && owner == getpid()) removeTestFolder(path);
  }
  TestPcFolder(const TestPcFolder&) = delete;
  TestPcFolder& operator=(const TestPcFolder&) = delete;
};
inline TestPcFolder testPcFolder;

struct TestPc {
  std::string root;  ///< the temporary folder holding everything

  TestPc() {
    std::filesystem::path parent = testPcFolder.path.empty()
                                       ? std::filesystem::temp_directory_path()
                                       : std::filesystem::path(testPcFolder.path);
    std::string pattern = (parent / "testpc-XXXXXX").string();
    root = mkdtemp(pattern.data()) ? pattern : std::string();
    std::filesystem::create_directories(root + "/prefix/dosdevices");
    addDrive('C');
    addDrive('A');
    if (const char* old = getenv("WINEPREFIX")) {
      oldPrefix = old;
      hadPrefix = true;
    }
    setenv("WINEPREFIX", (root + "/prefix").c_str(), 1);
    oldDirectory = std::filesystem::current_path().string();
    std::filesystem::current_path(hostOf('C'));
    reloadDrives();
  }

  ~TestPc() {
    std::error_code ignored;
    std::filesystem::current_path(oldDirectory, ignored);
    if (hadPrefix)
      setenv("WINEPREFIX", oldPrefix.c_str(), 1);
    else
      unsetenv("WINEPREFIX");
    reloadDrives();
    removeTestFolder(root);
  }

  TestPc(const TestPc&) = delete;
  TestPc& operator=(const TestPc&) = delete;

  /// The host folder of a drive made by this PC (root/c for C:).
  std::string hostOf(char drive) const {
    return root + "/" + static_cast<char>(drive | 0x20);
  }

  /// Links a drive letter to a host folder (made when missing, unless
  /// `create` is false: the drive is then not ready).
  void addDrive(char drive, std::string target = {}, bool create = true) {
    if (target.empty()) target = hostOf(drive);
    if (create) std::filesystem::create_directories(target);
    std::string link = root + "/prefix/dosdevices/" + static_cast<char>(drive | 0x20) + ":";
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    std::filesystem::create_directory_symlink(target, link);
    reloadDrives();
  }

  void removeDrive(char drive) {
    std::error_code ignored;
    std::filesystem::remove(root + "/prefix/dosdevices/" + static_cast<char>(drive | 0x20) + ":", ignored);
    reloadDrives();
  }

  /// The host path of "C:\DIR\FILE" on this PC, taken literally (no case
  /// matching): the drive's folder and the components as written.
  std::string hostPath(std::string_view dosPath) const {
    std::string host = hostOf(dosPath.empty() ? 'C' : dosPath[0]);
    std::string_view rest = dosPath.size() >= 2 ? dosPath.substr(2) : std::string_view();
    for (char c : rest) host += c == '\\' ? '/' : c;
    return host;
  }

  /// Writes a file (folders on the way made), bytes as given.
  void write(std::string_view dosPath, std::string_view bytes) const {
    std::filesystem::path path = hostPath(dosPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  /// The bytes of a file; empty when it is missing.
  std::string read(std::string_view dosPath) const {
    std::ifstream in(hostPath(dosPath), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  bool exists(std::string_view dosPath) const {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(hostPath(dosPath), ignored));
  }

  void makeFolder(std::string_view dosPath) const { std::filesystem::create_directories(hostPath(dosPath)); }

 private:
  std::string oldPrefix;
  bool hadPrefix = false;
  std::string oldDirectory;
};

}  // namespace platform
