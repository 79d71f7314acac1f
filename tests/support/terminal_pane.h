// The programs in a real terminal, for the end-to-end tests: a tmux pane of a
// given size runs a shell command, keys are sent to it as a person types
// them, and its screen is read back cell by cell, with the colours.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/wine_prefix.h"

namespace e2e {

/// One cell of the pane: its character as UTF-8 and its colours, 0 to 15 as
/// the PC numbers them (-1: the terminal's default).
struct Cell {
  std::string glyph = " ";
  int foreground = -1;
  int background = -1;
  bool blinking = false;
};

/// What the pane shows.
struct PaneScreen {
  std::vector<std::vector<Cell>> cells;  ///< cells[row][column], from 0

  /// The cell at a column and row counted from 1, as the PC counts them.
  const Cell& at(int column, int row) const;
  /// The characters of a row (from 1), trailing blanks cut.
  std::string row(int row) const;
  /// The first row (from 1) holding the text; 0 when none does.
  int rowShowing(std::string_view text) const;
  bool shows(std::string_view text) const { return rowShowing(text) > 0; }
  /// Every row, one a line.
  std::string text() const;
  bool operator==(const PaneScreen& other) const;
};

/// A screen from what `tmux capture-pane -p -e` prints: UTF-8 text with the
/// SGR sequences of its colours.
PaneScreen parseCapture(std::string_view capture, int columns, int rows);

/// The text quoted for sh.
std::string shellQuoted(const std::string& text);

/// False where tmux is not installed.
bool tmuxThere();

/// A tmux server of its own (UTF-8, no configuration) with one pane.
class TerminalPane {
 public:
  /// Starts `shellCommand` (run by sh) in a pane of the size.
  TerminalPane(int columns, int rows, const std::string& shellCommand);
  ~TerminalPane();
  TerminalPane(const TerminalPane&) = delete;
  TerminalPane& operator=(const TerminalPane&) = delete;

  bool started() const { return started_; }
  /// Types the text as it stands.
  void type(const std::string& text);
  /// Presses a key by its tmux name: "Enter", "Escape", "F1", "Down".
  void press(const std::string& key);
  PaneScreen screen();
  /// The screen once `ready` holds for it and it has stopped changing, within
  /// a generous while; the last screen read otherwise.
  PaneScreen waitFor(const std::function<bool(const PaneScreen&)>& ready);
  /// The screen once a row shows the text.
  PaneScreen waitFor(std::string_view text);
  /// What `tmux display -p` gives for the format ("#{alternate_on}").
  std::string display(const std::string& format);

 private:
  CommandResult tmux(const std::vector<std::string>& arguments);

  std::string socket_;
  int columns_;
  int rows_;
  bool started_ = false;
};

}  // namespace e2e
