// The no-register dialogue's answers, starting programs from anywhere, reading
// headless output strictly, and the extended attributes of host files, for the
// contract tests.
#include "tests/support/contract_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/installation.h"

namespace e2e {

namespace fs = std::filesystem;

std::string accept() { return noRegisterLetter(1); }

// The third letter ends the program at the dialogue, where accept() goes on with a new register.
std::string stop() { return noRegisterLetter(3); }

std::string buildDir() { return fs::path(installedDir()).parent_path().string(); }

RunResult runLaunch(const Pc& pc, const Launch& launch, std::string_view keys) {
  Session session = startLaunch(pc, launch);
  session.type(keys);
  return session.finish();
}

RunResult runHalfTerminal(const Pc& pc, bool inputIsTerminal, std::string_view keys) {
  // A program that ends before it has read its keys would otherwise kill the test process at the
  // write below; ignored, the signal becomes a failed write, which ends the loop. The setting
  // lasts for the rest of the test process, and the started program inherits it.
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  // O_CLOEXEC keeps the test's own descriptors out of the started program, which gets only the
  // copies dup2 makes; O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling
  // terminal.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return result;
  }
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  tcgetattr(terminal, &raw);
  // Raw mode passes bytes through unchanged both ways: no echo, no waiting for a whole line, no CR
  // or LF translation, and no key turned into a signal.
  cfmakeraw(&raw);
  tcsetattr(terminal, TCSANOW, &raw);
  int pipeEnds[2];
  if (terminal < 0 || pipe2(pipeEnds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "terminal or pipe: " << std::strerror(errno);
    return result;
  }
  const std::string executable = pc.host("C:\\VELTRANE\\VELTRANE");
  const std::string programDir = pc.host("C:\\VELTRANE");
  const std::string errorsPath = pc.root + "/half-terminal-errors";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(inputIsTerminal ? terminal : pipeEnds[0], 0);
    dup2(inputIsTerminal ? pipeEnds[1] : terminal, 1);
    int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errors, 2);
    // _exit, not exit, so that the forked copy of the test process neither flushes inherited
    // buffers nor runs exit handlers. Status 126 means the folder could not be entered, 127 that
    // the program could not be started.
    if (chdir(programDir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    setPcEnvironment(pc, true);
    execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must give up its copies of the program's ends here and below, or the read loop
  // would never see the output end.
  close(terminal);
  // The program's output comes from the pipe or from the terminal's master.
  int keysTo = inputIsTerminal ? master : pipeEnds[1];
  int outputFrom = inputIsTerminal ? pipeEnds[0] : master;
  close(inputIsTerminal ? pipeEnds[1] : pipeEnds[0]);
  std::string_view pending = keys;
  while (!pending.empty()) {
    ssize_t written = ::write(keysTo, pending.data(), pending.size());
    if (written <= 0) break;
    pending.remove_prefix(static_cast<std::size_t>(written));
  }
  // Closing the pipe tells the program that its input is over. The terminal's master stays open
  // until the run is done, since closing it would hang up the terminal.
  if (!inputIsTerminal) close(keysTo);
  bool hung = false;
  for (;;) {
    pollfd entry{outputFrom, POLLIN, 0};
    // The minute is counted from the last output, not from the start, so a long run that keeps
    // writing is not taken for a hang.
    if (poll(&entry, 1, 60000) <= 0) {
      hung = true;
      break;
    }
    char buffer[65536];
    ssize_t got = ::read(outputFrom, buffer, sizeof buffer);
    if (got <= 0) break;  // the end of the pipe, or EIO once the terminal has no user left
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  // The kill comes before waitpid, which would otherwise wait for a hung program without end.
  if (hung) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // A run ended by a signal sets no status and keeps the one RunResult starts with.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  close(outputFrom);
  if (inputIsTerminal) close(master);
  if (hung) ADD_FAILURE() << "the program did not end; output so far:\n" << result.output;
  result.screens = screensOf(result.output);
  std::ifstream errors(errorsPath);
  result.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
  return result;
}

int countScreens(const RunResult& result, const std::string& program, const std::string& event) {
  return static_cast<int>(std::count_if(result.screens.begin(), result.screens.end(), [&](const Screen& s) {
    return s.program == program && s.event == event;
  }));
}

int rowShowing(const Screen& screen, const std::string& text) {
  for (std::size_t i = 0; i < screen.rows.size(); ++i)
    if (screen.rows[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

StrictOutput readStrictly(std::string_view output, std::size_t rows) {
  StrictOutput result;
  std::size_t position = 0;
  int lineNumber = 0;
  bool inScreen = false;
  while (position < output.size()) {
    std::size_t newline = output.find('\n', position);
    // The last line needs its newline too. On this and every other fault the screens read so far
    // stay in the result.
    if (newline == std::string_view::npos) {
      result.fault = "the output ends inside a line";
      return result;
    }
    std::string_view line = output.substr(position, newline - position);
    position = newline + 1;
    ++lineNumber;
    if (inScreen) {
      // Inside a screen any line is taken as a row, even one that looks like a header, so a
      // missing row swallows the next header and shows up as a fault later on.
      result.screens.back().rows.emplace_back(line);
      inScreen = result.screens.back().rows.size() < rows;
      continue;
    }
    // Over 8 characters means that the two marks do not share a blank, as in "=== ===", and that
    // something stands between them.
    if (!(line.starts_with("=== ") && line.ends_with(" ===") && line.size() > 8)) {
      result.fault = "line " + std::to_string(lineNumber) + " is no screen header: " + std::string(line);
      return result;
    }
    std::string_view inner = line.substr(4, line.size() - 8);
    // The last blank divides program from event: "=== TIDY! key ===" gives "TIDY!" and "key".
    // Without a blank the whole text is the event and the program stays empty.
    std::size_t blank = inner.rfind(' ');
    Screen screen;
    screen.program = std::string(inner.substr(0, blank == std::string_view::npos ? 0 : blank));
    screen.event = std::string(blank == std::string_view::npos ? inner : inner.substr(blank + 1));
    result.screens.push_back(std::move(screen));
    inScreen = rows > 0;
  }
  // Output that stops between two rows is caught here; empty output gives no screens and no fault.
  if (inScreen) result.fault = "the last screen has " + std::to_string(result.screens.back().rows.size()) + " rows";
  return result;
}

long utf8Length(std::string_view text) {
  long characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xC3 shifted right by 5 is 6, so two bytes. A
    // continuation byte in the lead's place gives 0 and is refused.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Checked before the loop below, which would otherwise read past the end of a text cut off
    // inside a character.
    if (length == 0 || i + length > text.size()) return -1;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return -1;
    i += length;
  }
  return characters;
}

std::optional<std::string> extendedAttribute(const std::string& path, const std::string& name) {
  char value[256];
  ssize_t size = getxattr(path.c_str(), name.c_str(), value, sizeof value);
  if (size < 0) return std::nullopt;
  // The size comes from the call, so NUL bytes in the value are kept, as dosAttributeByte expects.
  return std::string(value, static_cast<std::size_t>(size));
}

bool setExtendedAttribute(const std::string& path, const std::string& name, std::string_view value) {
  // Flags of 0 create the attribute or replace the one already there.
  return setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

bool removeExtendedAttribute(const std::string& path, const std::string& name) {
  return removexattr(path.c_str(), name.c_str()) == 0;
}

bool keepsExtendedAttributes(const std::string& folder) {
  const std::string probe = folder + "/xattr-probe";
  { std::ofstream(probe) << "probe"; }
  // Only a real attempt tells whether the file system takes the attribute. If the probe file could
  // not be made, this fails as well and the answer is false.
  bool kept = setExtendedAttribute(probe, "user.probe", "1");
  std::error_code ignored;
  fs::remove(probe, ignored);
  return kept;
}

int dosAttributeByte(const std::string& text) {
  std::string digits = text;
  while (!digits.empty() && digits.back() == '\0') digits.pop_back();  // Samba ends it with a NUL
  // One or two digits must follow the prefix, so the value stays within 0 to 255 and -1 cannot be
  // mistaken for one.
  if (digits.size() < 3 || digits.size() > 4 || digits[0] != '0' || (digits[1] != 'x' && digits[1] != 'X'))
    return -1;
  int value = 0;
  for (std::size_t i = 2; i < digits.size(); ++i) {
    char c = digits[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return -1;
    // "0x23" gives 2, then 2 * 16 + 3 = 35.
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace e2e
