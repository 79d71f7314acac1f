// A small PC for the unit tests of the consolidator's steps: drive C: in a
// temporary folder, the program directory C:\VELTRANE with a catalogue whose
// line N reads "MN", the source store C:\SAVE and the empty destination
// C:\BACKUP as sourceDir and destDir, and a clean console and state.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/file_copy.h"
#include "common/message_catalogue.h"
#include "consolidator/state.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/test_pc.h"

namespace consolidator {

struct StepTestPc {
  platform::TestPc pc;

  StepTestPc() {
    platform::resetConsoleForTests();
    platform::resetIoStatus();
    resetConsolidatorState();
    common::copyStatus = 0;
    common::programDir = "C:\\VELTRANE";
    std::string catalogue;
    for (int line = 1; line <= common::catalogueLines; ++line) catalogue += "M" + std::to_string(line) + "\r\n";
    pc.write("C:\\VELTRANE\\UNINSTAL.INI", "[Lingua]\r\ntest\r\n[SaveDir]\r\nC:\\SAVE\r\n");
    pc.write("C:\\VELTRANE\\test.MES", catalogue);
    common::loadMessageCatalogue();
    pc.makeFolder("C:\\SAVE");
    pc.makeFolder("C:\\BACKUP");
    sourceDir = "C:\\SAVE";
    destDir = "C:\\BACKUP";
  }

  ~StepTestPc() { common::clearCatalogue(); }

  /// The names in a folder of C:.
  std::set<std::string> names(const std::string& folder) const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(pc.hostOf('C') + "/" + folder))
      found.insert(entry.path().filename().string());
    return found;
  }

  /// The screen rows up to the last one that is not blank, each ended by "\n".
  static std::string shown() {
    int last = 0;
    for (int row = 1; row <= 25; ++row)
      if (!platform::screenRowText(row).empty()) last = row;
    std::string all;
    for (int row = 1; row <= last; ++row) all += platform::screenRowText(row) + "\n";
    return all;
  }

  /// Whether the screen holds the text.
  static ::testing::AssertionResult shows(const std::string& text) {
    const std::string all = shown();
    if (all.find(text) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not on the screen:\n" << all;
  }
};

}  // namespace consolidator
