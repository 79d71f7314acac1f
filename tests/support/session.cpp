// The running of installed programs on the end-to-end tests' PC: their
// start on pipes, the keys typed in, and the screens read back.
#include "tests/support/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/pc.h"

namespace e2e {

namespace {

/// Rows of a headless screen (the programs run without LINES).
constexpr std::size_t screenRows = 25;

/// A guard against a program that hangs: a run that outlasts it is killed and
/// fails. No test depends on how fast anything is.
constexpr int hangLimitMs = 120000;

// The result is a view into the caller's text, so it lives no longer than that text. A text made
// only of spaces comes back empty, and an empty text is found in every screen.
std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

/// A screen found in an output, where it ends, and whether all its rows came.
struct ParsedScreen {
  Screen screen;
  // Counted from the start of the view given to parseScreens, not from the start of all output;
  // waitFor adds it to consumed for that reason.
  std::size_t end = 0;
  bool complete = false;
};

/// Splits an output into screens. Inside a screen the next rows are rows
/// whatever they hold; between screens only a header line starts one.
std::vector<ParsedScreen> parseScreens(std::string_view output) {
  std::vector<ParsedScreen> screens;
  bool inScreen = false;
  std::size_t position = 0;
  while (position < output.size()) {
    std::size_t newline = output.find('\n', position);
    // The unfinished line is dropped from this parse only. waitFor keeps the raw bytes and parses
    // them again after the next read, so a header cut in two by a read is still found.
    if (newline == std::string_view::npos) break;  // a line still coming
    std::string_view line = output.substr(position, newline - position);
    position = newline + 1;
    if (inScreen) {
      ParsedScreen& current = screens.back();
      current.screen.rows.emplace_back(line);
      // Moves on with each row, so for a complete screen it is the offset just past the newline of
      // the 25th row.
      current.end = position;
      if (current.screen.rows.size() == screenRows) {
        current.complete = true;
        inScreen = false;
      }
      continue;
    }
    // Eight is the length of both markers together. "=== ===" has seven characters and passes both
    // tests by sharing its blank, and the length worked out for the inner part would then wrap
    // below zero.
    if (line.size() >= 8 && line.starts_with("=== ") && line.ends_with(" ===")) {
      std::string_view inner = line.substr(4, line.size() - 8);
      // Splitting at the last blank keeps a name with blanks whole: "=== VELTRANE key ===" gives
      // the program "VELTRANE" and the event "key".
      std::size_t blank = inner.rfind(' ');
      if (blank == std::string_view::npos) continue;
      ParsedScreen parsed;
      parsed.screen.program = std::string(inner.substr(0, blank));
      parsed.screen.event = std::string(inner.substr(blank + 1));
      parsed.end = position;
      screens.push_back(std::move(parsed));
      inScreen = true;
    }
  }
  return screens;
}

/// Waits up to the limit for the fd to become readable; false on time-out.
bool readable(int fd, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&entry, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  // A closed pipe counts as readable too, so the caller goes on to readSome, which reports the
  // end.
  return ready > 0;
}

/// Reads what is there; false at the end of the output.
bool readSome(int fd, std::string& into) {
  char buffer[65536];
  ssize_t got;
  do {
    got = ::read(fd, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(got));
  return true;
}

}  // namespace

// ---- Screens ----

bool Screen::shows(std::string_view text) const {
  std::string_view wanted = withoutTrailingBlanks(text);
  if (std::any_of(rows.begin(), rows.end(),
                  [wanted](const std::string& row) { return row.find(wanted) != std::string::npos; }))
    return true;
  // A text longer than the main window's interior wraps onto the next row:
  // the interiors of framed rows, run together, hold it whole.
  static const std::string frameLeft = " \u2551";
  static const std::string frameRight = "\u2551";
  // A row outside the frame adds a newline, so words above and below it cannot join into a false
  // match. Framed rows are joined with their padding blanks kept, so only a text that fills the
  // row up to its break is found across it.
  std::string interiors;
  for (const std::string& row : rows) {
    if (row.starts_with(frameLeft) && row.ends_with(frameRight) &&
        row.size() >= frameLeft.size() + frameRight.size())
      interiors += row.substr(frameLeft.size(), row.size() - frameLeft.size() - frameRight.size());
    else
      interiors += "\n";
  }
  return interiors.find(wanted) != std::string::npos;
}

std::string Screen::text() const {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

std::vector<Screen> screensOf(std::string_view output) {
  std::vector<Screen> screens;
  // A last screen cut short is kept here with the rows that came, while waitFor accepts complete
  // ones only.
  for (ParsedScreen& parsed : parseScreens(output)) screens.push_back(std::move(parsed.screen));
  return screens;
}

bool RunResult::shows(std::string_view text) const { return screenShowing(text) >= 0; }

int RunResult::screenShowing(std::string_view text, int from) const {
  for (int i = std::max(from, 0); i < static_cast<int>(screens.size()); ++i)
    if (screens[static_cast<std::size_t>(i)].shows(text)) return i;
  return -1;
}

const Screen& RunResult::last() const {
  // Static, so that the reference stays good after the call when there are no screens.
  static const Screen none;
  return screens.empty() ? none : screens.back();
}

// ---- Running programs ----

void setPcEnvironment(const Pc& pc, bool withPrefix) {
  if (withPrefix)
    setenv("WINEPREFIX", (pc.root + "/prefix").c_str(), 1);
  else
    unsetenv("WINEPREFIX");
  // Cleared before the PC's own variables are set, so a test can still give any of the three a
  // value through pc.environment.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  unsetenv("COMSPEC");
  for (const auto& [name, value] : pc.environment) setenv(name.c_str(), value.c_str(), 1);
}

Session startLaunch(const Pc& pc, const Launch& launch) {
  // Writing to a program that has ended then fails with an error, which Session::type takes as the
  // end, instead of killing the test process.
  signal(SIGPIPE, SIG_IGN);
  Session session;
  static int launchNumber = 0;
  // The count runs over all launches of the test process, so two programs on one PC write their
  // errors to different files.
  session.errorsPath = pc.root + "/launch-stderr-" + std::to_string(++launchNumber) + ".txt";

  int toChild[2];
  int fromChild[2];
  // Close-on-exec keeps the spare pipe ends out of the program; the copies dup2 makes on 0 and 1
  // lose the flag and stay open. A child holding the write end of its own input would not see that
  // input end.
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return session;
  }
  int errors = open(session.errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  std::vector<std::string> words = {launch.executable};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  // The pointers lead into the strings of words, which must not change or go before execv.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    if (errors >= 0) dup2(errors, 2);
    // _exit leaves without running the test process's exit handlers or flushing its copied
    // buffers. A failed chdir shows up as exit status 126, a failed execv as 127.
    if (chdir(launch.workingDir.c_str()) != 0) _exit(126);
    setPcEnvironment(pc, !launch.withoutPrefix);
    // Set last, so a launch variable wins over the PC's variable of the same name, and over
    // WINEPREFIX.
    for (const auto& [name, value] : launch.environment) setenv(name.c_str(), value.c_str(), 1);
    execv(launch.executable.c_str(), argv.data());
    _exit(127);
  }
  close(toChild[0]);
  // While the parent held this write end, reading the output would not come to an end even after
  // the program had gone.
  close(fromChild[1]);
  if (errors >= 0) close(errors);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(toChild[1]);
    close(fromChild[0]);
    return session;
  }
  session.pid = pid;
  session.input = toChild[1];
  session.output = fromChild[0];
  return session;
}

Session Pc::start(std::string_view program, const std::vector<std::string>& arguments) const {
  Launch launch;
  launch.executable = host("C:\\VELTRANE\\" + std::string(program));
  launch.workingDir = host("C:\\VELTRANE");
  launch.arguments = arguments;
  return startLaunch(*this, launch);
}

RunResult Pc::run(std::string_view program, std::string_view keys,
                  const std::vector<std::string>& arguments) const {
  Session session = start(program, arguments);
  session.type(keys);
  return session.finish();
}

Session::Session(Session&& other) noexcept
    : pid(other.pid),
      input(other.input),
      output(other.output),
      errorsPath(std::move(other.errorsPath)),
      received(std::move(other.received)),
      consumed(other.consumed) {
  // The moved-from session is destroyed too; with its old values it would close the pipes and kill
  // the program now owned by the new one.
  other.pid = -1;
  other.input = -1;
  other.output = -1;
}

Session::~Session() {
  if (input >= 0) close(input);
  if (output >= 0) close(output);
  // The test matters: kill with -1 would signal every process the user may signal. The wait
  // afterwards reaps the child.
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

void Session::type(std::string_view keys) {
  if (input < 0) return;
  while (!keys.empty()) {
    ssize_t written = ::write(input, keys.data(), keys.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the program has ended
    // A pipe may take only part of the keys, so the loop goes on with the rest.
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

Screen Session::waitFor(std::string_view text) {
  for (;;) {
    std::string_view fresh = std::string_view(received).substr(consumed);
    for (const ParsedScreen& parsed : parseScreens(fresh)) {
      if (parsed.complete && parsed.screen.shows(text)) {
        // Screens before the match are passed over as well: with A, B and C received, waiting for
        // B uses up A and B and leaves C for the next call.
        consumed += parsed.end;
        return parsed.screen;
      }
    }
    // The order counts: a closed output is not polled, and reading starts only once something is
    // there, so a silent program runs into the time limit instead of blocking the read.
    if (output < 0 || !readable(output, hangLimitMs) || !readSome(output, received)) {
      ADD_FAILURE() << "no screen showed \"" << text << "\"; output so far:\n" << received;
      return Screen();
    }
  }
}

RunResult Session::finish() {
  RunResult result;
  if (input >= 0) {
    // Closed before the reading starts, since a program waiting for a key would otherwise keep its
    // output open until the limit.
    close(input);
    input = -1;
  }
  bool hung = false;
  while (output >= 0) {
    if (!readable(output, hangLimitMs)) {
      hung = true;
      break;
    }
    // The output is drained before the wait below; a program blocked on a full pipe could not
    // exit.
    if (!readSome(output, received)) break;
  }
  if (output >= 0) {
    close(output);
    output = -1;
  }
  if (pid > 0) {
    if (hung) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child has been reaped and its number may be used again, so the destructor must not
    // signal it.
    pid = -1;
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  }
  if (hung) ADD_FAILURE() << "the program did not end; output so far:\n" << received;
  result.output = received;
  // Read only after the process has been waited for, so that what it wrote up to its exit is in
  // the file.
  result.errors = hostBytes(errorsPath);
  result.screens = screensOf(result.output);
  return result;
}

}  // namespace e2e
