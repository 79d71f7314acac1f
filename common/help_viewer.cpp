// Context help over the current screen: the screen is saved, a framed " Help "
// window shows one topic of the language's help file, a key closes it and the
// screen comes back as it was.
//
// Help file layout: a topic line (the topic's name, letter case ignored), its
// text lines, then an end line beginning with "@"; lines between topics are
// skipped.
#include "common/help_viewer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/colours.h"
#include "common/entry_exists.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "conkit/framed_window.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/text_file.h"
#include "platform/console/screen_memory.h"

namespace common {

namespace {

/// Room for an 80-column page of up to 50 rows. A larger page (which none of
/// the programs' screens has) is saved as far as it fits; the rest of it is
/// not restored.
constexpr std::size_t saveAreaSize = 8000;

struct ScreenSave {
  uint8_t page[saveAreaSize] = {};
  int cursorColumn = 1;
  int cursorRow = 1;
  platform::WindowCorners window = {0, 0, 79, 24};
  int columns = 80;
  int rows = 25;
};

ScreenSave screenSave;

/// A topic holds at most 49 text lines and its end line; a longer topic is
/// shown with its first 50 lines.
constexpr int maxTopicLines = 50;

std::size_t pageBytes() {
  return std::min<std::size_t>(platform::peekBiosWord(platform::biosPageSize), saveAreaSize);
}

struct HelpColours {
  int background;
  int foreground;
};

HelpColours helpColours() {
  if (thisProgram == Program::tracker) return {colourBlue, colourGreen};
  return {colourGreen, colourBlack};
}

bool isEndLine(const std::string& line) { return !line.empty() && line[0] == '@'; }

}  // namespace

void saveScreen() {
  std::memcpy(screenSave.page, platform::videoMemory(), pageBytes());
  screenSave.cursorColumn = platform::cursorColumn();
  screenSave.cursorRow = platform::cursorRow();
  screenSave.window = platform::windowCorners();
  screenSave.columns = platform::peekBiosWord(platform::biosScreenColumns);
  screenSave.rows = platform::peekBiosByte(platform::biosRowsMinusOne) + 1;
  platform::setWindow(1, 1, screenSave.columns, screenSave.rows);
}

void restoreScreen() {
  platform::setWindow(1, 1, screenSave.columns, screenSave.rows);
  std::memcpy(platform::videoMemory(), screenSave.page, pageBytes());
  platform::videoMemoryChanged();
  const platform::WindowCorners& w = screenSave.window;
  platform::setWindow(w.left + 1, w.top + 1, w.right + 1, w.bottom + 1);
  platform::moveCursor(screenSave.cursorColumn, screenSave.cursorRow);
  switch (thisProgram) {
    case Program::remover:
      platform::setForeground(colourYellow);
      platform::setBackground(colourBlue);
      break;
    case Program::tracker:
      platform::setForeground(colourWhite);
      platform::setBackground(colourGreen);
      break;
    case Program::consolidator:
      platform::setForeground(colourLightGrey);
      platform::setBackground(colourBlack);
      break;
  }
}

void showHelpTopic(const Text255& topic, int left, int top, int right, int bottom,
                   int background, int foreground) {
  conkit::FramedWindow(static_cast<int16_t>(left + 2), static_cast<int16_t>(top + 2),
                       static_cast<int16_t>(right), static_cast<int16_t>(bottom), 1,
                       static_cast<int16_t>(foreground), static_cast<int16_t>(background),
                       static_cast<int16_t>(foreground), static_cast<int16_t>(background),
                       " Help ");
  const bool tracker = thisProgram == Program::tracker;

  const Text255 path = languageFilePath(".hel");
  if (!entryExists(path)) {
    platform::writeLine(tracker ? "File error." : "Help error.");
    return;
  }

  platform::TextFile file;
  platform::openTextRead(file, path);
  bool topicFound = false;
  while (!topicFound && !platform::atEnd(file))
    topicFound = conkit::sameTextNoCase(Text255(platform::readLine(file)), topic);
  // A topic line that is the file's last line counts as no topic at all.
  if (platform::atEnd(file)) {
    if (!tracker) platform::writeLine("No help available");
    platform::closeText(file);
    return;
  }

  std::string lines[maxTopicLines];
  int count = 0;
  bool ended = false;
  while (count < maxTopicLines && !ended && !platform::atEnd(file)) {
    lines[count] = platform::readLine(file);
    ended = isEndLine(lines[count]);
    ++count;
  }
  const int shown = ended ? count - 1 : count;
  // The tracker shows a topic only when something follows its end line.
  if (!(tracker && platform::atEnd(file))) {
    platform::writeLine();
    for (int i = 0; i < shown; ++i) {
      platform::moveCursor(2, platform::cursorRow());
      platform::writeText(lines[i]);
      platform::writeLine();
    }
  }
  platform::closeText(file);
}

void helpPopup(const Text255& topic) {
  const HelpColours colours = helpColours();
  saveScreen();
  showHelpTopic(topic, 11, 2, 68, platform::screenRows() - 5, colours.background,
                colours.foreground);
  const bool tracker = thisProgram == Program::tracker;
  // The remover takes one byte: an extended key leaves its scan code behind.
  if (platform::readKeyByte() == 0 && tracker) platform::readKeyByte();
  restoreScreen();
  if (tracker) platform::pauseMs(200);
  conkit::maskKeyBuffer();
}

}  // namespace common
