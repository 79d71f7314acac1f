// The tracker's second run on a large watched directory, against two peers
// doing the same work: the least work it must do (bench/second_run_peer: one
// pass over the folder, a hash set of the before list, the stored attribute
// read only for the names the list lacks, the added names written) and the
// coreutils pipeline, the sorted listing of the folder after the
// installation compared with the sorted listing made before it:
//
//   find DIR -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort > after
//   LC_ALL=C comm -13 before after
//
// For each size it builds a PC in a temporary folder with the installed suite,
// a watched folder of N files and one .ini file, runs the real VELTRANE
// headless through its first run up to the key wait (and ends it there), makes
// the pipeline's before list, adds 1% new files, and starts VELTRANE again for
// the second run, in rounds that alternate whether it or the peers go first.
// It times that process from the key at the second-run prompt to its end, and
// as a whole from its start, and both peers; each on all cores and on one
// core (as under `taskset -c 0`), checking the least-work peer's added names
// against the tracker's. Prints the times, the ratios of the whole process to
// the peers, the peak memory of each and the scaling from one size to the
// next; then the first runs, with their peak memory.
//
//   tracker_second_run [--installed DIR] [--repeat R] [--cores all|one|both] [N ...]
//
// DIR defaults to $VELTRANE_INSTALLED, else build/bench-suite (not the tests'
// build/installed, which every test run writes anew); the sizes default
// to 10000, 100000 and 1000000, the cores to both; with R > 1 the best of R
// runs counts.
#include "bench/tracker_bench.h"

