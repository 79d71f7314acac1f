// The tracker's first run on a large watched folder, against the least work a
// first run must do: bench/first_run_peer, which stats every file, writes its
// two attributes and writes the names list, on as many threads as the
// processors both are given.
//
// For each size, each number of processors C and each repetition it makes two
// PCs in temporary folders, each with a watched folder of N new files, and
// times in turn, both kept to the first C processors this benchmark may use
// (as under `taskset`), the whole process of the installed VELTRANE from its
// start to the wait for the installation (the dialogues answered as they
// come, the input then closed, which ends it), and the whole process of the
// peer on C threads. Prints the medians, the tracker's ratio to the peer, the
// tracker's peak memory and how much the disk use of the watched folder grew
// with the marking.
//
//   tracker_first_run [--installed DIR] [--repeat R] [--cores C] [N ...]
//
// DIR defaults to $VELTRANE_INSTALLED, else build/bench-suite (not the tests'
// build/installed, which every test run writes anew); the sizes default
// to 100000; C to 1 and then 4; R (default 5) runs of each, alternating,
// give the medians.
#include <sys/wait.h>

#include "bench/tracker_bench.h"

namespace {

using namespace bench;

/// One run's time, the growth of the watched folder's disk use in bytes and
/// the peak resident size in KiB.
struct Run {
  double seconds = 0;
  long long growth = 0;
  long peakKiB = 0;
};

/// Keeps this process and what it starts from now on to the first `count`
/// processors it may run on; gives back the ones it could run on before.
cpu_set_t keepToCores(int count) {
  cpu_set_t before, kept;
  if (sched_getaffinity(0, sizeof before, &before) != 0) fail("sched_getaffinity");
  if (CPU_COUNT(&before) < count) fail("fewer than " + std::to_string(count) + " processors to run on");
  CPU_ZERO(&kept);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &kept);
      ++taken;
    }
  if (sched_setaffinity(0, sizeof kept, &kept) != 0) fail("sched_setaffinity");
  return before;
}

Run runTracker(const fs::path& installed, int files) {
  BenchPc pc(installed);
  pc.addFiles('F', files);
  long long before = diskUse(pc.watched());
  Run run;
  {
    Tracker tracker(pc);
    tracker.runFirstRun();
    run.seconds = secondsSince(tracker.program.started);
    tracker.closeKeys();
    double whole = 0;
    tracker.finish(whole, run.peakKiB, Tracker::stoppedByBreak);
  }
  if (countLines(pc.drive() / "SAVE" / "WATCH.001") != files) fail("the tracker's list misses names");
  run.growth = diskUse(pc.watched()) - before;
  return run;
}

Run runPeer(const fs::path& peer, const fs::path& installed, int files, int threads) {
  BenchPc pc(installed);
  pc.addFiles('F', files);
  long long before = diskUse(pc.watched());
  fs::path list = pc.root / "WATCH.LST";
  std::string threadCount = std::to_string(threads);
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    execl(peer.c_str(), "first_run_peer", pc.watched().c_str(), list.c_str(), threadCount.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    fail("first_run_peer failed");
  Run run;
  run.seconds = secondsSince(start);
  if (countLines(list) != files) fail("the peer's list misses names");
  run.growth = diskUse(pc.watched()) - before;
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double kib(long long bytes) { return static_cast<double>(bytes) / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
  long cores = 0;
  Options options = startBenchmark("tracker_first_run", "[--installed DIR] [--repeat R] [--cores C] [N ...]", argc,
                                   argv, 5, {100000}, false, {{"--cores", &cores}});
  const std::vector<int> coreCounts = cores > 0 ? std::vector<int>{static_cast<int>(cores)} : std::vector<int>{1, 4};
  SuiteCopy suite(options.installed);
  const fs::path& installed = suite.folder;
  const fs::path peer = fs::read_symlink("/proc/self/exe").parent_path() / "first_run_peer";
  if (!fs::exists(peer)) fail("no first_run_peer beside this benchmark");

  std::printf("%9s %6s %10s %10s %6s %12s %14s %14s\n", "files", "cores", "tracker s", "peer s", "ratio",
              "tracker MiB", "tracker +KiB", "peer +KiB");
  for (int files : options.sizes) {
    for (int count : coreCounts) {
      std::vector<double> tracker, peerTimes;
      long long trackerGrowth = 0, peerGrowth = 0;
      long peak = 0;
      for (int k = 0; k < options.repeat; ++k) {
        cpu_set_t all = keepToCores(count);
        Run t = runTracker(installed, files);
        Run p = runPeer(peer, installed, files, count);
        sched_setaffinity(0, sizeof all, &all);
        tracker.push_back(t.seconds);
        peerTimes.push_back(p.seconds);
        trackerGrowth = std::max(trackerGrowth, t.growth);
        peerGrowth = std::max(peerGrowth, p.growth);
        peak = std::max(peak, t.peakKiB);
      }
      double t = median(tracker), p = median(peerTimes);
      std::printf("%9d %6d %10.3f %10.3f %6.2f %12.1f %14.1f %14.1f\n", files, count, t, p, t / p,
                  static_cast<double>(peak) / 1024.0, kib(trackerGrowth), kib(peerGrowth));
      std::fflush(stdout);
    }
  }
  return 0;
}
