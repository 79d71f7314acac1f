// TIDY! on a large store, against cp -a of the same files, and against the
// same with one sync after it (TIDY! puts its copies on the disk before the
// register lists them):
//
//   cp -a SAVE/. COPY/          cp -a SAVE/. COPY/ && sync
//
// It builds a PC in a temporary folder with the installed suite and a savings
// store of N installations (default 300) whose first numbers have gaps, each
// with six files of 1 to 50 KiB: two added-files lists, two old and two marked
// configuration copies. Then it times the whole process of the real TIDY!,
// headless, consolidating the store into an empty folder on the same disk, and
// cp -a copying the same folder into another empty one, without and with the
// sync. Prints the times, the ratios and TIDY!'s peak memory, and checks the
// copy file by file.
//
//   consolidator_transfer [--installed DIR] [--repeat R] [N]
//
// DIR defaults to $VELTRANE_INSTALLED, else build/bench-suite; with R > 1 the
// best of R runs counts (the two take turns).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/tracker_bench.h"

namespace {

using namespace bench;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string suffix(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

/// A PC in a temporary folder: prefix/dosdevices/c: -> c, the suite in
/// C:\VELTRANE, the store in C:\SAVE.
struct StorePc {
  fs::path root;

  explicit StorePc(const fs::path& installed) : root(makeTemporaryFolder("veltrane-bench")) {
    makePcFolders(root, installed, "TIDY!");
    writeFile(program() / "UNINSTAL.INI", "[Lingua]\r\nenglish\r\n[SaveDir]\r\nC:\\SAVE\r\n");
    fs::create_directories(store());
  }

  StorePc(const StorePc&) = delete;
  StorePc& operator=(const StorePc&) = delete;

  ~StorePc() { removeFolder(root); }

  fs::path drive() const { return root / "c"; }
  fs::path program() const { return drive() / "VELTRANE"; }
  fs::path store() const { return drive() / "SAVE"; }

  /// N installations, every tenth number of the 333 left out as a removal
  /// would leave it; returns the number of files written.
  int fillStore(int installations) const {
    std::string reg;
    uint32_t seed = 12345;
    int files = 0;
    int slot = 0;
    for (int i = 1; i <= installations; ++i, ++slot) {
      if (slot % 10 == 9 && 3 * (slot + 1) + 1 + 3 * (installations - i) <= 999) ++slot;  // a gap
      const int b = 3 * slot + 1;
      reg += std::to_string(b) + " Application " + std::to_string(i) + "\r\n";
      const std::string names[] = {"WINDIR." + suffix(b + 2), "SYSDIR." + suffix(b + 2), "WIN." + suffix(b),
                                   "SYSTEM." + suffix(b), "WIN." + suffix(b + 2), "SYSTEM." + suffix(b + 2)};
      for (const std::string& name : names) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t size = 1024 + (seed >> 8) % (49 * 1024 + 1);
        std::string bytes(size, '\0');
        for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>('A' + (k * 7 + i) % 26);
        writeFile(store() / name, bytes);
        ++files;
      }
    }
    writeFile(store() / "NOMEINST.DAT", reg);
    return files;
  }
};

struct Run {
  double seconds = 0;
  long peakKiB = 0;
};

/// Runs TIDY! headless with its whole input given, from the start of the
/// process to its end.
Run runTidy(const StorePc& pc, const std::string& dest) {
  int toChild[2];
  if (pipe(toChild) != 0) fail("pipe");
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    dup2(toChild[0], 0);
    close(toChild[0]);
    close(toChild[1]);
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    if (chdir(pc.program().c_str()) != 0) _exit(127);
    setenv("WINEPREFIX", (pc.root / "prefix").c_str(), 1);
    unsetenv("LINES");
    execl((pc.program() / "TIDY!").c_str(), "TIDY!", dest.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  const std::string keys = "<Enter>";
  if (write(toChild[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) fail("cannot feed TIDY!");
  close(toChild[1]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) fail("wait4");
  Run run;
  run.seconds = secondsSince(start);
  run.peakKiB = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("TIDY! did not end normally");
  return run;
}

double runCp(const fs::path& from, const fs::path& to, bool thenSync) {
  const std::string command = "cp -a '" + from.string() + "/.' '" + to.string() + "/'" + (thenSync ? " && sync" : "");
  Clock::time_point start = Clock::now();
  if (std::system(command.c_str()) != 0) fail("command failed: " + command);
  return secondsSince(start);
}

/// The consolidated store: installation i under 3i - 2, every file whole.
void checkCopy(const StorePc& pc, const fs::path& dest, int installations, int files) {
  std::istringstream source(readFile(pc.store() / "NOMEINST.DAT"));
  std::istringstream copied(readFile(dest / "NOMEINST.DAT"));
  std::string from, to;
  for (int i = 1; i <= installations; ++i) {
    if (!std::getline(source, from) || !std::getline(copied, to)) fail("a register line is missing");
    const std::size_t blank = from.find(' ');
    const int b = std::stoi(from.substr(0, blank));
    const int n = 3 * i - 2;
    if (to != std::to_string(n) + from.substr(blank)) fail("register line " + std::to_string(i) + ": " + to);
    for (const char* base : {"WINDIR.", "SYSDIR.", "WIN.", "SYSTEM."})
      for (int k = 0; k < 3; ++k) {
        const fs::path old = pc.store() / (base + suffix(b + k));
        if (fs::exists(old) && readFile(old) != readFile(dest / (base + suffix(n + k))))
          fail("not copied whole: " + old.string());
      }
  }
  long count = std::distance(fs::directory_iterator(dest), fs::directory_iterator());
  if (count != files + 1) fail("the copy holds " + std::to_string(count) + " files");
}

}  // namespace

int main(int argc, char** argv) {
  const Options options =
      startBenchmark("consolidator_transfer", "[--installed DIR] [--repeat R] [N]", argc, argv, 1, {300}, false);
  const int repeat = options.repeat;
  const int installations = std::clamp(options.sizes.front(), 1, 333);

  // The PC is filled from a whole copy of the suite, taken now: a test run
  // may be installing into the same folder meanwhile.
  const SuiteCopy suite(options.installed);
  StorePc pc(suite.folder);
  const int files = pc.fillStore(installations);
  uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(pc.store())) bytes += entry.file_size();

  Run best;
  double cpBest = 0;
  double cpSyncBest = 0;
  for (int k = 0; k < repeat; ++k) {
    const std::string name = "COPY" + std::to_string(k);
    fs::create_directories(pc.drive() / name);
    fs::create_directories(pc.drive() / ("CP" + std::to_string(k)));
    // Each run starts with no writes of an earlier one still to go to the
    // disk, which would otherwise land on whichever process runs next.
    sync();
    Run run = runTidy(pc, "C:\\" + name);
    checkCopy(pc, pc.drive() / name, installations, files);
    sync();
    double cp = runCp(pc.store(), pc.drive() / ("CP" + std::to_string(k)), false);
    sync();
    double cpSync = runCp(pc.store(), pc.drive() / ("CS" + std::to_string(k)), true);
    if (k == 0 || run.seconds < best.seconds) best.seconds = run.seconds;
    best.peakKiB = std::max(best.peakKiB, run.peakKiB);
    if (k == 0 || cp < cpBest) cpBest = cp;
    if (k == 0 || cpSync < cpSyncBest) cpSyncBest = cpSync;
    fs::remove_all(pc.drive() / name);
    fs::remove_all(pc.drive() / ("CP" + std::to_string(k)));
    fs::remove_all(pc.drive() / ("CS" + std::to_string(k)));
  }
  // TIDY! puts its copies on the disk before the register lists them; the
  // second peer does as much with one sync after the copy.
  std::printf("%d installations, %d files, %.1f MiB\n", installations, files, bytes / 1048576.0);
  std::printf("%10s %10s %7s %14s %7s %9s\n", "TIDY! s", "cp -a s", "ratio", "cp -a+sync s", "ratio", "peak MiB");
  std::printf("%10.3f %10.3f %7.2f %14.3f %7.2f %9.1f\n", best.seconds, cpBest, best.seconds / cpBest, cpSyncBest,
              best.seconds / cpSyncBest, best.peakKiB / 1024.0);
  return 0;
}
