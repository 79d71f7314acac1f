// Program start and end: the program's path and command tail, the environment,
// the built-in command interpreter, the own-file check, the interrupt vectors,
// Ctrl-Break, and the one way out through the exit handler.
#include "platform/program.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/cp437.h"
#include "platform/dos_errors.h"
#include "platform/dos/drives.h"
#include "platform/console/keyboard.h"
#include "platform/length_stamp.h"
#include "platform/console/screen_memory.h"

#ifdef VELTRANE_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {
namespace {

struct ProgramState {
  std::vector<std::string> words;  // the command tail's words, code page 437
  bool systemHandlers = false;
  ExitHandler handler = nullptr;
  bool handlerRunning = false;
  bool ending = false;
  bool endedByBreak = false;
  uint16_t code = 0;
  CodePlace place;
};

ProgramState& state() {
  static ProgramState programState;
  return programState;
}

void onInterrupt(int) { noteBreak(); }

// The place in the program of a code address: its offset from the start of
// the file it lies in, folded into segment and offset.
CodePlace placeOfAddress(const void* address) {
  Dl_info file{};
  uintptr_t start = ::dladdr(address, &file) != 0 ? reinterpret_cast<uintptr_t>(file.dli_fbase) : 0;
  auto offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) - start);
  return {static_cast<uint16_t>(offset >> 16), static_cast<uint16_t>(offset & 0xFFFF)};
}

// Memory kept back from the start, so that the exit handler still has room
// for its report when the program has run out.
constexpr std::size_t memoryReserveSize = 256 * 1024;
void* memoryReserve = nullptr;

// Memory ran out: run-time error 203, heap overflow, through the exit handler
// like every other run-time error, rather than an exception that nothing
// catches and that would abort the process without a report.
void onOutOfMemory() {
  ::operator delete(memoryReserve);
  memoryReserve = nullptr;
  runError(errHeapOverflow, placeOfAddress(__builtin_return_address(0)));
}

// The division-error interrupt: run-time error 200 at the faulting
// instruction's place in the program file. The fault is synchronous, so the
// program is at a known point and the exit handler can run from here; it
// never returns.
void onDivisionError(int, siginfo_t* info, void*) {
  runError(errDivisionByZero, placeOfAddress(info->si_addr));
}

