// A small PC for the unit tests of the copy, its scratch names and its batches
// of moves: drives in a temporary folder with C:\SRC\X.TXT (ten bytes) and
// C:\SRC\BIG.DAT (40000 bytes), a clean console, I/O status and copy status,
// and the remover's state.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/copy_scratch.h"
#include "common/file_copy.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/test_pc.h"

namespace common {

/// The screen's rows down to the last one with text.
inline std::vector<std::string> screenLines() {
  std::vector<std::string> lines;
  for (int row = 1; row <= 25; ++row) lines.push_back(platform::screenRowText(row));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

/// The scratch name of a copy to the path, as the copy makes it.
inline std::string scratchPath(const std::string& path) { return scratchOf(Text255(path)).str(); }

/// The names in a drive's root folder, sorted.
inline std::vector<std::string> namesIn(const platform::TestPc& pc, char drive) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(pc.hostOf(drive)))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetConsoleForTests();
    platform::resetIoStatus();
    resetProgramState(Program::remover);
    copyStatus = 0;
    pc.write("C:\\SRC\\X.TXT", "ten bytes!");
    pc.write("C:\\SRC\\BIG.DAT", std::string(40000, 'b'));
  }

  platform::TestPc pc;
};

}  // namespace common
