// The headless console: keys from standard input in a small notation, the
// screen written to standard output each time a key is read and at the end.
//
// Standard input is read one byte at a time, so that nothing is read ahead: a
// child program started through the command interpreter goes on with the keys
// that follow its parent's.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/cp437.h"
#include "platform/console/keyboard.h"
#include "platform/program.h"
#include "platform/console/screen_memory.h"

namespace platform {
namespace {

// A key name longer than this is taken as a stray "<" and reported.
constexpr std::size_t maxKeyNameLength = 24;

struct NamedKey {
  const char* name;
  uint8_t character;
  uint8_t scanCode;
};

constexpr NamedKey namedKeys[] = {
    {"enter", 13, 0x1C}, {"esc", 27, 0x01},   {"tab", 9, 0x0F},    {"bksp", 8, 0x0E},
    {"space", 32, 0x39}, {"lt", '<', 0x33},   {"up", 0, 72},       {"down", 0, 80},
    {"left", 0, 75},     {"right", 0, 77},    {"pgup", 0, 73},     {"pgdn", 0, 81},
    {"home", 0, 71},     {"end", 0, 79},      {"ins", 0, 82},      {"del", 0, 83},
    {"f1", 0, 59},       {"f2", 0, 60},       {"f3", 0, 61},       {"f4", 0, 62},
    {"f5", 0, 63},       {"f6", 0, 64},       {"f7", 0, 65},       {"f8", 0, 66},
    {"f9", 0, 67},       {"f10", 0, 68},
};

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A decimal number of 0..255 and nothing else.
bool byteNumber(const std::string& digits, uint8_t& value) {
  if (digits.empty() || digits.size() > 3) return false;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number > 255) return false;
  value = static_cast<uint8_t>(number);
  return true;
}

// What a piece of the notation stands for (unknown: a name that is none).
enum class Notation { key, breakKey, unknown, end };

// The key a name between "<" and ">" stands for.
Notation namedKey(const std::string& name, KeyPress& press) {
  std::string lower = lowerCase(name);
  if (lower == "break") return Notation::breakKey;
  for (const NamedKey& known : namedKeys)
    if (lower == known.name) {
      press = {KeyPress::key, known.character, known.scanCode};
      return Notation::key;
    }
  uint8_t value = 0;
  if (lower.size() > 1 && lower[0] == '#' && byteNumber(lower.substr(1), value)) {
    press = {KeyPress::key, value, scanCodeOf(value)};
    return Notation::key;
  }
  if (lower.size() > 2 && lower.compare(0, 2, "0:") == 0 && byteNumber(lower.substr(2), value)) {
    press = {KeyPress::key, 0, value};
    return Notation::key;
  }
  return Notation::unknown;
}

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void reportUnknownName(const std::string& text) {
  writeAll(2, "unknown key name " + text + " skipped\n");
}

// The next byte that is not a line end (a script may be broken into lines).
int nextKeyByte(const std::function<int()>& nextByte) {
  int b;
  do b = nextByte();
  while (b == '\r' || b == '\n');
  return b;
}

// Reads the next key of the notation from nextByte (which gives -1 at the
// end). Unknown names are reported and skipped. A name that is not closed
// ends, reported, at a line end, at the end of the input, at a "<" (which opens
// the next name) or after maxKeyNameLength characters (the byte after them is
// a key again): a stray "<" never swallows the keys after it.
Notation readNotation(const std::function<int()>& nextByte, KeyPress& press) {
  int b = nextKeyByte(nextByte);
  for (;;) {
    if (b < 0) return Notation::end;
    if (b != '<') {
      auto c = static_cast<uint8_t>(b);
      press = {KeyPress::key, c, scanCodeOf(c)};
      return Notation::key;
    }
    std::string name;
    int stop = nextByte();
    while (stop >= 0 && stop != '>' && stop != '<' && stop != '\r' && stop != '\n' &&
           name.size() < maxKeyNameLength) {
      name += static_cast<char>(stop);
      stop = nextByte();
    }
    if (stop == '>') {
      Notation named = namedKey(name, press);
      if (named != Notation::unknown) return named;
      reportUnknownName("<" + name + ">");
      b = nextKeyByte(nextByte);
    } else {
      reportUnknownName("<" + name);
      b = stop == '\r' || stop == '\n' ? nextKeyByte(nextByte) : stop;
    }
  }
}

// The program's file name as the header shows it: like the screen, every
// byte as its glyph, so that standard output carries no control byte.
std::string programFileName() {
  std::string path = programPath();
  std::size_t slash = path.rfind('\\');
  return cp437GlyphsToUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

class HeadlessBackend final : public ConsoleBackend {
 public:
  void screenChanged() override {}

  KeyPress waitKey(bool showScreen) override {
    KeyPress press;
    auto fromFeed = [this]() -> int {
      if (feedPosition >= feed.size()) return -1;
      return static_cast<uint8_t>(feed[feedPosition++]);
    };
    switch (readNotation(fromFeed, press)) {
      case Notation::key: return press;
      case Notation::breakKey: return {KeyPress::breakKey, 0, 0};
      default: break;
    }
    if (showScreen) {
      std::fflush(stdout);
      writeAll(1, screenDump("key"));
    }
    if (!inputEnded) {
      Notation read = readNotation([this]() -> int { return readInputByte(); }, press);
      if (interrupted) {  // SIGINT during the wait: not the end of the input
        interrupted = false;
        return {KeyPress::breakKey, 0, 0};
      }
      switch (read) {
        case Notation::key: return press;
        case Notation::breakKey: return {KeyPress::breakKey, 0, 0};
        default: inputEnded = true; break;
      }
    }
    return {KeyPress::inputEnd, 0, 0};
  }

  bool pollKey(KeyPress&) override { return false; }
  void pause(unsigned) override {}
  void beep() override {}
  void suspend() override { std::fflush(stdout); }
  void resume() override {}

  void finish() override {
    std::fflush(stdout);
    writeAll(1, screenDump("exit"));
  }

  void dropPendingKeys() override {}
  bool keyWaitingBlocks() const override { return true; }

  void appendFeed(const std::string& notation) { feed += notation; }
  void clearFeed() {
    feed.clear();
    feedPosition = 0;
    inputEnded = false;
  }

 private:
  // One byte of standard input, -1 at its end. Ctrl-Break (SIGINT) before or
  // during the wait ends the wait as a Ctrl-Break key: SIGINT is let through
  // only inside ppoll, so that one arriving between the look at the flag and
  // the wait is not lost until the next key comes.
  int readInputByte() {
    sigset_t breakOnly, outside;
    sigemptyset(&breakOnly);
    sigaddset(&breakOnly, SIGINT);
    for (;;) {
      sigprocmask(SIG_BLOCK, &breakOnly, &outside);
      sigset_t during = outside;
      sigdelset(&during, SIGINT);
      pollfd input{0, POLLIN, 0};
      int ready = breakPending() ? -1 : ::ppoll(&input, 1, nullptr, &during);
      int failure = errno;
      sigprocmask(SIG_SETMASK, &outside, nullptr);
      if (breakPending()) {
        interrupted = true;
        return -1;
      }
      if (ready < 0 && failure == EINTR) continue;
      unsigned char byte = 0;
      ssize_t n;
      do n = ::read(0, &byte, 1);
      while (n < 0 && errno == EINTR && !breakPending());
      if (n == 1) return byte;
      if (n < 0 && breakPending()) continue;
      return -1;
    }
  }

  std::string feed;
  std::size_t feedPosition = 0;
  bool inputEnded = false;
  bool interrupted = false;
};

HeadlessBackend& theHeadlessBackend() {
  static HeadlessBackend backend;
  return backend;
}

}  // namespace

ConsoleBackend& headlessBackend() { return theHeadlessBackend(); }

int headlessRows() {
  const char* lines = std::getenv("LINES");
  if (lines != nullptr) {
    std::string value = lines;
    if (value == "43") return 43;
    if (value == "50") return 50;
  }
  return 25;
}

std::string screenRowText(int row) {
  if (row < 1 || row > maxScreenRows) return {};
  const uint8_t* cells = videoMemory() + (row - 1) * screenColumns * 2;
  std::string characters(screenColumns, ' ');
  for (int x = 0; x < screenColumns; ++x) characters[x] = static_cast<char>(cells[x * 2]);
  std::string utf8 = cp437GlyphsToUtf8(characters);
  std::size_t end = utf8.find_last_not_of(' ');
  utf8.erase(end == std::string::npos ? 0 : end + 1);
  return utf8;
}

std::string screenDump(const std::string& label) {
  std::string dump = "=== " + programFileName() + " " + label + " ===\n";
  for (int row = 1; row <= screenRows(); ++row) dump += screenRowText(row) + "\n";
  return dump;
}

void appendTestFeed(const std::string& notation) { theHeadlessBackend().appendFeed(notation); }
void clearTestFeed() { theHeadlessBackend().clearFeed(); }

}  // namespace platform
