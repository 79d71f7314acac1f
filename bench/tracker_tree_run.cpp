// The tracker's two runs on a watched tree (" /S"), against the coreutils
// pipeline that does the second run's work: the sorted listing of the tree
// after the installation, compared with the sorted listing made before it.
//
//   find DIR -type f -printf '%P\n' | LC_ALL=C sort > after
//   LC_ALL=C comm -13 before after
//
// For each size N it builds a PC in a temporary folder with the installed
// suite and a watched tree of N files in N / P folders (P files a folder,
// 100 unless given), runs the real VELTRANE headless through its first run up
// to the key wait (and ends it there), makes the pipeline's before list, adds
// 1% new files (one into each folder in turn), and starts VELTRANE again for
// the second run. It times that process as a whole and the pipeline's two
// commands, each on all cores and on one core (as under `taskset -c 0`), and
// reports the peak memory of both runs' processes (their largest resident
// size, the remover's included).
//
//   tracker_tree_run [--installed DIR] [--repeat R] [--cores all|one|both] [--per-folder P] [N ...]
//
// DIR defaults to $VELTRANE_INSTALLED, else build/bench-suite; the sizes
// default to 100000 and 1000000, the cores to both; with R > 1 the best of R
// runs counts (the largest peaks).
#include "bench/tracker_bench.h"

namespace {

using namespace bench;

struct Result {
  double whole = 0;      ///< the second run's process from its start to its end
  double pipeline = 0;   ///< the listing after the installation and the comparison
  long peakKiB = 0;      ///< the second run's largest resident size
  double firstRun = 0;   ///< the first run, from the name to the wait for the installation
  long firstPeakKiB = 0; ///< the first run's largest resident size
};

Result runOnce(const fs::path& installed, int files, int perFolder, bool oneCore) {
  BenchPc pc(installed, true);
  const int folders = std::max(1, files / perFolder);
  pc.addTree('F', folders, files / folders);
  const int added = std::max(1, files / 100);

  Result result;
  fs::path before = pc.root / "before.txt";
  fs::path after = pc.root / "after.txt";
  fs::path comm = pc.root / "added.txt";
  std::string find = "find " + quoted(pc.watched()) + " -type f -printf '%P\\n' | LC_ALL=C sort > ";

  {
    Tracker first(pc, oneCore);
    result.firstRun = first.runFirstRun();
    first.closeKeys();  // a Ctrl-Break at the wait: the second run is due at the next start
    double seconds = 0;
    first.finish(seconds, result.firstPeakKiB, Tracker::stoppedByBreak);
  }
  // The installation; the pipeline's before list stands for the tracker's
  // own, made at the first run.
  timeShell(find + quoted(before));
  char name[48];
  for (int i = 0; i < added; ++i) {
    std::snprintf(name, sizeof name, "D%07d/N%07d.TXT", i % folders, i);
    writeFile(pc.watched() / name, "");
  }

  Tracker second(pc, oneCore);
  second.expectScreen(pc.catalogueLine(34), "the second-run prompt");
  second.send("<Enter>");
  second.closeKeys();  // the remover then ends at its first key read
  second.finish(result.whole, result.peakKiB);

  result.pipeline = timePipeline(find, before, after, comm, oneCore);
  expectAddedLines(pc.drive() / "SAVE" / "WATCH.003", comm, added);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  long perFolder = 100;
  Options options = startBenchmark("tracker_tree_run",
                                   "[--installed DIR] [--repeat R] [--cores all|one|both] [--per-folder P] [N ...]",
                                   argc, argv, 1, {100000, 1000000}, true, {{"--per-folder", &perFolder}});
  SuiteCopy suite(options.installed);
  std::vector<bool> oneCoreCases;
  if (options.cores != "one") oneCoreCases.push_back(false);
  if (options.cores != "all") oneCoreCases.push_back(true);

  std::printf("%9s %8s %5s %10s %11s %7s %9s %11s %11s\n", "files", "folders", "cores", "process s", "pipeline s",
              "ratio", "peak MiB", "first run s", "1st peak MiB");
  for (int files : options.sizes) {
    for (bool oneCore : oneCoreCases) {
      Result best;
      for (int k = 0; k < options.repeat; ++k) {
        Result once = runOnce(suite.folder, files, static_cast<int>(perFolder), oneCore);
        if (k == 0 || once.whole < best.whole) best.whole = once.whole;
        if (k == 0 || once.pipeline < best.pipeline) best.pipeline = once.pipeline;
        if (k == 0 || once.firstRun < best.firstRun) best.firstRun = once.firstRun;
        best.peakKiB = std::max(best.peakKiB, once.peakKiB);
        best.firstPeakKiB = std::max(best.firstPeakKiB, once.firstPeakKiB);
      }
      std::printf("%9d %8d %5s %10.3f %11.3f %7.2f %9.1f %11.3f %11.1f\n", files,
                  std::max(1, files / static_cast<int>(perFolder)), oneCore ? "one" : "all", best.whole,
                  best.pipeline, best.whole / best.pipeline, best.peakKiB / 1024.0, best.firstRun,
                  best.firstPeakKiB / 1024.0);
      std::fflush(stdout);
    }
  }
  return 0;
}
