// The tracker's second run in a fresh Wine prefix into which the suite was
// installed as a user installs it (tools/install_wine.sh), watching what that
// install watches and keeping the configuration files it names, against the
// pipeline that does the same work with coreutils: for each watched folder
// the sorted listing after the installation compared with the one made
// before it, and a diff of each configuration file with its copy from before.
//
//   find DIR [-maxdepth 1] -type f -printf '%P\n' | LC_ALL=C sort > after
//   LC_ALL=C comm -13 before after
//   diff before.reg system.reg
//
// It makes the prefix once (wineboot -i, its HOME and XDG folders inside the
// benchmark's temporary folder), installs the suite from the build folder,
// and keeps that prefix as it is. Each round works on a copy of it: the real
// VELTRANE's first run up to the key wait, the pipeline's before lists and
// copies, then an installation (1% new files in every watched folder that
// holds files, at least one each, and a new key with values in each
// registry file), then VELTRANE's second run, timed as a whole process, and
// the pipeline, timed the same way; the added files must be the pipeline's.
//
//   wine_second_run [--build DIR] [--repeat R] [--cores all|one|both]
//
// DIR is a build folder with the suite built (build-release unless given);
// with R > 1 the best of R rounds counts. Needs /usr/lib/wine/wine64 (or
// wine64 on PATH).
#include <map>

#include "bench/tracker_bench.h"

namespace {

using namespace bench;

std::string wineProgram(const char* name) {
  const fs::path packaged = fs::path("/usr/lib/wine") / name;
  if (fs::exists(packaged)) return packaged.string();
  return name;
}

/// One watched folder of the UNINSTAL.INI that the install made.
struct WatchedFolder {
  fs::path host;         ///< its folder on the host
  std::string listName;  ///< the base name of its lists in the store
  bool tree = false;
};

/// What the install configured: the watched folders and the configuration
/// files the tracker keeps.
struct Settings {
  std::vector<WatchedFolder> watched;
  std::vector<fs::path> configFiles;
  fs::path saveDir;
};

std::vector<std::string> dosLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

/// The host folder of a DOS path in the prefix, each component matched
/// without regard to letter case as the drives match it.
fs::path hostPath(const fs::path& prefix, const std::string& dosPath) {
  if (dosPath.size() < 2 || dosPath[1] != ':') fail("not a whole DOS path: " + dosPath);
  const std::string drive = lowered(dosPath.substr(0, 1)) + ":";
  fs::path host = fs::exists(prefix / "dosdevices" / drive) ? fs::canonical(prefix / "dosdevices" / drive)
                  : drive == "z:"                            ? fs::path("/")
                                                             : fs::path();
  if (host.empty()) fail("no drive " + drive + " in the prefix");
  std::string rest = dosPath.substr(2);
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    const std::string component = rest.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    fs::path next = host / component;
    if (!fs::exists(next) && fs::is_directory(host)) {
      for (const auto& entry : fs::directory_iterator(host))
        if (lowered(entry.path().filename().string()) == lowered(component)) next = entry.path();
    }
    host = next;
  }
  return host;
}

Settings readSettings(const fs::path& prefix, const fs::path& programDir) {
  const std::vector<std::string> lines = dosLines(programDir / "UNINSTAL.INI");
  Settings settings;
  std::string winDir = "C:\\windows";
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string header = lowered(lines[i]);
    if (header == "[windir]") winDir = lines[i + 1];
    if (header == "[savedir]") settings.saveDir = hostPath(prefix, lines[i + 1]);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lowered(lines[i]) != "[nomifile]" || i + 2 >= lines.size()) continue;
    const int configs = std::atoi(lines[i + 1].substr(11).c_str());
    const int folders = std::atoi(lines[i + 2].substr(16).c_str());
    size_t at = i + 3;
    for (int k = 0; k < configs && at < lines.size(); ++k, ++at) {
      const std::string& name = lines[at];
      const bool wholePath = name.find_first_of("\\:") != std::string::npos;
      settings.configFiles.push_back(hostPath(prefix, wholePath ? name : winDir + "\\" + name + ".ini"));
    }
    for (int k = 0; k < folders && at + 1 < lines.size(); ++k, at += 2) {
      WatchedFolder folder;
      std::string directory = lines[at];
      const std::string tail = directory.size() > 3 ? lowered(directory.substr(directory.size() - 3)) : "";
      if (tail == " /s") {
        folder.tree = true;
        directory.resize(directory.size() - 3);
        while (!directory.empty() && directory.back() == ' ') directory.pop_back();
      }
      folder.host = hostPath(prefix, directory);
      folder.listName = lines[at + 1];
      settings.watched.push_back(folder);
    }
    return settings;
  }
  fail("no [NomiFile] in the UNINSTAL.INI the install made");
}

