// The tracker's second run on a large watched directory, against the coreutils
// pipeline that finds the same added names:
//
//   find DIR -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort   (before, after)
//   LC_ALL=C comm -13 before after
//
// For each size it builds a PC in a temporary folder with the installed suite,
// a watched folder of N files and one .ini file, runs the real VELTRANE
// headless through its first run up to the key wait, adds 1% new files, and
// times the second run from its key to the end of the process. Prints both
// times, their ratio, the scaling between the sizes and the tracker's peak
// memory; then the time of each first run, for reference.
//
//   tracker_second_run [--installed DIR] [--repeat R] [N ...]
//
// DIR defaults to $VELTRANE_INSTALLED, else build/installed; the sizes default
// to 10000 and 100000; with R > 1 the best of R runs counts.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "tracker_second_run: %s\n", what.c_str());
  std::exit(1);
}

/// A PC in a temporary folder: prefix/dosdevices/c: -> c, the suite in
/// C:\VELTRANE, the watched folder C:\WATCH, C:\WINDOWS\WIN.INI.
struct BenchPc {
  fs::path root;

  explicit BenchPc(const fs::path& installed) {
    std::string pattern = (fs::temp_directory_path() / "veltrane-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("cannot make a temporary folder");
    root = pattern;
    fs::create_directories(root / "prefix" / "dosdevices");
    for (const char* drive : {"c", "a"}) {
      fs::create_directories(root / drive);
      fs::create_directory_symlink(root / drive, root / "prefix" / "dosdevices" / (std::string(drive) + ":"));
    }
    fs::create_directories(program());
    for (const auto& entry : fs::directory_iterator(installed))
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), program() / entry.path().filename());
    if (!fs::exists(program() / "VELTRANE")) fail("no VELTRANE in " + installed.string());
    writeFile(program() / "UNINSTAL.INI",
              "[Lingua]\r\nenglish\r\n[SaveDir]\r\nC:\\SAVE\r\n[WinDir]\r\nC:\\WINDOWS\r\n"
              "[RichiestaNome]\r\nnonchiesto\r\n[NomiFile]\r\nIni files: 1\r\n"
              "Watched dirs:   1\r\nWIN\r\nC:\\WATCH\r\nWATCH\r\n");
    fs::create_directories(drive() / "WINDOWS");
    writeFile(drive() / "WINDOWS" / "WIN.INI", "[windows]\r\nload=\r\nrun=\r\n");
    fs::create_directories(watched());
  }

  ~BenchPc() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  fs::path drive() const { return root / "c"; }
  fs::path program() const { return drive() / "VELTRANE"; }
  fs::path watched() const { return drive() / "WATCH"; }

  static void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) fail("cannot write " + path.string());
  }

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
};