// Host text (UTF-8) as the program sees it: code page 437 when it can be
// expressed so, else the bytes as they are.
std::string dosText(std::string_view host) {
  std::string converted;
  if (utf8ToCp437(host, converted)) return converted;
  return std::string(host);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::string fileNameOf(std::string_view dosPath) {
  std::size_t slash = dosPath.find_last_of("\\/:");
  return std::string(slash == std::string_view::npos ? dosPath : dosPath.substr(slash + 1));
}

std::string ownHostPath() {
  char buffer[PATH_MAX];
  if (::realpath("/proc/self/exe", buffer) == nullptr) return {};
  return buffer;
}

// Starts the host program with its arguments and waits for it. The console
// is handed over for that time; Ctrl-Break is the child's business then.
uint16_t runHostProgram(const std::string& hostPath, const std::vector<std::string>& words) {
  std::vector<std::string> hostArgs{hostPath};
  for (const std::string& word : words) hostArgs.push_back(cp437ToUtf8(word));
  std::vector<char*> argv;
  for (std::string& arg : hostArgs) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; it closes on success.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errGeneralFailure;
  // Keys the terminal gave the parent while it was getting the child under
  // way were typed for the child; left here, they would answer the parent's
  // next question once the child ends.
  const std::string handedKeys = takeKeysForChild();
  activeBackend().suspend();
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    activeBackend().resume();
    storeHandedKeys(handedKeys);
    return errGeneralFailure;
  }
  if (child == 0) {
    ::signal(SIGINT, SIG_DFL);
    // The child borrows the console: its last screen is not left on the
    // terminal, the parent draws its own again.
    ::setenv(borrowedConsoleVariable, "1", 1);
    ::setenv(handedKeysVariable, handedKeys.c_str(), 1);
    ::execv(hostPath.c_str(), argv.data());
    int failure = errno;
    ssize_t ignored = ::write(report[1], &failure, sizeof failure);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &previous);
  int failure = 0;
  ssize_t got;
  do got = ::read(report[0], &failure, sizeof failure);
  while (got < 0 && errno == EINTR);
  ::close(report[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::sigaction(SIGINT, &previous, nullptr);
  activeBackend().resume();
  if (got == static_cast<ssize_t>(sizeof failure)) {
    storeHandedKeys(handedKeys);  // no child took them
    return dosErrorFromErrno(failure);
  }
  return 0;
}

// The host file a DOS program path names; empty when there is none (a
// folder is no program).
std::string programFile(std::string_view dosPath) {
  if (dosPath.empty()) return {};
  ResolvedPath resolved = resolvePath(dosPath);
  if (resolved.error != 0 || !resolved.exists) return {};
  struct stat info {};
  if (::stat(resolved.host.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
  return resolved.host;
}

// What follows "/C": the program and the words after it. DOS names have no
// blanks, but a host folder seen as a drive may have them in its names
// ("C:\My Tools\RIPULO18"), so a program path may be given in double quotes,
// and unquoted it is the shortest run of words, from the first, that names an
// existing file. The host path is empty when the program is missing.
struct InterpreterCommand {
  std::string host;
  std::vector<std::string> arguments;
};
InterpreterCommand interpreterCommand(std::string_view rest) {
  std::size_t start = 0;
  while (start < rest.size() && isBlank(rest[start])) ++start;
  rest.remove_prefix(start);
  if (!rest.empty() && rest[0] == '"') {
    std::size_t close = rest.find('"', 1);
    std::string_view path = rest.substr(1, close == std::string_view::npos ? close : close - 1);
    std::string_view after = close == std::string_view::npos ? "" : rest.substr(close + 1);
    return {programFile(path), splitWords(after)};
  }
  std::size_t end = 0;
  while (end < rest.size()) {
    while (end < rest.size() && !isBlank(rest[end])) ++end;
    std::string host = programFile(rest.substr(0, end));
    if (!host.empty()) return {host, splitWords(rest.substr(end))};
    while (end < rest.size() && isBlank(rest[end])) ++end;
  }
  return {};
}

// A user at a terminal that the screen cannot be shown on gets the headless
// mode, and is told so and how to type keys there, rather than a garbled
// screen whose keys make no sense.
void tellHeadlessFallback(const std::string& refusal) {
  std::string name = cp437ToUtf8(fileNameOf(programPath()));
  std::string text = name + ": " + refusal + ";\n" + name +
                     ": the screens are written as text (headless mode). Type keys as text,\n" +
                     name + ": <Enter> for Enter, <Esc> for Esc, <F1> for F1; a line goes in at\n" +
                     name + ": Enter. Ctrl-C is Ctrl-Break.\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// The process leaves without going through haltProgram (main returned).
void onProcessExit() {
  if (!state().ending) haltProgram(0);
}

}  // namespace

void startProgram(int argc, char** argv) {
  ProgramState& program = state();
  reloadDrives();
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  program.words = splitWords(dosText(tail));

  struct sigaction interrupt {};
  interrupt.sa_handler = onInterrupt;  // no SA_RESTART: a waiting key read wakes up
  sigemptyset(&interrupt.sa_mask);
  ::sigaction(SIGINT, &interrupt, nullptr);

  std::string refusal;
  ConsoleBackend* terminal = nullptr;
  if (::isatty(0) && ::isatty(1)) {
    terminal = startTerminalBackend(refusal);
  } else if (::isatty(0)) {
    // Keys are awaited from a user whose screens go elsewhere: without a word
    // the program would seem to hang.
    refusal = "the standard output is not a terminal";
  }
  // A child program shares its parent's console, whose user has been told.
  if (!refusal.empty() && std::getenv(borrowedConsoleVariable) == nullptr)
    tellHeadlessFallback(refusal);
  if (terminal != nullptr) {
    setActiveBackend(*terminal);
  } else {
    setScreenRows(headlessRows());
    setActiveBackend(headlessBackend());
  }

  // After the terminal's own handlers: a division by zero is no crash but a
  // run-time error, and the way out through the exit handler restores the
  // terminal too.
  struct sigaction division {};
  division.sa_sigaction = onDivisionError;
  division.sa_flags = SA_SIGINFO;
  sigemptyset(&division.sa_mask);
  ::sigaction(SIGFPE, &division, nullptr);
  if (memoryReserve == nullptr) memoryReserve = ::operator new(memoryReserveSize, std::nothrow);
  std::set_new_handler(onOutOfMemory);
  resetScreenMemory();
  // A parent's keys typed ahead for this program come first, before any the
  // console gives; a child of this one gets only its own.
  if (const char* handed = std::getenv(handedKeysVariable)) {
    storeHandedKeys(handed);
    ::unsetenv(handedKeysVariable);
  }
  std::atexit(onProcessExit);
}

std::string programPath() {
  std::string host = ownHostPath();
  return host.empty() ? std::string() : dosPathOf(host);
}

int argumentCount() { return static_cast<int>(state().words.size()); }

std::string commandArgument(int n) {
  if (n == 0) return programPath();
  if (n < 0 || n > argumentCount()) return {};
  return state().words[static_cast<std::size_t>(n - 1)];
}

std::string envValue(std::string_view name) {
  std::string key(name);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr && upperAsciiText(key) == "COMSPEC") return "C:\\COMMAND.COM";
  return value == nullptr ? std::string() : dosText(value);
}

uint16_t runProgram(std::string_view program, std::string_view commandTail) {
  if (upperAsciiText(fileNameOf(program)) == "COMMAND.COM") {
    // The built-in interpreter: "/C program arguments".
    std::size_t start = 0;
    while (start < commandTail.size() && isBlank(commandTail[start])) ++start;
    std::string_view rest = commandTail.substr(start);
    if (rest.size() < 2 || rest[0] != '/' || (rest[1] != 'C' && rest[1] != 'c') ||
        (rest.size() > 2 && !isBlank(rest[2])))
      return errFileNotFound;
    InterpreterCommand command = interpreterCommand(rest.substr(2));
    if (command.host.empty()) return errFileNotFound;
    return runHostProgram(command.host, command.arguments);
  }
  std::string host = programFile(program);
  if (host.empty()) return errFileNotFound;
  return runHostProgram(host, splitWords(commandTail));
}

bool ownFileIntact() {
  std::string host = ownHostPath();
  return !host.empty() && lengthStampMatches(host.c_str());
}

void swapInterruptVectors() { state().systemHandlers = !state().systemHandlers; }
bool systemHandlersInForce() { return state().systemHandlers; }

void installExitHandler(ExitHandler handler) { state().handler = handler; }

void unhookExitHandler() {
  // The handler's own first step: from here on the program is ending, also
  // when a program calls its handler directly.
  state().handler = nullptr;
  state().handlerRunning = true;
}

bool inExitHandler() { return state().handlerRunning; }

uint16_t exitCode() { return state().code; }
void setExitCode(uint16_t code) { state().code = code; }
CodePlace errorPlace() { return state().place; }

void haltProgram(uint16_t code) { runError(code, CodePlace{}); }

void haltOnBreak() {
  state().endedByBreak = true;
  haltProgram(255);
}

bool endedByBreak() { return state().endedByBreak; }

void runError(uint16_t code, CodePlace place) {
  ProgramState& program = state();
  program.code = code;
  program.place = place;
  if (program.handlerRunning) endProcess(code);  // the handler itself ended or failed
  ExitHandler handler = program.handler;
  unhookExitHandler();
  clearBreak();
  if (handler != nullptr) handler();
  endProcess(program.code);
}

namespace {

#ifdef VELTRANE_ADDRESS_SANITIZER
// True while a tracer (strace, a debugger) is attached: the leak check stops
// the process's threads by tracing them, which a traced process cannot.
bool traced() {
  const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (status < 0) return false;
  char text[4096];
  const ssize_t n = ::read(status, text, sizeof text - 1);
  ::close(status);
  if (n <= 0) return false;
  text[n] = '\0';
  const char* tracer = std::strstr(text, "TracerPid:");
  if (tracer == nullptr) return false;
  tracer += std::strlen("TracerPid:");
  while (*tracer == ' ' || *tracer == '\t') ++tracer;
  return *tracer != '0';
}
#endif

// The process ends through _Exit, which skips the leak check that a build with
// AddressSanitizer runs at exit: it runs here instead, and a leak found ends
// the process with the sanitizer's report and status.
void checkForLeaks() {
#ifdef VELTRANE_ADDRESS_SANITIZER
  if (!traced()) __lsan_do_leak_check();
#endif
}

}  // namespace

void endProcess(uint16_t code) {
  state().ending = true;
  activeBackend().finish();
  std::fflush(nullptr);
  checkForLeaks();
  std::_Exit(code & 0xFF);
}

char askCriticalError(std::string_view message) {
  writeLine(message);
  writeText("Abort, Retry, Fail?");
  for (;;) {
    uint8_t key = readKeyByte();
    if (key == 0) {
      readKeyByte();  // the scan code of an extended key
      continue;
    }
    char answer = upperAscii(static_cast<char>(key));
    if (answer == 'A' || answer == 'R' || answer == 'F') {
      writeChar(static_cast<char>(key));
      writeLine();
      return answer;
    }
  }
}

}  // namespace platform
