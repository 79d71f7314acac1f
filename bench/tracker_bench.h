// What the tracker's benchmarks share: a PC with the installed suite in a
// temporary folder, the real VELTRANE run headless and answered screen by
// screen, and the measures (wall time, disk use, peak memory).
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/length_stamp.h"

namespace bench {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

/// The benchmark's name, first in every failure.
inline const char* benchName = "bench";

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", benchName, what.c_str());
  std::exit(1);
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) fail("cannot write " + path.string());
}

/// A new folder in the temporary folder, named stem + "-" + six characters.
inline fs::path makeTemporaryFolder(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) fail("cannot make a temporary folder");
  return pattern;
}

inline void removeFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

/// The bytes on disk of a folder and of the entries directly inside it.
inline long long diskUse(const fs::path& folder) {
  struct stat st;
  long long bytes = ::lstat(folder.c_str(), &st) == 0 ? st.st_blocks * 512LL : 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (::lstat(entry.path().c_str(), &st) == 0) bytes += st.st_blocks * 512LL;
  return bytes;
}

/// A copy of the installed suite made once, at the start of a benchmark, that
/// every PC is filled from. The tests install the suite into build/installed
/// anew at every run (their install_suite step removes and writes each file);
/// a PC filled from it meanwhile got a program cut short or none at all, which
/// could not start, and the run failed with "the tracker ended before its
/// second run". The copy is taken again until its programs are whole (their
/// length stamps match) and every file is as long as its source.
struct SuiteCopy {
  fs::path folder;

  explicit SuiteCopy(const fs::path& installed) : folder(makeTemporaryFolder("veltrane-suite")) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (attempt > 0) usleep(500000);
      if (copyWhole(installed)) return;
    }
    fail("the suite in " + installed.string() +
         " stays incomplete (is a test run installing into it?); install it into a folder of its own");
  }

  SuiteCopy(const SuiteCopy&) = delete;
  SuiteCopy& operator=(const SuiteCopy&) = delete;

  ~SuiteCopy() { removeFolder(folder); }

 private:
  bool copyWhole(const fs::path& installed) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path(), error);
    for (const auto& entry : fs::directory_iterator(installed, error)) {
      if (!entry.is_regular_file(error)) continue;
      fs::path copy = folder / entry.path().filename();
      if (!fs::copy_file(entry.path(), copy, error) || fs::file_size(copy, error) != fs::file_size(entry.path(), error))
        return false;
    }
    for (const char* program : {"VELTRANE", "Ripulo18"})
      if (!platform::lengthStampMatches((folder / program).c_str())) return false;
    return !error;
  }
};

/// The start of line `number` (from 1) of the English catalogue in
/// `programDir`, short enough to stay on one screen row, without trailing
/// blanks.
inline std::string catalogueLine(const fs::path& programDir, int number) {
  std::ifstream in(programDir / "english.MES", std::ios::binary);
  std::string line;
  for (int i = 0; i < number && std::getline(in, line); ++i) {
  }
  line = line.substr(0, 40);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty()) fail("no line " + std::to_string(number) + " in english.MES");
  return line;
}

/// Makes a PC's folders below root: prefix/dosdevices/c: -> c and a: -> a
/// (the same disk), and the suite copied into c/VELTRANE, which must then hold
/// `program`.
inline void makePcFolders(const fs::path& root, const fs::path& installed, const char* program) {
  fs::create_directories(root / "prefix" / "dosdevices");
  for (const char* drive : {"c", "a"}) {
    fs::create_directories(root / drive);
    fs::create_directory_symlink(root / drive, root / "prefix" / "dosdevices" / (std::string(drive) + ":"));
  }
  const fs::path folder = root / "c" / "VELTRANE";
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(installed))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename());
  if (!fs::exists(folder / program)) fail(std::string("no ") + program + " in " + installed.string());
}