/// Runs a shell command and returns its wall time.
double timeShell(const std::string& command) {
  Clock::time_point start = Clock::now();
  int status = std::system(command.c_str());
  double seconds = secondsSince(start);
  if (status != 0) fail("command failed: " + command);
  return seconds;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

/// The accept letter of the no-register dialogue: line 8 of the catalogue.
std::string acceptLetter(const BenchPc& pc) {
  std::ifstream in(pc.program() / "english.MES", std::ios::binary);
  std::string line;
  for (int i = 0; i < 8 && std::getline(in, line); ++i) {
  }
  if (line.empty()) fail("no answer letters in english.MES");
  return line.substr(0, 1);
}

long countLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

struct Result {
  double tracker = 0;    ///< second run, from its key to the end of the process
  double trackerWork = 0;  ///< the same up to the start of the remover
  double pipeline = 0;   ///< both listings and the comparison
  long peakKiB = 0;      ///< the tracker's (and its child's) largest resident size
  double firstRun = 0;   ///< the first run, from the name to the wait for the installation
};

Result runOnce(const fs::path& installed, int files) {
  BenchPc pc(installed);
  pc.addFiles('F', files);
  int added = std::max(1, files / 100);

  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) fail("pipe");
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
    if (chdir(pc.drive().c_str()) != 0) _exit(127);
    setenv("WINEPREFIX", (pc.root / "prefix").c_str(), 1);
    unsetenv("LINES");
    execl((pc.program() / "VELTRANE").c_str(), "VELTRANE", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  FILE* screens = fdopen(fromChild[0], "r");
  int keys = toChild[1];
  auto send = [keys](const std::string& notation) {
    if (write(keys, notation.data(), notation.size()) != static_cast<ssize_t>(notation.size()))
      fail("cannot feed the tracker");
  };

  Result result;
  fs::path before = pc.root / "before.txt";
  fs::path after = pc.root / "after.txt";
  fs::path comm = pc.root / "added.txt";
  std::string find = "find " + quoted(pc.watched()) + " -maxdepth 1 -type f -printf '%f\\n' | LC_ALL=C sort > ";

  // The key reads of the two runs: the no-register dialogue, the first-run
  // prompt, the name, the wait for the installation, the second-run prompt.
  int screenCount = 0;
  Clock::time_point start;
  Clock::time_point nameSent;
  bool started = false;
  char* line = nullptr;
  size_t capacity = 0;
  while (getline(&line, &capacity, screens) > 0) {
    if (std::strncmp(line, "=== Ripulo18", 12) == 0 && started && result.trackerWork == 0)
      result.trackerWork = secondsSince(start);
    if (std::strncmp(line, "=== VELTRANE key ===", 20) != 0) continue;
    switch (++screenCount) {
      case 1: send(acceptLetter(pc)); break;
      case 2: send("<Enter>"); break;
      case 3:
        nameSent = Clock::now();
        send("bench<Enter>");
        break;
      case 4:
        result.firstRun = secondsSince(nameSent);
        // The installation: the pipeline's before list first, then 1% new files.
        result.pipeline += timeShell(find + quoted(before));
        pc.addFiles('N', added);
        send("<Enter>");
        break;
      case 5:
        start = Clock::now();
        started = true;
        send("<Enter>");
        close(keys);  // the remover then ends at its first key read
        keys = -1;
        break;
      default: break;
    }
  }
  free(line);
  fclose(screens);
  if (keys >= 0) close(keys);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) fail("wait4");
  if (!started) fail("the tracker ended before its second run");
  result.tracker = secondsSince(start);
  result.peakKiB = usage.ru_maxrss;

  result.pipeline += timeShell(find + quoted(after));
  result.pipeline += timeShell("LC_ALL=C comm -13 " + quoted(before) + " " + quoted(after) + " > " + quoted(comm));

  long listed = countLines(pc.drive() / "SAVE" / "WATCH.003");
  long expected = countLines(comm);
  if (listed != added || expected != added)
    fail("added files: tracker " + std::to_string(listed) + ", comm " + std::to_string(expected) +
         ", expected " + std::to_string(added));
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const char* fromEnv = getenv("VELTRANE_INSTALLED");
  fs::path installed = fromEnv && *fromEnv ? fromEnv : "build/installed";
  int repeat = 1;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--installed" && i + 1 < argc) {
      installed = argv[++i];
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0]))) {
      sizes.push_back(std::atoi(arg.c_str()));
    } else {
      std::fprintf(stderr, "usage: tracker_second_run [--installed DIR] [--repeat R] [N ...]\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes = {10000, 100000};
  installed = fs::absolute(installed);

  std::printf("%9s %12s %12s %12s %7s %9s\n", "files", "tracker s", "(to remover)", "pipeline s",
              "ratio", "peak MiB");
  std::vector<Result> best;
  for (int files : sizes) {
    Result r;
    for (int k = 0; k < repeat; ++k) {
      Result once = runOnce(installed, files);
      if (k == 0 || once.tracker < r.tracker) {
        r.tracker = once.tracker;
        r.trackerWork = once.trackerWork;
      }
      if (k == 0 || once.pipeline < r.pipeline) r.pipeline = once.pipeline;
      if (k == 0 || once.firstRun < r.firstRun) r.firstRun = once.firstRun;
      r.peakKiB = std::max(r.peakKiB, once.peakKiB);
    }
    best.push_back(r);
    std::printf("%9d %12.3f %12.3f %12.3f %7.2f %9.1f\n", files, r.tracker, r.trackerWork,
                r.pipeline, r.tracker / r.pipeline, r.peakKiB / 1024.0);
    std::fflush(stdout);
  }
  for (std::size_t i = 1; i < sizes.size(); ++i)
    std::printf("%d files take %.2fx the time of %d files\n", sizes[i],
                best[i].tracker / best[i - 1].tracker, sizes[i - 1]);
  for (std::size_t i = 0; i < sizes.size(); ++i)
    std::printf("first run (listing and marking) of %d files: %.3f s\n", sizes[i], best[i].firstRun);
  return 0;
}
