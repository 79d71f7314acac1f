// Damaged text files for the end-to-end tests, and the checks of a run on them.
#include "tests/support/bad_input.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

namespace e2e {

namespace fs = std::filesystem;

// Builds each text from the caller's valid lines, so that most variants mix good lines with
// damage. The lines must not be empty: the code takes the first one and divides by their number.
std::vector<DamagedText> damagedTexts(const std::vector<std::string>& lines) {
  std::vector<DamagedText> texts;

  // The standard fixes the output of this generator for a given seed, so taking its low byte gives
  // the same text with any standard library.
  std::mt19937 generator(1989);  // the same bytes at every run
  std::string random(4096, '\0');
  for (char& byte : random) byte = static_cast<char>(generator() & 0xFF);
  texts.push_back({"random bytes", random});

  std::string nuls;
  // Puts a NUL after the second character, so "1 My App" becomes "1 ", NUL, "My App". The min
  // keeps substr from throwing on a line shorter than two characters.
  for (const std::string& line : lines) nuls += line.substr(0, 2) + '\0' + line.substr(std::min<std::size_t>(2, line.size())) + "\r\n";
  texts.push_back({"NUL bytes", nuls + std::string(300, '\0') + "\r\n"});

  texts.push_back({"a line of 10 MB",
                   dosText({lines.front()}) + std::string(10 * 1024 * 1024, 'x') + "\r\n" + dosText(lines)});

  std::string lfOnly;
  for (const std::string& line : lines) lfOnly += line + "\n";
  texts.push_back({"LF-only line ends", lfOnly});

  std::vector<std::string> rest(lines.begin() + 1, lines.end());
  // DOS programs take Ctrl-Z as the end of a text file, so a reader that honours it sees the first
  // line only.
  texts.push_back({"an early Ctrl-Z", dosText({lines.front()}) + "\x1a" + dosText(rest)});

  std::vector<std::string> many;
  while (many.size() < 40000) many.push_back(lines[many.size() % lines.size()]);
  texts.push_back({"40,000 lines", dosText(many)});
  return texts;
}

// Takes a snapshot of both drives, keyed by path below the PC's root, for differences() to
// compare. Folders are not recorded, so an added empty folder does not show.
std::map<std::string, std::string> filesNotOwned(const Pc& pc, const std::vector<std::string>& owned) {
  std::vector<std::string> ownedPaths;
  for (const std::string& dosPath : owned) ownedPaths.push_back(fs::path(pc.host(dosPath)).lexically_normal().string());
  auto isOwned = [&ownedPaths](const std::string& path) {
    return std::any_of(ownedPaths.begin(), ownedPaths.end(), [&path](std::string ownedPath) {
      // The slash at the end of both sides makes the match stop at whole names: an owned SAVE
      // covers SAVE/X but not SAVED/X, and an owned file still matches itself.
      if (!ownedPath.ends_with("/")) ownedPath += "/";
      return (path + "/").starts_with(ownedPath);
    });
  };
  std::map<std::string, std::string> files;
  for (const char* drive : {"drive_c", "drive_a"}) {
    // With an error code, a drive folder that can't be opened gives an empty walk instead of an
    // exception.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(pc.root + "/" + drive, error)) {
      if (entry.is_regular_file() && !isOwned(entry.path().string()))
        files[entry.path().lexically_relative(pc.root).string()] = hostBytes(entry.path().string());
    }
  }
  return files;
}

// Returns an empty string when the snapshots are equal. A renamed file gives two lines, one gone
// and one new.
std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
  std::string text;
  for (const auto& [path, bytes] : before) {
    auto now = after.find(path);
    if (now == after.end()) text += "gone: " + path + "\n";
    else if (now->second != bytes) text += "changed: " + path + "\n";
  }
  for (const auto& [path, bytes] : after)
    if (!before.contains(path)) text += "new: " + path + "\n";
  return text;
}

void expectOwnEnd(const RunResult& run, std::string_view program, const std::vector<int>& statuses) {
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), run.exitStatus), statuses.end())
      << "exit status " << run.exitStatus << " (-1: a signal); standard error:\n" << run.errors;
  EXPECT_EQ(run.last().program, program) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
  EXPECT_EQ(run.last().event, "exit");
  // The undefined behaviour sanitizer can report an error and let the program run on to a normal
  // exit status, so its text has to be looked for as well.
  for (const char* report : {"Sanitizer", "runtime error:"})
    EXPECT_EQ(run.errors.find(report), std::string::npos) << run.errors;
}

}  // namespace e2e
