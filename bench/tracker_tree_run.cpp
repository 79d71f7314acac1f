// The tracker's two runs on a watched tree (" /S"), against two peers doing
// the second run's work: the least work it must do (bench/second_run_peer:
// one pass over each folder, a hash set of the before list, the stored
// attribute read only for the paths the list lacks, the added paths written)
// and the coreutils pipeline, the sorted listing of the tree after the
// installation compared with the sorted listing made before it:
//
//   find DIR -type f -printf '%P\n' | LC_ALL=C sort > after
//   LC_ALL=C comm -13 before after
//
// For each size N it builds a PC in a temporary folder with the installed
// suite and a watched tree of N files in N / P folders (P files a folder,
// 100 unless given), nested 1 to D deep (3 unless given: D0000000 holds
// D0000001, which holds D0000002, and D0000003 is beside D0000000), runs the
// real VELTRANE headless through its first run up to the key wait (and ends
// it there; on all cores), makes the pipeline's before list, adds 1% new files (one into
// each folder in turn) and keeps the tracker's before list for the peer.
// Then, in rounds that alternate which goes first, it starts VELTRANE for the
// second run and times that process as a whole, and the peers. The added
// paths of both peers are checked against the tracker's. Each size on all
// cores and on one core (as under `taskset -c 0`), with the peak memory of
// every process (its largest resident size, the remover's included).
//
//   tracker_tree_run [--installed DIR] [--repeat R] [--cores all|one|both] [--per-folder P] [--depth D] [N ...]
//
// DIR defaults to $VELTRANE_INSTALLED, else build/bench-suite; the sizes
// default to 100000 and 1000000, the cores to both; with R > 1 the best of R
// rounds counts (the largest peaks).
#include "bench/tracker_bench.h"

namespace {

using namespace bench;

struct Result {
  ProcessRun tracker;    ///< the second run's process from its start to its end
  ProcessRun leastWork;  ///< second_run_peer
  ProcessRun pipeline;   ///< the listing after the installation and the comparison
  double firstRun = 0;   ///< the first run, from the name to the wait for the installation
  long firstPeakKiB = 0; ///< the first run's largest resident size
};

Result runOnce(const fs::path& installed, const fs::path& peer, int files, int perFolder, int depth, bool oneCore,
               bool trackerFirst) {
  BenchPc pc(installed, true);
  const int folderCount = std::max(1, files / perFolder);
  const std::vector<fs::path> folders = pc.addTree('F', folderCount, files / folderCount, depth);
  const int added = std::max(1, files / 100);

  Result result;
  fs::path before = pc.root / "before.txt";
  fs::path after = pc.root / "after.txt";
  fs::path comm = pc.root / "added.txt";
  fs::path ownBefore = pc.root / "own-before.txt";
  fs::path ownAdded = pc.root / "own-added.txt";
  std::string find = "find " + quoted(pc.watched()) + " -type f -printf '%P\\n' | LC_ALL=C sort > ";

  {
    Tracker first(pc);  // on all cores: the first run is no measure here
    result.firstRun = first.runFirstRun();
    first.closeKeys();  // a Ctrl-Break at the wait: the second run is due at the next start
    double seconds = 0;
    first.finish(seconds, result.firstPeakKiB, Tracker::stoppedByBreak);
  }
  // The installation; the pipeline's before list stands for the tracker's
  // own, made at the first run, which the least-work peer reads.
  timeShell(find + quoted(before));
  fs::copy_file(pc.drive() / "SAVE" / "WATCH.001", ownBefore);
  char name[32];
  for (int i = 0; i < added; ++i) {
    std::snprintf(name, sizeof name, "N%07d.TXT", i);
    writeFile(pc.watched() / folders[static_cast<std::size_t>(i % folderCount)] / name, "");
  }

  auto peers = [&] {
    result.leastWork =
        runProcess({peer.string(), ownBefore.string(), pc.watched().string(), ownAdded.string(), "tree"}, oneCore);
    result.pipeline = runPipeline(find, before, after, comm, oneCore);
  };
  if (!trackerFirst) peers();
  Tracker second(pc, oneCore);
  second.expectScreen(pc.catalogueLine(34), "the second-run prompt");
  second.send("<Enter>");
  second.closeKeys();  // the remover then ends at its first key read
  second.finish(result.tracker.seconds, result.tracker.peakKiB);
  if (trackerFirst) peers();

  const fs::path list = pc.drive() / "SAVE" / "WATCH.003";
  expectAddedLines(list, comm, added);
  expectSameAddedPaths(list, ownAdded);
  return result;
}

void keepBest(ProcessRun& best, const ProcessRun& once, bool first) {
  if (first || once.seconds < best.seconds) best.seconds = once.seconds;
  best.peakKiB = std::max(best.peakKiB, once.peakKiB);
}

}  // namespace

int main(int argc, char** argv) {
  long perFolder = 100, depth = 3;
  Options options = startBenchmark(
      "tracker_tree_run",
      "[--installed DIR] [--repeat R] [--cores all|one|both] [--per-folder P] [--depth D] [N ...]", argc, argv, 1,
      {100000, 1000000}, true, {{"--per-folder", &perFolder}, {"--depth", &depth}});
  SuiteCopy suite(options.installed);
  const fs::path peer = secondRunPeer();
  std::vector<bool> oneCoreCases;
  if (options.cores != "one") oneCoreCases.push_back(false);
  if (options.cores != "all") oneCoreCases.push_back(true);

  std::printf("%9s %7s %5s %9s %9s %6s %9s %6s %8s %8s %8s %9s %8s\n", "files", "folders", "cores", "tracker s",
              "least s", "ratio", "find s", "ratio", "peak MiB", "least", "find", "1st run s", "1st MiB");
  for (int files : options.sizes) {
    for (bool oneCore : oneCoreCases) {
      Result best;
      for (int k = 0; k < options.repeat; ++k) {
        Result once = runOnce(suite.folder, peer, files, static_cast<int>(perFolder), static_cast<int>(depth),
                              oneCore, k % 2 == 0);
        keepBest(best.tracker, once.tracker, k == 0);
        keepBest(best.leastWork, once.leastWork, k == 0);
        keepBest(best.pipeline, once.pipeline, k == 0);
        if (k == 0 || once.firstRun < best.firstRun) best.firstRun = once.firstRun;
        best.firstPeakKiB = std::max(best.firstPeakKiB, once.firstPeakKiB);
      }
      std::printf("%9d %7d %5s %9.3f %9.3f %6.2f %9.3f %6.2f %8.1f %8.1f %8.1f %9.3f %8.1f\n", files,
                  std::max(1, files / static_cast<int>(perFolder)), oneCore ? "one" : "all", best.tracker.seconds,
                  best.leastWork.seconds, best.tracker.seconds / best.leastWork.seconds, best.pipeline.seconds,
                  best.tracker.seconds / best.pipeline.seconds, best.tracker.peakKiB / 1024.0,
                  best.leastWork.peakKiB / 1024.0, best.pipeline.peakKiB / 1024.0, best.firstRun,
                  best.firstPeakKiB / 1024.0);
      std::fflush(stdout);
    }
  }
  return 0;
}
