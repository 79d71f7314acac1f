// A tmux pane for the end-to-end tests, and its screen read back with its
// colours.
#include "tests/support/terminal_pane.h"

#include <unistd.h>

#include <cstdlib>

namespace e2e {

namespace {

/// The PC's number of each of the eight ANSI colours (red is 1 there, 4 here).
constexpr int pcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

/// The PC colour of an xterm palette index below 16; -1 for the others.
int pcColourOfIndex(int index) {
  if (index < 0 || index > 15) return -1;
  // The bright half follows the same order, 8 higher: index 9, bright red, gives 8 + 4 = 12.
  return index < 8 ? pcColourOfAnsi[index] : 8 + pcColourOfAnsi[index - 8];
}

/// The colours in force while a capture is read.
struct Pen {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blinking = false;
  bool reversed = false;

  /// Takes the parameters of one SGR sequence ("38;5;11").
  void apply(const std::vector<int>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const int code = codes[i];
      // Only what came before is cleared; later codes of the same sequence still count. "0;1;33"
      // leaves bold on and foreground 6, which cell() turns into 14.
      if (code == 0) *this = Pen();
      else if (code == 1) bold = true;
      else if (code == 5) blinking = true;
      else if (code == 7) reversed = true;
      else if (code == 22) bold = false;
      else if (code == 25) blinking = false;
      else if (code == 27) reversed = false;
      else if (code >= 30 && code <= 37) foreground = pcColourOfAnsi[code - 30];
      else if (code == 39) foreground = -1;
      else if (code >= 40 && code <= 47) background = pcColourOfAnsi[code - 40];
      else if (code == 49) background = -1;
      else if (code >= 90 && code <= 97) foreground = 8 + pcColourOfAnsi[code - 90];
      else if (code >= 100 && code <= 107) background = 8 + pcColourOfAnsi[code - 100];
      else if ((code == 38 || code == 48) && i + 1 < codes.size()) {
        // 38;5;N or 38;2;R;G;B (a colour no program of the suite gives)
        const bool indexed = codes[i + 1] == 5 && i + 2 < codes.size();
        // "38;5;11" gives 8 + 6 = 14. A colour given as R;G;B becomes -1, the same as the default.
        const int colour = indexed ? pcColourOfIndex(codes[i + 2]) : -1;
        (code == 38 ? foreground : background) = colour;
        // Steps over the parameters just used, two for 5;N and four for 2;R;G;B, so that they are
        // not read as codes of their own; the loop then moves past the 38 or 48 itself.
        i += indexed ? 2 : 4;
      }
    }
  }

  Cell cell(std::string glyph) const {
    Cell cell;
    cell.glyph = std::move(glyph);
    // Bold brightens only the colours 0 to 7, so 4 becomes 12, while the default and the bright
    // ones stay. It comes before the swap, so in reversed text the brightened colour ends up as
    // the background.
    cell.foreground = bold && foreground >= 0 && foreground < 8 ? foreground + 8 : foreground;
    cell.background = background;
    if (reversed) std::swap(cell.foreground, cell.background);
    cell.blinking = blinking;
    return cell;
  }
};

/// The length of the UTF-8 sequence that starts with the byte.
std::size_t sequenceLength(unsigned char first) {
  if (first >= 0xF0) return 4;
  if (first >= 0xE0) return 3;
  if (first >= 0xC0) return 2;
  // A stray continuation byte also counts as one, so parseCapture moves on past it.
  return 1;
}

}  // namespace

// ---- Screens ----

const Cell& PaneScreen::at(int column, int row) const {
  // A blank cell in default colours answers for every position off the screen, so callers need no
  // range check. Other references point into this screen and end with it.
  static const Cell outside;
  if (row < 1 || row > static_cast<int>(cells.size())) return outside;
  const std::vector<Cell>& line = cells[static_cast<std::size_t>(row - 1)];
  return column < 1 || column > static_cast<int>(line.size()) ? outside : line[static_cast<std::size_t>(column - 1)];
}

std::string PaneScreen::row(int row) const {
  std::string text;
  if (row < 1 || row > static_cast<int>(cells.size())) return text;
  for (const Cell& cell : cells[static_cast<std::size_t>(row - 1)]) text += cell.glyph;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int PaneScreen::rowShowing(std::string_view text) const {
  // Rows are searched one by one with their trailing blanks cut, so a text that runs over two
  // rows, or ends in blanks at the end of a row, is not found.
  for (int r = 1; r <= static_cast<int>(cells.size()); ++r)
    if (row(r).find(text) != std::string::npos) return r;
  return 0;
}

std::string PaneScreen::text() const {
  std::string all;
  for (int r = 1; r <= static_cast<int>(cells.size()); ++r) all += row(r) + "\n";
  return all;
}

bool PaneScreen::operator==(const PaneScreen& other) const {
  if (cells.size() != other.cells.size()) return false;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    if (cells[r].size() != other.cells[r].size()) return false;
    for (std::size_t c = 0; c < cells[r].size(); ++c) {
      const Cell& a = cells[r][c];
      const Cell& b = other.cells[r][c];
      // Colours and blinking count as well as characters, so waitFor sees a screen that is only
      // being recoloured as still changing.
      if (a.glyph != b.glyph || a.foreground != b.foreground || a.background != b.background ||
          a.blinking != b.blinking)
        return false;
    }
  }
  return true;
}

