// A small PC for the unit tests of the tracker's steps: drive C: in a
// temporary folder, the program directory C:\VELTRANE with a catalogue whose
// line N reads "MN" (line 8 holds the letters "AOS"), the savings directory
// C:\SAVE, the Windows directory C:\WINDOWS, and a clean console and state.
#pragma once
#include <string>
#include <string_view>

#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/dos/dir_search.h"
#include "platform/io_status.h"
#include "platform/test_pc.h"
#include "tracker/state.h"

namespace tracker {

struct StepTestPc {
  platform::TestPc pc;

  StepTestPc() {
    platform::resetConsoleForTests();
    platform::resetIoStatus();
    resetTrackerState();
    common::programDir = "C:\\VELTRANE";
    std::string ini = "[Lingua]\r\ntest\r\n[SaveDir]\r\nC:\\SAVE\r\n";
    std::string catalogue;
    for (int line = 1; line <= common::catalogueLines; ++line)
      catalogue += (line == 8 ? std::string("AOS") : "M" + std::to_string(line)) + "\r\n";
    pc.write("C:\\VELTRANE\\UNINSTAL.INI", ini);
    pc.write("C:\\VELTRANE\\test.MES", catalogue);
    common::loadMessageCatalogue();
    common::config.saveDir = "C:\\SAVE";
    common::config.winDir = "C:\\WINDOWS";
    pc.makeFolder("C:\\SAVE");
    pc.makeFolder("C:\\WINDOWS");
  }

  ~StepTestPc() { common::clearCatalogue(); }

  /// Every screen row, each ended by "\n".
  static std::string screen() {
    std::string all;
    for (int row = 1; row <= 25; ++row) all += platform::screenRowText(row) + "\n";
    return all;
  }

  /// The first screen row (1-based) that holds the text; 0 when none does.
  static int rowWith(std::string_view text) {
    for (int row = 1; row <= 25; ++row)
      if (platform::screenRowText(row).find(text) != std::string::npos) return row;
    return 0;
  }

  /// The attribute byte of a file as the programs see it; 0xFF when missing.
  static uint8_t attributesOf(std::string_view dosPath) {
    uint8_t attribute = 0;
    return platform::getFileAttributes(dosPath, attribute) == 0 ? attribute : 0xFF;
  }

  /// One watched directory and its list name.
  static void watch(int k, std::string_view directory, std::string_view listName) {
    common::config.dirLists[k].directory = directory;
    common::config.dirLists[k].listName = listName;
    if (common::config.dirCount < k + 1) common::config.dirCount = k + 1;
  }
};

}  // namespace tracker
