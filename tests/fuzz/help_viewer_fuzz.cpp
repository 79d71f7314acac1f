// The help file as the tracker and the remover show it: whatever the file
// holds, the help window opens over the screen, a key closes it, and the
// screen underneath comes back exactly as it was, with its window and cursor.
//
// Input: a byte choosing the program, the screen's rows and the topic, then
// the help file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/help_viewer.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/console/screen_memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using common::Program;

const char* const topics[] = {"Command line", "Nessun salvataggio precedente", "Primo avviamento",
                              "Secondo avviamento", "Ripulo command line", "Inizio di Ripulo",
                              "Scelta nome", "Elenco files aggiunti", "Cancellazione files"};

/// A screen to come back to: rows of text in several colours, a window and
/// a cursor inside it.
void drawScreen(int rows) {
  platform::setScreenRows(rows);
  platform::setWindow(1, 1, 80, rows);
  for (int row = 1; row <= rows; ++row) {
    platform::setForeground(row % 16);
    platform::setBackground(row % 8);
    platform::moveCursor(1, row);
    platform::writeText("row " + std::to_string(row) + " \xB0\xB1\xB2 of the screen under the help");
  }
  platform::setWindow(5, 3, 70, rows - 2);
  platform::moveCursor(7, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Program program = (data[0] & 1) != 0 ? Program::tracker : Program::remover;
  const int rows = (data[0] >> 1) % 3 == 0 ? 25 : (data[0] >> 1) % 3 == 1 ? 43 : 50;
  const char* topic = topics[(data[0] >> 3) % (sizeof topics / sizeof topics[0])];
  common::resetProgramState(program);
  fuzz::startInput(program);
  common::config.language = "english";
  fuzz::pc->write(std::string(fuzz::programDir) + "\\english.hel",
                  std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  drawScreen(rows);
  const std::size_t pageBytes = static_cast<std::size_t>(platform::screenColumns * rows * 2);
  std::string before(reinterpret_cast<const char*>(platform::videoMemory()), pageBytes);
  const platform::WindowCorners window = platform::windowCorners();
  const int column = platform::cursorColumn();
  const int row = platform::cursorRow();

  // An extended key: the remover takes its first byte only.
  platform::feedKeysForTests("<F1>");
  common::helpPopup(topic);

  const std::string after(reinterpret_cast<const char*>(platform::videoMemory()), pageBytes);
  fuzz::expect(after == before, std::string("the screen under the help of \"") + topic + "\" changed");
  const platform::WindowCorners now = platform::windowCorners();
  fuzz::expect(now.left == window.left && now.top == window.top && now.right == window.right &&
                   now.bottom == window.bottom,
               "the window under the help changed");
  fuzz::expect(platform::cursorColumn() == column && platform::cursorRow() == row,
               "the cursor under the help moved");
  platform::setScreenRows(25);
  return 0;
}