/// A PC in a temporary folder: prefix/dosdevices/c: -> c, the suite in
/// C:\VELTRANE, the watched folder C:\WATCH (watched as a tree when `tree`
/// is set), C:\WINDOWS\WIN.INI.
struct BenchPc {
  fs::path root;

  explicit BenchPc(const fs::path& installed, bool tree = false) : root(makeTemporaryFolder("veltrane-bench")) {
    makePcFolders(root, installed, "VELTRANE");
    writeFile(program() / "UNINSTAL.INI",
              std::string("[Lingua]\r\nenglish\r\n[SaveDir]\r\nC:\\SAVE\r\n[WinDir]\r\nC:\\WINDOWS\r\n"
                          "[RichiestaNome]\r\nnonchiesto\r\n[NomiFile]\r\nIni files: 1\r\n"
                          "Watched dirs:   1\r\nWIN\r\nC:\\WATCH") +
                  (tree ? " /S" : "") + "\r\nWATCH\r\n");
    fs::create_directories(drive() / "WINDOWS");
    writeFile(drive() / "WINDOWS" / "WIN.INI", "[windows]\r\nload=\r\nrun=\r\n");
    fs::create_directories(watched());
  }

  BenchPc(const BenchPc&) = delete;
  BenchPc& operator=(const BenchPc&) = delete;

  ~BenchPc() { removeFolder(root); }

  fs::path drive() const { return root / "c"; }
  fs::path program() const { return drive() / "VELTRANE"; }
  fs::path watched() const { return drive() / "WATCH"; }

  /// Makes count empty files named prefix + 7 digits + ".TXT".
  void addFiles(char prefix, int count) const {
    char name[32];
    for (int i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "%c%07d.TXT", prefix, i);
      int fd = ::open((watched() / name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
      if (fd < 0) fail("cannot create a file in the watched folder");
      ::close(fd);
    }
  }

  /// Makes `folders` folders D + 7 digits below the watched folder, each
  /// with `perFolder` empty files named prefix + 7 digits + ".TXT", numbered
  /// across the folders. Folder k lies 1 + k % depth deep: with depth 3, D0
  /// holds D1, which holds D2, and D3 is beside D0 again. Returns the
  /// folders' paths below the watched folder, in the order made.
  std::vector<fs::path> addTree(char prefix, int folders, int perFolder, int depth = 1) const {
    std::vector<fs::path> made;
    char name[32];
    int file = 0;
    for (int d = 0; d < folders; ++d) {
      std::snprintf(name, sizeof name, "D%07d", d);
      made.push_back(d % depth == 0 ? fs::path(name) : made.back() / name);
      const fs::path folder = watched() / made.back();
      fs::create_directories(folder);
      for (int i = 0; i < perFolder; ++i) {
        std::snprintf(name, sizeof name, "%c%07d.TXT", prefix, file++);
        int fd = ::open((folder / name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0) fail("cannot create a file in the watched tree");
        ::close(fd);
      }
    }
    return made;
  }

  /// The start of line `number` of the English catalogue (catalogueLine).
  std::string catalogueLine(int number) const { return bench::catalogueLine(program(), number); }
};

/// Keeps this process and what it starts from now on to the first processor
/// it may run on, as `taskset -c` with one core would; returns the processors
/// it could run on before.
inline cpu_set_t keepToOneCore() {
  cpu_set_t before, one;
  if (sched_getaffinity(0, sizeof before, &before) != 0) fail("sched_getaffinity");
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &before)) ++first;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) fail("sched_setaffinity");
  return before;
}

/// What a benchmark is told on its command line.
struct Options {
  fs::path installed;      ///< --installed DIR, else $VELTRANE_INSTALLED, else build/bench-suite
  int repeat = 1;          ///< --repeat R
  std::vector<int> sizes;  ///< the numbers of files
  std::string cores = "both";  ///< --cores all|one|both, where the benchmark takes it
};

/// A benchmark's own whole-number option, `--flag N`, and where it goes.
struct NumberOption {
  const char* flag;
  long* value;
};

