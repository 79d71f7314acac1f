// What the end-to-end tests of TIDY! share: stores written file by file, the
// files of a folder as a map to compare, and runs of the consolidator whose
// source store must come out of every run byte for byte as it went in.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/contract_support.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"

namespace e2e {

/// The files of a folder, name to bytes.
using Files = std::map<std::string, std::string>;

/// Catalogue lines the tests look for on the consolidator's screens.
enum ConsolidatorLine {
  closingAfterError = 35,
  startPrompt = 36,
  normalEnd = 53,
  sourceMissing = 59,
  destMissing = 60,
  noSourceRegister = 61,
  suffixLabel = 62,
  suffixAsLabel = 63,
  transferDone = 64,
  sourceLabel = 65,
  destLabel = 66,
};

/// The destination the tests copy into, made empty by `makeBackupDir`.
inline const char* const backupDir = "C:\\BACKUP";

inline Files filesIn(const Pc& pc, std::string_view dosFolder) {
  Files files;
  for (const std::string& name : pc.names(dosFolder)) files[name] = pc.read(std::string(dosFolder) + "\\" + name);
  return files;
}

/// A savings file's bytes: its name and bytes that a text copy would spoil
/// (a NUL, a Ctrl-Z, a lone LF), in a size of its own.
inline std::string savingBytes(const std::string& name) {
  return name + std::string("\0\x1a\n", 3) + std::string(100 + 37 * name.size(), 'x') + "\r\n";
}

/// Writes a register and savings files of the standard bytes into the folder.
inline void writeStore(const Pc& pc, std::string_view dosFolder, const std::string& registerText,
                       const std::vector<std::string>& names) {
  pc.makeFolder(dosFolder);
  if (!registerText.empty()) pc.write(std::string(dosFolder) + "\\NOMEINST.DAT", registerText);
  for (const std::string& name : names) pc.write(std::string(dosFolder) + "\\" + name, savingBytes(name));
}

/// The files of a store as written by writeStore, under other names.
inline Files storeFiles(const std::string& registerText, const std::vector<std::pair<std::string, std::string>>& renamed) {
  Files files;
  if (!registerText.empty()) files["NOMEINST.DAT"] = registerText;
  for (const auto& [from, to] : renamed) files[to] = savingBytes(from);
  return files;
}

/// The PC of the consolidator's tests: the savings directory of [SaveDir]
/// and an empty C:\BACKUP.
inline void makeBackupDir(const Pc& pc) { pc.makeFolder(backupDir); }

/// A run of TIDY! that must leave its source folder as it found it, and end
/// with the exit status given: 0 when it copied everything (or showed the
/// help asked for), 1 otherwise.
struct TidyRun {
  const Pc& pc;
  std::string sourceFolder = saveDir;
  int exitStatus = 0;

  RunResult operator()(std::string_view keys, const std::vector<std::string>& arguments) const {
    const Files before = filesIn(pc, sourceFolder);
    RunResult result = pc.run("TIDY!", keys, arguments);
    EXPECT_EQ(filesIn(pc, sourceFolder), before) << "the source store changed";
    EXPECT_EQ(result.exitStatus, exitStatus);
    EXPECT_EQ(result.last().program, "TIDY!");
    EXPECT_EQ(result.last().event, "exit");
    return result;
  }
};

/// The screen at the closing key wait, which holds the run's last lines (the
/// exit screen itself is cleared).
inline const Screen& closingScreen(const RunResult& result, std::string_view language = "english") {
  static const Screen none;
  const int at = result.screenShowing(catalogueLine(language, normalEnd));
  return at < 0 ? none : result.screens[static_cast<std::size_t>(at)];
}

/// The progress line of one suffix.
inline std::string suffixLine(const std::string& from, const std::string& to) {
  return line(suffixLabel) + " " + from + " " + line(suffixAsLabel) + to;
}

}  // namespace e2e
