// Real Windows installers for the end-to-end tests, and what they leave in
// the watched directories: NSIS installers built by makensis from scripts of
// the tests (64-bit, so that wine64 runs them), and the contents of a watched
// directory or tree as the tests compare them before and after.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

/// An installer made from an NSIS script.
struct NsisInstaller {
  std::string name;  ///< its file is NAME-setup.exe
  /// The files its `File` lines take in: their paths beside the script
  /// ("payload\\app.exe") and their bytes.
  std::vector<std::pair<std::string, std::string>> payload;
  /// The script after the lines that make it a silent-capable 64-bit
  /// Unicode installer of that file name.
  std::string script;
};

/// Builds the installer in the folder (made as needed): the host path of the
/// installer, or "" after the test has been told why makensis refused.
std::string buildInstaller(const std::string& folder, const NsisInstaller& installer);

/// An MSI package made by wixl (msitools) from a WiX source.
struct MsiPackage {
  std::string name;  ///< its file is NAME.msi
  /// The files the source takes in, by their names beside it, and their bytes.
  std::vector<std::pair<std::string, std::string>> payload;
  std::string wxs;  ///< the WiX source
};

/// Builds the 64-bit package in the folder (made as needed): the host path
/// of the package, or "" after the test has been told why wixl refused.
std::string buildMsi(const std::string& folder, const MsiPackage& package);

/// The bytes of a payload file: `size` bytes of a pattern that differs with
/// the seed, so that a copy cut short or put in the wrong place shows.
std::string payloadBytes(std::size_t size, int seed);

/// What a watched directory holds, by paths relative to it with their bytes.
/// A plain directory gives its own files; a tree also gives the files of all
/// its subfolders with their folder part (APP\DATA\FILE.BIN) and each folder
/// as a path ending in a backslash (APP\DATA\), without bytes. Hidden and
/// system files (a dot name, or the bits in user.DOSATTRIB) are left out, as
/// the tracker leaves them out; symbolic links are neither given nor followed.
using FolderContents = std::map<std::string, std::string>;
FolderContents folderContents(const std::string& hostFolder, bool tree);

/// The paths of `from` that `to` lacks, in order.
std::vector<std::string> missingFrom(const FolderContents& from, const FolderContents& to);

}  // namespace e2e