/// Names the benchmark in its failures and reads its command line, `repeat`
/// and `sizes` being the defaults, `numbers` its own options (at least 1);
/// anything else prints `usage` and ends it.
inline Options startBenchmark(const char* name, const char* usage, int argc, char** argv, int repeat,
                              std::vector<int> sizes, bool withCores, std::vector<NumberOption> numbers = {}) {
  benchName = name;
  signal(SIGPIPE, SIG_IGN);
  Options options;
  const char* fromEnv = getenv("VELTRANE_INSTALLED");
  options.installed = fromEnv && *fromEnv ? fromEnv : "build/bench-suite";
  options.repeat = repeat;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--installed" && i + 1 < argc) {
      options.installed = argv[++i];
    } else if (arg == "--repeat" && i + 1 < argc) {
      options.repeat = std::max(1, std::atoi(argv[++i]));
    } else if (withCores && arg == "--cores" && i + 1 < argc &&
               (std::strcmp(argv[i + 1], "all") == 0 || std::strcmp(argv[i + 1], "one") == 0 ||
                std::strcmp(argv[i + 1], "both") == 0)) {
      options.cores = argv[++i];
    } else if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0]))) {
      options.sizes.push_back(std::atoi(arg.c_str()));
    } else if (auto own = std::find_if(numbers.begin(), numbers.end(),
                                       [&](const NumberOption& option) { return arg == option.flag; });
               own != numbers.end() && i + 1 < argc) {
      *own->value = std::max(1L, std::atol(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s %s\n", name, usage);
      std::exit(2);
    }
  }
  if (options.sizes.empty()) options.sizes = sizes;
  options.installed = fs::absolute(options.installed);
  return options;
}

/// Runs a shell command, on one core or on all this process may use, and
/// returns its wall time.
inline double timeShell(const std::string& command, bool oneCore = false) {
  cpu_set_t all;
  if (oneCore) all = keepToOneCore();
  Clock::time_point start = Clock::now();
  int status = std::system(command.c_str());
  double seconds = secondsSince(start);
  if (oneCore) sched_setaffinity(0, sizeof all, &all);
  if (status != 0) fail("command failed: " + command);
  return seconds;
}

inline std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

inline long countLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

/// The pipeline's work after the installation: `find`, a command that ends
/// in "> " and sorts the listing, into `after`, then the names of `after`
/// that `before` lacks into `added`; its wall time.
inline double timePipeline(const std::string& find, const fs::path& before, const fs::path& after,
                           const fs::path& added, bool oneCore) {
  return timeShell(find + quoted(after), oneCore) +
         timeShell("LC_ALL=C comm -13 " + quoted(before) + " " + quoted(after) + " > " + quoted(added), oneCore);
}

/// What a process took from its start to its end: the wall time and the
/// largest resident size, its children's included (as `/usr/bin/time -f %M`
/// gives it for a command).
struct ProcessRun {
  double seconds = 0;
  long peakKiB = 0;
};

/// Runs the program argv[0] with its arguments to its end, on one core when
/// `oneCore` is set; fails unless it exits with 0.
inline ProcessRun runProcess(const std::vector<std::string>& argv, bool oneCore) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ProcessRun run;
  Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    if (oneCore) keepToOneCore();
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) fail("wait4");
  run.seconds = secondsSince(start);
  run.peakKiB = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("command failed: " + argv.back());
  return run;
}

/// The pipeline's work after the installation as timePipeline does it, with
/// the largest peak of its two commands.
inline ProcessRun runPipeline(const std::string& find, const fs::path& before, const fs::path& after,
                              const fs::path& added, bool oneCore) {
  const ProcessRun listing = runProcess({"/bin/sh", "-c", find + quoted(after)}, oneCore);
  const ProcessRun comparison = runProcess(
      {"/bin/sh", "-c", "LC_ALL=C comm -13 " + quoted(before) + " " + quoted(after) + " > " + quoted(added)},
      oneCore);
  return {listing.seconds + comparison.seconds, std::max(listing.peakKiB, comparison.peakKiB)};
}

