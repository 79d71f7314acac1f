// What the fuzz targets share: a small PC made once per process (drive C: in
// a temporary folder, the program directory C:\VELTRANE with the suite's own
// language files, the savings directory C:\SAVE), the running program's state
// set afresh for each input, the text-file rules that say which lines a reader
// must see, and an end of the program that the fuzzer reports as a finding.
//
// A reader of outside input never ends the program on what a file holds: an
// end (a run-time error, Ctrl-Break, the keys running out) is reported with
// its code and the process aborts, so that the fuzzer keeps the input.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/io_status.h"
#include "platform/program.h"
#include "platform/test_pc.h"

namespace fuzz {

inline constexpr const char* programDir = "C:\\VELTRANE";
inline constexpr const char* saveDir = "C:\\SAVE";

/// The PC of this process, made by startFuzzing.
inline platform::TestPc* pc = nullptr;

/// The exit handler while an input runs: any end is a finding.
[[noreturn]] inline void endedOnInput() {
  platform::unhookExitHandler();
  const platform::CodePlace place = platform::errorPlace();
  std::fprintf(stderr, "The program ended on this input: exit code %u at %04x:%04x.\n",
               platform::exitCode(), place.segment, place.offset);
  std::abort();
}

/// Bytes of a file of the repository (the language files in data/).
inline std::string sourceFile(const std::string& relative) {
  std::ifstream in(std::string(VELTRANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// The process's set-up (fuzz_support.cpp runs it before the first input,
/// then preparePc). Standard input is empty, so that a key read beyond the
/// keys an input was given ends the program (headless, the end of the input
/// acts as Ctrl-Break) instead of waiting.
inline void startFuzzing() {
  const int empty = ::open("/dev/null", O_RDONLY);
  if (empty >= 0) ::dup2(empty, 0);
  static platform::TestPc thePc;
  pc = &thePc;
  for (const char* name : {"english.MES", "english.hel", "english.err"})
    pc->write(std::string(programDir) + "\\" + name, sourceFile(std::string("data/") + name));
  pc->write(std::string(programDir) + "\\UNINSTAL.INI",
            "[Lingua]\r\nenglish\r\n[SaveDir]\r\nC:\\SAVE\r\n");
  pc->makeFolder(saveDir);
}

/// What a target adds to the PC before its first input; a target without
/// anything to add does not define it.
void preparePc();

/// The bytes as one line of a text file: line ends and Ctrl-Z left out.
inline std::string oneLine(std::string_view bytes) {
  std::string line;
  for (char c : bytes)
    if (c != '\r' && c != '\n' && c != '\x1A') line += c;
  return line;
}

/// A clean console (80 x 25, nothing fed), no pending I/O status, the shared
/// state of `program` with the program directory set, and the exit handler
/// that reports an end. The caller resets its program's own state (which
/// resets the shared state too) before this.
inline void startInput(common::Program program) {
  platform::resetConsoleForTests();
  platform::resetIoStatus();
  common::thisProgram = program;
  common::programDir = programDir;
  platform::installExitHandler(endedOnInput);
}

/// The lines a reader of a DOS text file must see in `bytes`: each ends at CR
/// LF, a lone CR or a lone LF; a Ctrl-Z ends the text; a line longer than
/// `width` keeps its first `width` bytes. A text that ends with a line end
/// has no empty line after it; an empty text has no line at all.
inline std::vector<std::string> textLines(std::string_view bytes, std::size_t width) {
  const std::size_t ctrlZ = bytes.find('\x1A');
  if (ctrlZ != std::string_view::npos) bytes = bytes.substr(0, ctrlZ);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    lines.emplace_back(bytes.substr(at, std::min(end - at, width)));
    at = end;
    if (at == bytes.size()) break;
    const bool crLf = bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n';
    at += crLf ? 2 : 1;
  }
  return lines;
}

/// Line n (1-based) of those lines, empty beyond the last: what a reader gets
/// when it reads past the end.
inline std::string lineOf(const std::vector<std::string>& lines, std::size_t n) {
  return n >= 1 && n <= lines.size() ? lines[n - 1] : std::string();
}

/// Reports a broken expectation and aborts, so that the fuzzer keeps the input.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

inline void expect(bool holds, const std::string& what) {
  if (!holds) fail(what);
}

/// A text as a C++ literal would show it, for reports.
inline std::string quoted(std::string_view text) {
  std::string shown = "\"";
  for (unsigned char c : text) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      shown += escape;
    }
  }
  return shown + "\"";
}

}  // namespace fuzz
