// Bad input for the programs, end to end: damaged text files (random bytes,
// NUL bytes, a line of 10 MB, LF-only line ends, an early Ctrl-Z, 40,000
// lines), and the checks every run on them passes: it ends through the
// program's own closing, with its exit status, never by a signal or with a
// sanitizer's report, and leaves every file it does not own as it was.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {

/// A damaged text file: what is wrong with it, and its bytes.
struct DamagedText {
  std::string what;
  std::string bytes;
};

/// The lines (CR LF ends) damaged each way in turn: random bytes instead;
/// a NUL byte in every line, and a line of NULs; a line of 10 MB among them;
/// LF-only line ends; a Ctrl-Z after the first line; 40,000 lines (the
/// lines again and again).
std::vector<DamagedText> damagedTexts(const std::vector<std::string>& lines);

/// Every file of the PC's drives C: and A: with its bytes, by host path
/// below the PC's folder ("drive_c/WINDOWS/WIN.INI"), but the files and the
/// folders (with all they hold) that the program owns, given as DOS paths.
std::map<std::string, std::string> filesNotOwned(const Pc& pc, const std::vector<std::string>& owned = {});

/// What differs between two such sets of files, path by path ("changed:
/// drive_c/WINDOWS/WIN.INI"); empty when they are the same.
std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after);

/// The run ended as the program ends: its exit screen shown, an exit status
/// of its own (one of `statuses`), no sanitizer's report on standard error.
void expectOwnEnd(const RunResult& run, std::string_view program, const std::vector<int>& statuses = {0});

}  // namespace e2e