/// The lines of a text file (CR LF or LF ends), sorted.
inline std::vector<std::string> sortedLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

/// Fails unless the peer's added paths are the tracker's, in any order.
inline void expectSameAddedPaths(const fs::path& list, const fs::path& peer) {
  const std::vector<std::string> tracker = sortedLines(list), own = sortedLines(peer);
  if (tracker != own)
    fail("added paths: tracker " + std::to_string(tracker.size()) + ", least-work peer " +
         std::to_string(own.size()) + ", not the same");
}

/// The least-work peer of a second run (bench/second_run_peer), beside the
/// running benchmark.
inline fs::path secondRunPeer() {
  const fs::path peer = fs::read_symlink("/proc/self/exe").parent_path() / "second_run_peer";
  if (!fs::exists(peer)) fail("no second_run_peer beside this benchmark");
  return peer;
}

/// Fails unless the tracker's added-files list and the pipeline's both hold
/// `count` lines.
inline void expectAddedLines(const fs::path& list, const fs::path& pipeline, long count) {
  long listed = countLines(list);
  long expected = countLines(pipeline);
  if (listed != count || expected != count)
    fail("added files: tracker " + std::to_string(listed) + ", comm " + std::to_string(expected) + ", expected " +
         std::to_string(count));
}

/// A program of the suite running headless on a PC: keys go to its standard
/// input, its screens come from its standard output.
struct HeadlessProgram {
  std::string name;  ///< as its screens' headers give it
  pid_t pid = -1;
  FILE* screens = nullptr;
  int keys = -1;
  Clock::time_point started;
  std::string screen;  ///< the rows of the last key screen

  /// Starts programDir/name in `folder` on the PC whose Wine prefix is
  /// `prefix`, on one core when `oneCore` is set.
  HeadlessProgram(const fs::path& programDir, const std::string& programName, const fs::path& folder,
                  const fs::path& prefix, bool oneCore)
      : name(programName) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) fail("pipe");
    started = Clock::now();
    pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
      // dup2 clears close-on-exec on the copies; the pipes' own ends close at exec.
      if (dup2(toChild[0], 0) < 0 || dup2(fromChild[1], 1) < 0) _exit(127);
      if (oneCore) keepToOneCore();
      if (chdir(folder.c_str()) != 0) _exit(127);
      setenv("WINEPREFIX", prefix.c_str(), 1);
      unsetenv("LINES");
      execl((programDir / name).c_str(), name.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    screens = fdopen(fromChild[0], "r");
    keys = toChild[1];
  }

  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  ~HeadlessProgram() {
    closeKeys();
    if (screens) fclose(screens);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  /// Reads the output up to the program's next key wait and keeps that
  /// screen; every line before it goes to `seen` when given. False when the
  /// output ends first.
  bool nextKeyScreen(const std::function<void(const char*)>& seen = {}) {
    const std::string header = "=== " + name + " key ===";
    char* line = nullptr;
    size_t capacity = 0;
    bool found = false;
    while (!found && getline(&line, &capacity, screens) > 0) {
      if (std::strncmp(line, header.c_str(), header.size()) != 0) {
        if (seen) seen(line);
        continue;
      }
      screen.clear();
      for (int row = 0; row < 25 && getline(&line, &capacity, screens) > 0; ++row) screen += line;
      found = true;
    }
    free(line);
    return found;
  }

  void send(const std::string& notation) {
    if (write(keys, notation.data(), notation.size()) != static_cast<ssize_t>(notation.size()))
      fail("cannot feed " + name);
  }

  /// Ends the input: the program's next key read is a Ctrl-Break, and every
  /// one after it an Enter.
  void closeKeys() {
    if (keys >= 0) close(keys);
    keys = -1;
  }

  /// Waits for the end of the process, reading the rest of its output (each
  /// line to `seen` when given); its wait status, the wall time since the
  /// start and the largest resident size (the children's included) in KiB.
  int finish(double& seconds, long& peakKiB, const std::function<void(const char*)>& seen = {}) {
    while (nextKeyScreen(seen)) {
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) fail("wait4");
    seconds = secondsSince(started);
    pid = -1;
    peakKiB = usage.ru_maxrss;
    return status;
  }
};