PaneScreen parseCapture(std::string_view capture, int columns, int rows) {
  PaneScreen screen;
  // The grid has its full size from the start, so rows the capture leaves short or out stay blank
  // in default colours.
  screen.cells.assign(static_cast<std::size_t>(rows), std::vector<Cell>(static_cast<std::size_t>(columns)));
  Pen pen;
  std::size_t row = 0;
  std::size_t column = 0;
  // No step in the loop head: each branch moves i itself, by a whole escape sequence or a whole
  // character.
  for (std::size_t i = 0; i < capture.size() && row < screen.cells.size();) {
    const unsigned char byte = static_cast<unsigned char>(capture[i]);
    if (byte == '\n') {
      ++row;
      // The pen is left as it is, so colours carry over to the next row until a sequence changes
      // them.
      column = 0;
      ++i;
      continue;
    }
    if (byte == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
      // Looks for the letter that ends the sequence. Only 'm' changes the pen; the others are
      // skipped without effect.
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
      if (end == std::string_view::npos) break;
      if (capture[end] == 'm') {
        std::vector<int> codes;
        std::string_view parameters = capture.substr(i + 2, end - i - 2);
        // A bare ESC [ m means the same as code 0, a reset.
        if (parameters.empty()) codes.push_back(0);
        std::size_t start = 0;
        while (start < parameters.size()) {
          std::size_t stop = parameters.find_first_of(";:", start);
          if (stop == std::string_view::npos) stop = parameters.size();
          codes.push_back(std::atoi(std::string(parameters.substr(start, stop - start)).c_str()));
          start = stop + 1;
        }
        pen.apply(codes);
      }
      i = end + 1;
      continue;
    }
    // Cut to what is left, so a character broken off at the end of the capture stays within it.
    const std::size_t length = std::min(sequenceLength(byte), capture.size() - i);
    // Characters past the last column are dropped, but the column goes on counting until the
    // newline.
    if (column < screen.cells[row].size()) screen.cells[row][column] = pen.cell(std::string(capture.substr(i, length)));
    ++column;
    i += length;
  }
  return screen;
}

// ---- The pane ----

std::string shellQuoted(const std::string& text) {
  // A quote inside the text closes the string, adds an escaped quote and opens it again: it's
  // becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool tmuxThere() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TerminalPane::TerminalPane(int columns, int rows, const std::string& shellCommand)
    : columns_(columns), rows_(rows) {
  static int servers = 0;
  // A socket of its own for each server: a new one on the socket of a server
  // just ended may find that one still going away.
  socket_ = "veltrane-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++servers);
  // The session starts detached, so the call returns while the command runs on. Status 0 tells
  // that tmux made the session, not that the command succeeded.
  started_ = tmux({"-u", "new-session", "-d", "-s", "pane", "-x", std::to_string(columns), "-y",
                   std::to_string(rows), shellCommand})
                 .status == 0;
}

// Ends the server and its pane; other panes have their own sockets and are not touched.
TerminalPane::~TerminalPane() { tmux({"kill-server"}); }

CommandResult TerminalPane::tmux(const std::vector<std::string>& arguments) {
  Command command;
  // The socket and the empty configuration go before the subcommand, so each call reaches this
  // pane's server and the user's own tmux settings stay out.
  command.argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  return runCommand(command);
}

// With -l the text is sent letter by letter: "Enter" arrives as five characters here, but as the
// key through press().
void TerminalPane::type(const std::string& text) { tmux({"send-keys", "-t", "pane", "-l", text}); }

void TerminalPane::press(const std::string& key) { tmux({"send-keys", "-t", "pane", key}); }

PaneScreen TerminalPane::screen() {
  // -e keeps the colour sequences that parseCapture reads; without it each cell would have default
  // colours.
  return parseCapture(tmux({"capture-pane", "-p", "-e", "-t", "pane"}).output, columns_, rows_);
}

PaneScreen TerminalPane::waitFor(const std::function<bool(const PaneScreen&)>& ready) {
  // A redraw reaches the pane row by row: the screen counts once it holds
  // and has stayed the same for one more look.
  PaneScreen before;
  // The first look is compared with a screen without cells, so at least two looks are needed
  // before a match counts.
  PaneScreen now;
  // 600 looks with 50 ms between them make about 30 seconds, plus the time tmux takes. After that
  // the last screen is returned though it may not fit, so the caller has to check it.
  for (int attempt = 0; attempt < 600; ++attempt) {
    now = screen();
    if (ready(now) && now == before) break;
    before = now;
    usleep(50 * 1000);
  }
  return now;
}

PaneScreen TerminalPane::waitFor(std::string_view text) {
  return waitFor([text](const PaneScreen& screen) { return screen.shows(text); });
}

std::string TerminalPane::display(const std::string& format) {
  return tmux({"display", "-p", "-t", "pane", format}).output;
}

}  // namespace e2e