/// The pipeline's listing of one watched folder, sorted, into `out`.
std::string findCommand(const WatchedFolder& folder, const fs::path& out) {
  return "find " + quoted(folder.host) + (folder.tree ? "" : " -maxdepth 1") +
         " -type f -printf '%P\\n' | LC_ALL=C sort > " + quoted(out);
}

/// The regular files of a watched folder (a tree's with their folders).
std::vector<fs::path> filesOf(const WatchedFolder& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  if (folder.tree) {
    for (auto it = fs::recursive_directory_iterator(folder.host, error); !error && it != fs::end(it);
         it.increment(error))
      if (it->is_regular_file(error) && !it->is_symlink(error)) files.push_back(it->path());
  } else {
    for (const auto& entry : fs::directory_iterator(folder.host, error))
      if (entry.is_regular_file(error) && !entry.is_symlink(error)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

/// The installation: 1% new files (at least one) in every watched folder
/// that holds files, each beside one of its files, and a new key with two
/// values at the end of every registry file. Returns the new files by list
/// name.
std::map<std::string, long> install(const Settings& settings) {
  std::map<std::string, long> added;
  for (const WatchedFolder& folder : settings.watched) {
    const std::vector<fs::path> files = filesOf(folder);
    if (files.empty()) continue;
    const long count = std::max<long>(1, static_cast<long>(files.size()) / 100);
    for (long i = 0; i < count; ++i) {
      const fs::path beside = files[(i * 97) % files.size()].parent_path();
      writeFile(beside / ("BENCH" + std::to_string(i) + ".DAT"), "added by the installation\r\n");
    }
    added[folder.listName] = count;
  }
  for (const fs::path& file : settings.configFiles) {
    if (lowered(file.extension().string()) != ".reg") continue;
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << "\n[Software\\\\Bench\\\\Tool] 1767225600\n#time=1db5c4e1a2b3c4d\n\"Version\"=\"1.0\"\n"
           "\"Path\"=\"C:\\\\Program Files\\\\Bench\"\n";
  }
  return added;
}

struct Result {
  double whole = 0;     ///< the second run's process from its start to its end
  double pipeline = 0;  ///< the listings, comparisons and diffs
  long peakKiB = 0;     ///< the second run's largest resident size
  long added = 0;       ///< the files the installation added
  size_t folders = 0;   ///< the watched folders
  size_t configs = 0;   ///< the configuration files kept
};

/// The folders of a round below `root`: the prefix and the home, where the
/// install wrote them (its settings name them by their whole paths), and the
/// pipeline's own files.
Result runOnce(const fs::path& root, bool oneCore) {
  for (const char* folder : {"prefix", "home", "peer"}) removeFolder(root / folder);
  timeShell("cp -a " + quoted(root / "pristine" / "prefix") + " " + quoted(root / "pristine" / "home") + " " +
            quoted(root));
  const fs::path prefix = root / "prefix";
  const fs::path programDir = hostPath(prefix, "C:\\VELTRANE");
  const Settings settings = readSettings(prefix, programDir);
  Result result;
  result.folders = settings.watched.size();
  result.configs = settings.configFiles.size();

  {
    Tracker first(programDir, programDir, prefix, oneCore);
    first.runFirstRun();
    first.closeKeys();  // a Ctrl-Break at the wait: the second run is due at the next start
    double seconds = 0;
    long peak = 0;
    first.finish(seconds, peak, Tracker::stoppedByBreak);
  }
  const fs::path peer = root / "peer";
  fs::create_directories(peer);
  for (const WatchedFolder& folder : settings.watched)
    timeShell(findCommand(folder, peer / (folder.listName + ".before")));
  for (size_t i = 0; i < settings.configFiles.size(); ++i)
    if (fs::exists(settings.configFiles[i]))
      fs::copy_file(settings.configFiles[i], peer / ("config" + std::to_string(i) + ".before"));

  const std::map<std::string, long> added = install(settings);

  Tracker second(programDir, programDir, prefix, oneCore);
  second.expectScreen(catalogueLine(programDir, 34), "the second-run prompt");
  second.send("<Enter>");
  second.closeKeys();  // the remover then ends at its first key read
  second.finish(result.whole, result.peakKiB);

  for (const WatchedFolder& folder : settings.watched) {
    const fs::path before = peer / (folder.listName + ".before");
    const fs::path after = peer / (folder.listName + ".after");
    const fs::path comm = peer / (folder.listName + ".added");
    result.pipeline += timeShell(findCommand(folder, after), oneCore) +
                       timeShell("LC_ALL=C comm -13 " + quoted(before) + " " + quoted(after) + " > " + quoted(comm),
                                 oneCore);
    const auto it = added.find(folder.listName);
    const long count = it == added.end() ? 0 : it->second;
    result.added += count;
    // The first installation's lists of added files carry the suffix 003.
    const fs::path list = settings.saveDir / (folder.listName + ".003");
    if (count > 0 || fs::exists(list)) expectAddedLines(list, comm, count);
  }
  for (size_t i = 0; i < settings.configFiles.size(); ++i) {
    const fs::path before = peer / ("config" + std::to_string(i) + ".before");
    if (!fs::exists(before)) continue;
    result.pipeline += timeShell("diff " + quoted(before) + " " + quoted(settings.configFiles[i]) + " > " +
                                     quoted(peer / ("config" + std::to_string(i) + ".diff")) + " || true",
                                 oneCore);
  }
  return result;
}

/// A fresh prefix below `root` with the suite installed from `build`, its
/// HOME and XDG folders beside it, both then kept in root/pristine for the
/// rounds; Wine's server has ended when it returns.
void makePrefix(const fs::path& root, const fs::path& build) {
  const fs::path home = root / "home";
  fs::create_directories(home);
  const std::string environment = "HOME=" + quoted(home) + " WINEPREFIX=" + quoted(root / "prefix") +
                                   " BINDIR=" + quoted(root / "bin") +
                                   " XDG_DATA_HOME= XDG_CONFIG_HOME= LANG=C LC_ALL=C WINEDEBUG=-all ";
  timeShell(environment + wineProgram("wine64") + " wineboot -i > /dev/null 2>&1");
  timeShell(environment + wineProgram("wineserver") + " -w");
  timeShell(environment + "tools/install_wine.sh " + quoted(build) + " > " + quoted(root / "install.txt"));
  fs::create_directories(root / "pristine");
  for (const char* folder : {"prefix", "home"}) fs::rename(root / folder, root / "pristine" / folder);
}

}  // namespace

int main(int argc, char** argv) {
  const char* fromEnv = getenv("VELTRANE_BUILD");
  fs::path build = fromEnv && *fromEnv ? fromEnv : "build-release";
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--build") == 0 && i + 1 < argc) {
      build = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  Options options = startBenchmark("wine_second_run", "[--build DIR] [--repeat R] [--cores all|one|both]",
                                   static_cast<int>(rest.size()), rest.data(), 3, {0}, true);
  if (!fs::exists(fs::path("tools") / "install_wine.sh")) fail("run it from the top of the source tree");
  const fs::path root = makeTemporaryFolder("veltrane-wine-bench");
  makePrefix(root, fs::absolute(build));

  std::vector<bool> oneCoreCases;
  if (options.cores != "one") oneCoreCases.push_back(false);
  if (options.cores != "all") oneCoreCases.push_back(true);
  std::printf("%8s %8s %6s %5s %10s %11s %7s %9s\n", "folders", "configs", "added", "cores", "process s",
              "pipeline s", "ratio", "peak MiB");
  for (bool oneCore : oneCoreCases) {
    Result best;
    for (int k = 0; k < options.repeat; ++k) {
      Result once = runOnce(root, oneCore);
      if (k == 0 || once.whole < best.whole) best.whole = once.whole;
      if (k == 0 || once.pipeline < best.pipeline) best.pipeline = once.pipeline;
      best.peakKiB = std::max(best.peakKiB, once.peakKiB);
      best.added = once.added;
      best.folders = once.folders;
      best.configs = once.configs;
    }
    std::printf("%8zu %8zu %6ld %5s %10.3f %11.3f %7.2f %9.1f\n", best.folders, best.configs, best.added,
                oneCore ? "one" : "all", best.whole, best.pipeline, best.whole / best.pipeline,
                best.peakKiB / 1024.0);
    std::fflush(stdout);
  }
  removeFolder(root);
  return 0;
}