namespace {

using namespace bench;

struct Result {
  double fromKey = 0;     ///< second run, from its key to the end of the process
  double toRemover = 0;   ///< the same up to the start of the remover
  double whole = 0;       ///< the second run's process from its start to its end
  ProcessRun pipeline;    ///< the listing after the installation and the comparison
  ProcessRun leastWork;   ///< second_run_peer
  long peakKiB = 0;       ///< the second run's (and its child's) largest resident size
  double firstRun = 0;    ///< the first run, from the name to the wait for the installation
  long firstPeakKiB = 0;  ///< the first run's largest resident size
};

Result runOnce(const fs::path& installed, const fs::path& peer, int files, bool oneCore, bool trackerFirst) {
  BenchPc pc(installed);
  pc.addFiles('F', files);
  int added = std::max(1, files / 100);

  Result result;
  fs::path before = pc.root / "before.txt";
  fs::path after = pc.root / "after.txt";
  fs::path comm = pc.root / "added.txt";
  fs::path ownBefore = pc.root / "own-before.txt";
  fs::path ownAdded = pc.root / "own-added.txt";
  std::string find = "find " + quoted(pc.watched()) + " -maxdepth 1 -type f -printf '%f\\n' | LC_ALL=C sort > ";

  {
    Tracker first(pc);
    result.firstRun = first.runFirstRun();
    first.closeKeys();  // a Ctrl-Break at the wait: the second run is due at the next start
    double seconds = 0;
    first.finish(seconds, result.firstPeakKiB, Tracker::stoppedByBreak);
  }
  // The installation; the pipeline's before list stands for the tracker's
  // own, made at the first run.
  timeShell(find + quoted(before));
  fs::copy_file(pc.drive() / "SAVE" / "WATCH.001", ownBefore);
  pc.addFiles('N', added);

  auto peers = [&] {
    result.leastWork = runProcess({peer.string(), ownBefore.string(), pc.watched().string(), ownAdded.string()}, oneCore);
    result.pipeline = runPipeline(find, before, after, comm, oneCore);
  };
  if (!trackerFirst) peers();
  Tracker second(pc, oneCore);
  second.expectScreen(pc.catalogueLine(34), "the second-run prompt");
  Clock::time_point key = Clock::now();
  second.send("<Enter>");
  second.closeKeys();  // the remover then ends at its first key read
  second.finish(result.whole, result.peakKiB);
  result.fromKey = secondsSince(key);
  if (second.removerSeen == Clock::time_point{}) fail("the tracker did not start the remover");
  result.toRemover = std::chrono::duration<double>(second.removerSeen - key).count();

  if (trackerFirst) peers();
  expectAddedLines(pc.drive() / "SAVE" / "WATCH.003", comm, added);
  expectSameAddedPaths(pc.drive() / "SAVE" / "WATCH.003", ownAdded);
  return result;
}

/// The best of `repeat` runs, each measure on its own; the largest peak.
Result bestOf(const fs::path& installed, const fs::path& peer, int files, bool oneCore, int repeat) {
  Result best;
  for (int k = 0; k < repeat; ++k) {
    Result once = runOnce(installed, peer, files, oneCore, k % 2 == 0);
    if (k == 0 || once.whole < best.whole) {
      best.whole = once.whole;
      best.fromKey = once.fromKey;
      best.toRemover = once.toRemover;
    }
    for (auto [own, theirs] : {std::pair{&best.pipeline, &once.pipeline}, std::pair{&best.leastWork, &once.leastWork}}) {
      if (k == 0 || theirs->seconds < own->seconds) own->seconds = theirs->seconds;
      own->peakKiB = std::max(own->peakKiB, theirs->peakKiB);
    }
    if (k == 0 || once.firstRun < best.firstRun) best.firstRun = once.firstRun;
    best.peakKiB = std::max(best.peakKiB, once.peakKiB);
    best.firstPeakKiB = std::max(best.firstPeakKiB, once.firstPeakKiB);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  Options options =
      startBenchmark("tracker_second_run", "[--installed DIR] [--repeat R] [--cores all|one|both] [N ...]", argc,
                     argv, 1, {10000, 100000, 1000000}, true);
  SuiteCopy suite(options.installed);
  const fs::path& installed = suite.folder;
  const fs::path peer = secondRunPeer();
  const std::string& cores = options.cores;
  std::vector<bool> oneCoreCases;
  if (cores != "one") oneCoreCases.push_back(false);
  if (cores != "all") oneCoreCases.push_back(true);

  std::printf("%9s %5s %10s %12s %10s %9s %6s %11s %6s %9s %8s %8s\n", "files", "cores", "from key s",
              "(to remover)", "process s", "least s", "ratio", "pipeline s", "ratio", "peak MiB", "least", "find");
  struct Row {
    int files;
    bool oneCore;
    Result result;
  };
  std::vector<Row> rows;
  for (int files : options.sizes) {
    for (bool oneCore : oneCoreCases) {
      Result r = bestOf(installed, peer, files, oneCore, options.repeat);
      rows.push_back({files, oneCore, r});
      std::printf("%9d %5s %10.3f %12.3f %10.3f %9.3f %6.2f %11.3f %6.2f %9.1f %8.1f %8.1f\n", files,
                  oneCore ? "one" : "all", r.fromKey, r.toRemover, r.whole, r.leastWork.seconds,
                  r.whole / r.leastWork.seconds, r.pipeline.seconds, r.whole / r.pipeline.seconds,
                  r.peakKiB / 1024.0, r.leastWork.peakKiB / 1024.0, r.pipeline.peakKiB / 1024.0);
      std::fflush(stdout);
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (rows[j].oneCore == rows[i].oneCore && rows[j].files < rows[i].files &&
          (j + oneCoreCases.size() == i))
        std::printf("%d files take %.2fx the time of %d files (%s, whole process)\n", rows[i].files,
                    rows[i].result.whole / rows[j].result.whole, rows[j].files,
                    rows[i].oneCore ? "one core" : "all cores");
  for (const Row& row : rows)
    if (!row.oneCore || oneCoreCases.size() == 1)
      std::printf("first run (listing and marking) of %d files: %.3f s, peak %.1f MiB\n", row.files,
                  row.result.firstRun, row.result.firstPeakKiB / 1024.0);
  return 0;
}
