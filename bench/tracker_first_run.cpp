// The tracker's first run on a large watched folder, against the least work a
// first run must do: bench/first_run_peer, which stats every file, writes its
// two attributes and writes the names list, once on one thread and once on 8.
//
// For each size and each repetition it makes three PCs in temporary folders,
// each with a watched folder of N new files, and times in turn the whole
// process of the installed VELTRANE from its start to the wait for the
// installation (the dialogues answered as they come, the input then closed,
// which ends it), and the whole process of the peer on one and on 8 threads.
// Prints the medians, the tracker's ratio to each, and how much the disk use
// of the watched folder grew with the marking.
//
//   tracker_first_run [--installed DIR] [--repeat R] [N ...]
//
// DIR defaults to $VELTRANE_INSTALLED, else build/bench-suite (not the tests'
// build/installed, which every test run writes anew); the sizes default
// to 100000; R (default 5) runs of each, alternating, give the medians.
#include <sys/wait.h>

#include "bench/tracker_bench.h"

namespace {

using namespace bench;

/// One run's time and the growth of the watched folder's disk use in bytes.
struct Run {
  double seconds = 0;
  long long growth = 0;
};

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
    long peak = 0;
    tracker.finish(whole, peak, Tracker::stoppedByBreak);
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
  Options options = startBenchmark("tracker_first_run", "[--installed DIR] [--repeat R] [N ...]", argc, argv, 5,
                                   {100000}, false);
  SuiteCopy suite(options.installed);
  const fs::path& installed = suite.folder;
  const fs::path peer = fs::read_symlink("/proc/self/exe").parent_path() / "first_run_peer";
  if (!fs::exists(peer)) fail("no first_run_peer beside this benchmark");

  std::printf("%9s %10s %10s %6s %10s %6s %14s %14s\n", "files", "tracker s", "peer 1 s", "ratio",
              "peer 8 s", "ratio", "tracker +KiB", "peer +KiB");
  for (int files : options.sizes) {
    std::vector<double> tracker, single, eight;
    long long trackerGrowth = 0, peerGrowth = 0;
    for (int k = 0; k < options.repeat; ++k) {
      Run t = runTracker(installed, files);
      Run one = runPeer(peer, installed, files, 1);
      Run many = runPeer(peer, installed, files, 8);
      tracker.push_back(t.seconds);
      single.push_back(one.seconds);
      eight.push_back(many.seconds);
      trackerGrowth = std::max(trackerGrowth, t.growth);
      peerGrowth = std::max({peerGrowth, one.growth, many.growth});
    }
    double t = median(tracker), one = median(single), many = median(eight);
    std::printf("%9d %10.3f %10.3f %6.2f %10.3f %6.2f %14.1f %14.1f\n", files, t, one, t / one, many,
                t / many, kib(trackerGrowth), kib(peerGrowth));
    std::fflush(stdout);
  }
  return 0;
}
