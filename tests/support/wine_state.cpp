// The state of a Wine prefix and its home folder, entry by entry.
#include "tests/support/wine_state.h"

#include <sys/stat.h>

#include <filesystem>

#include "tests/support/pc.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

/// The suite's own entries, which the removal changes by design, and the
/// drive links, which lead out of the prefix.
bool leftOut(const std::string& path) {
  // The added slash keeps the match to whole path names: "prefix/drive_c/VELTRANE2" is still
  // recorded.
  for (const char* own : {"prefix/drive_c/VELTRANE", "prefix/drive_a", "prefix/dosdevices"})
    if (path == own || path.starts_with(std::string(own) + "/")) return true;
  return false;
}

void gather(const fs::path& folder, const std::string& part, WineState& into) {
  // With the error code, a folder that cannot be opened yields no entries instead of throwing; its
  // own "D" stays in the state.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string path = part + "/" + entry.path().filename().string();
    if (leftOut(path)) continue;
    struct stat st;
    // lstat describes the link itself, so a link to a folder is never descended into. An entry
    // gone since the listing is skipped.
    if (lstat(entry.path().c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      into[path] = "L " + fs::read_symlink(entry.path(), error).string();
    } else if (S_ISDIR(st.st_mode)) {
      // No time is kept for a folder, so a file added in it changes only that file's entry.
      into[path] = "D";
      gather(entry.path(), path, into);
    } else {
      // The contents are not read: a rewrite that keeps both size and time goes unnoticed.
      into[path] = "F " + std::to_string(st.st_size) + " " +
                   std::to_string(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
    }
  }
}

}  // namespace

WineState wineStateOf(const std::string& prefix, const std::string& home) {
  WineState state;
  gather(prefix, "prefix", state);
  gather(home, "home", state);
  return state;
}

std::set<std::string> changedBetween(const WineState& before, const WineState& after) {
  std::set<std::string> changed;
  // This pass finds what is gone or changed; the next needs to look only for additions.
  for (const auto& [path, entry] : before)
    if (!after.contains(path) || after.at(path) != entry) changed.insert(path);
  for (const auto& [path, entry] : after)
    if (!before.contains(path)) changed.insert(path);
  return changed;
}

std::string hostPathOf(const std::string& statePath, const std::string& prefix, const std::string& home) {
  // The cut keeps the slash: "prefix/drive_c" gives prefix + "/drive_c". Any other path is taken
  // to begin with "home".
  if (statePath.starts_with("prefix/")) return prefix + statePath.substr(6);
  return home + statePath.substr(4);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.ends_with("\r")) line.pop_back();
    lines.push_back(line);
    // A final line end adds no empty line: "a\n" leaves start at 2, the size, and the loop ends.
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> registryLinesHolding(const std::string& registryFile, const std::string& text) {
  std::vector<std::string> found;
  std::string header;
  bool keyHolds = false;
  for (const std::string& line : linesOf(hostBytes(registryFile))) {
    if (line.starts_with("[")) {
      // Whatever follows the last bracket is dropped, so "[Software] 123" becomes "[Software]".
      header = line.substr(0, line.rfind(']') + 1);
      keyHolds = header.find(text) != std::string::npos;
      if (keyHolds) found.push_back(header);
    } else if ((line.starts_with("\"") || line.starts_with("@")) &&
               (keyHolds || line.find(text) != std::string::npos)) {
      found.push_back(header + " " + line);
    }
  }
  return found;
}

}  // namespace e2e