/// VELTRANE running headless on a BenchPc.
struct Tracker {
  fs::path programDir;  ///< the folder of VELTRANE and its catalogues
  HeadlessProgram program;
  Clock::time_point removerSeen{};  ///< when the remover's first screen began

  /// Starts VELTRANE on the PC, on one core when `oneCore` is set.
  explicit Tracker(const BenchPc& pc, bool oneCore = false)
      : Tracker(pc.program(), pc.drive(), pc.root / "prefix", oneCore) {}

  /// Starts programDir/VELTRANE in `folder` on the PC whose Wine prefix is
  /// `prefix`.
  Tracker(const fs::path& programFolder, const fs::path& folder, const fs::path& prefix, bool oneCore)
      : programDir(programFolder), program(programFolder, "VELTRANE", folder, prefix, oneCore) {}

  /// Reads the output up to the tracker's next key wait and keeps that screen;
  /// false when the output ends first.
  bool nextKeyScreen() { return program.nextKeyScreen(noteRemover()); }

  /// Reads up to the next key screen, which must show `text`; fails with the
  /// screen that came instead, or with the end of the output.
  void expectScreen(const std::string& text, const std::string& what) {
    if (!nextKeyScreen()) {
      int status = 0;
      waitpid(program.pid, &status, 0);
      program.pid = -1;
      std::string end = !WIFEXITED(status)              ? "signal " + std::to_string(WTERMSIG(status))
                        : WEXITSTATUS(status) == 127 ? "it could not start"
                                                     : "exit code " + std::to_string(WEXITSTATUS(status));
      fail("the tracker ended before " + what + " (" + end + "); its last screen:\n" + program.screen);
    }
    if (program.screen.find(text) == std::string::npos)
      fail("the tracker did not show " + what + " (\"" + text + "\") but:\n" + program.screen);
  }

  void send(const std::string& notation) { program.send(notation); }

  void closeKeys() { program.closeKeys(); }

  /// The tracker's exit codes: a second run done (the remover started), and a
  /// first run left at its wait by a Ctrl-Break.
  static constexpr int runDone = 0;
  static constexpr int stoppedByBreak = 1;

  /// Waits for the end of the process, as HeadlessProgram::finish; fails
  /// unless it ends with exit code `expected`.
  void finish(double& seconds, long& peakKiB, int expected = runDone) {
    int status = program.finish(seconds, peakKiB, noteRemover());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected)
      fail("the tracker did not end with exit code " + std::to_string(expected) +
           (WIFEXITED(status) ? " but " + std::to_string(WEXITSTATUS(status)) : std::string(" but by a signal")));
  }

  /// Notes when the first line of the remover's screens comes.
  std::function<void(const char*)> noteRemover() {
    return [this](const char* line) {
      if (std::strncmp(line, "=== Ripulo18", 12) == 0 && removerSeen == Clock::time_point{})
        removerSeen = Clock::now();
    };
  }

  /// The first run up to the wait for the installation: a new register, the
  /// first-run prompt, the installation's name. Returns the seconds from the
  /// name to the wait, the run's own work.
  double runFirstRun() {
    expectScreen(catalogueLine(programDir, 5), "the no-register dialogue");
    send(catalogueLine(programDir, 8).substr(0, 1));
    expectScreen(catalogueLine(programDir, 33), "the first-run prompt");
    send("<Enter>");
    expectScreen(catalogueLine(programDir, 12), "the question for the name");
    Clock::time_point nameSent = Clock::now();
    send("bench<Enter>");
    expectScreen(catalogueLine(programDir, 50), "the wait for the installation");
    return secondsSince(nameSent);
  }
};

}  // namespace bench
