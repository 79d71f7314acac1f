// NSIS installers built for the tests, and the contents of watched folders.
#include "tests/support/wine_installer.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/contract_support.h"
#include "tests/support/pc.h"
#include "tests/support/wine_prefix.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

/// The DOS attribute bits that keep an entry out of the tracker's lists.
constexpr int hiddenOrSystem = 0x02 | 0x04;

bool leftOutOfLists(const fs::directory_entry& entry) {
  if (entry.path().filename().string().starts_with(".")) return true;
  const std::optional<std::string> stored = extendedAttribute(entry.path().string(), "user.DOSATTRIB");
  // A negative value is ruled out first, as -1 has every bit set and would match the mask. Of the
  // others, 0x22 & 0x06 is 2 and leaves the file out, while 0x21 & 0x06 is 0 and keeps it.
  return stored && dosAttributeByte(*stored) >= 0 && (dosAttributeByte(*stored) & hiddenOrSystem) != 0;
}

void gather(const fs::path& folder, const std::string& part, bool tree, FolderContents& into) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    // Links are tested first because is_directory follows them: a link to a folder above would
    // send the recursion round in a circle.
    if (entry.is_symlink(error)) continue;
    const std::string path = part + entry.path().filename().string();
    if (entry.is_directory(error)) {
      if (!tree) continue;
      into[path + "\\"] = "";
      gather(entry.path(), path + "\\", tree, into);
    } else if (entry.is_regular_file(error) && !leftOutOfLists(entry)) {
      into[path] = hostBytes(entry.path().string());
    }
  }
}

}  // namespace

std::string buildInstaller(const std::string& folder, const NsisInstaller& installer) {
  fs::create_directories(folder);
  for (const auto& [path, bytes] : installer.payload) {
    // On the host a backslash is an ordinary character of a file name, so payload\app.exe has to
    // become payload/app.exe to land in a subfolder.
    std::string hostPath = path;
    for (char& c : hostPath)
      if (c == '\\') c = '/';
    fs::create_directories(fs::path(folder + "/" + hostPath).parent_path());
    std::ofstream(folder + "/" + hostPath, std::ios::binary) << bytes;
  }
  const std::string output = installer.name + "-setup.exe";
  std::ofstream(folder + "/" + installer.name + ".nsi")
      << "Unicode true\n"
      << "Target amd64-unicode\n"
      << "OutFile \"" << output << "\"\n"
      << "RequestExecutionLevel admin\n"
      << installer.script;
  Command build;
  build.argv = {wineTools().makensis, "-V2", installer.name + ".nsi"};
  build.workingDir = folder;
  const CommandResult built = runCommand(build);
  if (built.status != 0 || !fs::exists(folder + "/" + output)) {
    ADD_FAILURE() << "makensis did not build " << output << ":\n" << built.output;
    return "";
  }
  return folder + "/" + output;
}

std::string buildMsi(const std::string& folder, const MsiPackage& package) {
  fs::create_directories(folder);
  // Unlike buildInstaller, this makes no subfolders, so the payload names are plain file names.
  for (const auto& [name, bytes] : package.payload) std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  std::ofstream(folder + "/" + package.name + ".wxs") << package.wxs;
  Command build;
  build.argv = {wineTools().wixl, "-a", "x64", "-o", package.name + ".msi", package.name + ".wxs"};
  build.workingDir = folder;
  const CommandResult built = runCommand(build);
  if (built.status != 0 || !fs::exists(folder + "/" + package.name + ".msi")) {
    ADD_FAILURE() << "wixl did not build " << package.name << ".msi:\n" << built.output;
    return "";
  }
  return folder + "/" + package.name + ".msi";
}

std::string payloadBytes(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  // Unsigned arithmetic wraps by definition, so a size and seed give the same bytes on each run.
  // The odd multiplier keeps two seeds in different states at every position, and the top byte is
  // used because the low bits repeat soonest.
  unsigned state = 2166136261u ^ static_cast<unsigned>(seed);
  for (char& byte : bytes) {
    state = state * 16777619u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

FolderContents folderContents(const std::string& hostFolder, bool tree) {
  FolderContents contents;
  gather(hostFolder, "", tree, contents);
  return contents;
}

std::vector<std::string> missingFrom(const FolderContents& from, const FolderContents& to) {
  std::vector<std::string> missing;
  // Compares paths only, so a file whose bytes changed is not reported. With A and B before and B
  // and C after, (before, after) gives A and (after, before) gives C.
  for (const auto& entry : from)
    if (!to.contains(entry.first)) missing.push_back(entry.first);
  return missing;
}

}  // namespace e2e
