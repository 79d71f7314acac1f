// A small PC for the unit tests of the remover's steps: drive C: in a
// temporary folder, the program directory C:\VELTRANE with a catalogue whose
// line N reads "MN" (the letter lines hold "AOS", "YN", "KY" and "AQF"), the savings
// directory C:\SAVE, and a clean console and state.
#pragma once
#include <string>
#include <string_view>

#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/test_pc.h"
#include "remover/state.h"

namespace remover {

struct StepTestPc {
  platform::TestPc pc;

  StepTestPc() {
    platform::resetConsoleForTests();
    platform::resetIoStatus();
    resetRemoverState();
    common::programDir = "C:\\VELTRANE";
    std::string catalogue;
    for (int line = 1; line <= common::catalogueLines; ++line) {
      std::string text = "M" + std::to_string(line);
      if (line == 8) text = "AOS";
      if (line == 11) text = "YN";
      if (line == 37) text = "KY";
      if (line == 44) text = "AQF";
      catalogue += text + "\r\n";
    }
    pc.write("C:\\VELTRANE\\UNINSTAL.INI", "[Lingua]\r\ntest\r\n[SaveDir]\r\nC:\\SAVE\r\n");
    pc.write("C:\\VELTRANE\\test.MES", catalogue);
    common::loadMessageCatalogue();
    loadAnswerLetters();
    common::config.saveDir = "C:\\SAVE";
    pc.makeFolder("C:\\SAVE");
  }

  ~StepTestPc() { common::clearCatalogue(); }

  /// The number of screen rows that hold the text.
  static int rowsShowing(std::string_view text) {
    int rows = 0;
    for (int row = 1; row <= 25; ++row) rows += platform::screenRowText(row).find(text) != std::string::npos;
    return rows;
  }
};

}  // namespace remover
