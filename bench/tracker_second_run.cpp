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
#include <signal.h>

#include <cctype>

#include "bench/tracker_bench.h"

namespace {

using namespace bench;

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

  Result result;
  fs::path before = pc.root / "before.txt";
  fs::path after = pc.root / "after.txt";
  fs::path comm = pc.root / "added.txt";
  std::string find = "find " + quoted(pc.watched()) + " -maxdepth 1 -type f -printf '%f\\n' | LC_ALL=C sort > ";

  Tracker tracker(pc);
  result.firstRun = tracker.runFirstRun(pc);
  // The installation: the pipeline's before list first, then 1% new files.
  result.pipeline += timeShell(find + quoted(before));
  pc.addFiles('N', added);
  tracker.send("<Enter>");
  tracker.expectScreen(pc.catalogueLine(34), "the second-run prompt");
  Clock::time_point start = Clock::now();
  tracker.send("<Enter>");
  tracker.closeKeys();  // the remover then ends at its first key read
  double whole = 0;
  tracker.finish(whole, result.peakKiB);
  result.tracker = secondsSince(start);
  if (tracker.removerSeen == Clock::time_point{}) fail("the tracker did not start the remover");
  result.trackerWork = std::chrono::duration<double>(tracker.removerSeen - start).count();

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
  benchName = "tracker_second_run";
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
