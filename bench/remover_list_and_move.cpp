// The remover's two heavy jobs, each as a whole process beside its peer:
//
//   list  the list of an installation with N added entries in one watched
//         folder, from the start of Ripulo18 to its first page on the screen,
//         against  find DIR -maxdepth 1 -type f -printf '%s %f\n'
//   move  the removal of one file of S MiB to drive A: on the same disk, from
//         the key that starts it to the final prompt, against
//         cp SRC DST && sync DST && rm SRC  (the remover turns the verify flag
//         on, so the moved file is on the disk before its source goes)
//   many  the removal of 2,000, 8,000, 20,000 and 100,000 files of one byte
//         each, all in one watched folder, from the key that starts it to the
//         final prompt, against  cp -r DIR/. A/ && sync && find DIR -delete
//         (each copy on the disk before its source goes, as above)
//   tree  the removal of as many files of one byte each (or T alone) in
//         folders of 20 that the installation made in a watched tree, the
//         folders erased after their files, from the key to the final
//         prompt, against  cp -r DIR/* A/ && sync && rm -r DIR/*
//
// For each job it builds a PC in a temporary folder with the installed suite
// and runs the real Ripulo18 headless. Prints both times, their ratio and the
// remover's peak memory. The move runs once more with Ripulo18 in a terminal
// (a pseudo-terminal of 80 x 25), where the progress bar goes through ncurses.
//
//   remover_list_and_move [--installed DIR] [--repeat R] [--entries N] [--mib S] [--tree T] [FILES...]
//
// DIR defaults to $VELTRANE_INSTALLED, else build/bench-suite; N to 20000, S to
// 1024, FILES (the sizes of the jobs many and tree) to 2000, 8000, 20000 and
// 100000; with R > 1 the best of R runs counts, each size's runs alternating
// with the peer's.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/tracker_bench.h"

namespace {

using namespace bench;

/// A PC in a temporary folder: prefix/dosdevices/c: -> c and a: -> a (the
/// same disk), the suite in C:\VELTRANE, the watched folder C:\WATCH (a
/// tree with `tree`), the savings directory C:\SAVE with a register of one
/// installation.
struct RemoverPc {
  fs::path root;

  explicit RemoverPc(const fs::path& installed, bool tree = false) : root(makeTemporaryFolder("veltrane-bench")) {
    makePcFolders(root, installed, "Ripulo18");
    writeFile(program() / "UNINSTAL.INI",
              std::string("[Lingua]\r\nenglish\r\n[SaveDir]\r\nC:\\SAVE\r\n[NomiFile]\r\nIni files: 0\r\n"
                          "Watched dirs:   1\r\nC:\\WATCH") +
                  (tree ? " /S" : "") + "\r\nWATCH\r\n");
    fs::create_directories(watched());
    fs::create_directories(drive() / "SAVE");
    writeFile(drive() / "SAVE" / "NOMEINST.DAT", "1 bench\r\n");
  }

  RemoverPc(const RemoverPc&) = delete;
  RemoverPc& operator=(const RemoverPc&) = delete;

  ~RemoverPc() { removeFolder(root); }

  fs::path drive() const { return root / "c"; }
  fs::path diskette() const { return root / "a"; }
  fs::path program() const { return drive() / "VELTRANE"; }
  fs::path watched() const { return drive() / "WATCH"; }
  fs::path list() const { return drive() / "SAVE" / "WATCH.003"; }
};

/// Ripulo18 running headless on the PC, started in its program directory.
HeadlessProgram startRemover(const RemoverPc& pc) {
  return HeadlessProgram(pc.program(), "Ripulo18", pc.program(), pc.root / "prefix", false);
}

struct ListResult {
  double remover = 0;
  double find = 0;
  long peakKiB = 0;
};

ListResult listOnce(const fs::path& installed, long entries) {
  RemoverPc pc(installed);
  std::string list;
  char name[32];
  for (int i = 0; i < entries; ++i) {
    std::snprintf(name, sizeof name, "F%07d.DLL", i);
    int fd = ::open((pc.watched() / name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) fail("cannot create a file in the watched folder");
    // Sizes of a few hundred bytes, all different.
    std::string bytes(static_cast<std::size_t>(i % 997), 'x');
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) fail("write");
    ::close(fd);
    list += name;
    list += "\r\n";
  }
  writeFile(pc.list(), list);

  ListResult result;
  HeadlessProgram remover = startRemover(pc);
  remover.send("<Enter><Enter>");
  if (!remover.nextKeyScreen() || !remover.nextKeyScreen() || !remover.nextKeyScreen())
    fail("the remover ended before its list");
  result.remover = secondsSince(remover.started);
  const std::string page = remover.screen;
  remover.closeKeys();
  double whole = 0;
  remover.finish(whole, result.peakKiB);
  if (page.find("F0000000.DLL") == std::string::npos) fail("the first page does not show the list:\n" + page);

  result.find = timeShell("find " + quoted(pc.watched()) + " -maxdepth 1 -type f -printf '%s %f\\n' > " +
                          quoted(pc.root / "find.txt"));
  return result;
}

struct MoveResult {
  double remover = 0;
  double terminal = 0;  ///< the same move with Ripulo18 in a terminal
  double copy = 0;
  long peakKiB = 0;
};

/// Reads what the terminal shows for about `milliseconds`, or until `done`
/// holds; false once the program has closed it.
template <typename Done>
bool drainTerminal(int master, int milliseconds, Done done) {
  char buffer[65536];
  Clock::time_point start = Clock::now();
  while (!done() && secondsSince(start) * 1000 < milliseconds) {
    pollfd watch{master, POLLIN, 0};
    if (poll(&watch, 1, 10) > 0 && read(master, buffer, sizeof buffer) <= 0) return false;
  }
  return true;
}

/// The move with Ripulo18 in a pseudo-terminal: from the key that starts it
/// until the source and the register (its only line gone) have left.
double terminalMove(const RemoverPc& pc, const fs::path& source) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) fail("forkpty");
  if (pid == 0) {
    if (chdir(pc.program().c_str()) != 0) _exit(127);
    setenv("WINEPREFIX", (pc.root / "prefix").c_str(), 1);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    execl((pc.program() / "Ripulo18").c_str(), "Ripulo18", static_cast<char*>(nullptr));
    _exit(127);
  }
  auto type = [master](const char* keys) {
    if (write(master, keys, std::strlen(keys)) < 0) fail("cannot type into the terminal");
  };
  auto never = [] { return false; };
  // Start, choose, the delete letter, yes at the question, each after the
  // screen before it.
  for (const char* key : {"\r", "\r", "Y", "Y"}) {
    drainTerminal(master, 500, never);
    type(key);
  }
  drainTerminal(master, 500, never);
  const fs::path registerFile = pc.drive() / "SAVE" / "NOMEINST.DAT";
  Clock::time_point start = Clock::now();
  type("\r");
  auto moved = [&] { return !fs::exists(source) && !fs::exists(registerFile); };
  drainTerminal(master, 600000, moved);
  double seconds = secondsSince(start);
  if (!moved()) fail("the move in the terminal did not finish");
  for (const char* key : {"Q", "\r"}) {
    drainTerminal(master, 300, never);
    type(key);
  }
  while (drainTerminal(master, 1000, never)) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      break;
    }
  }
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(master);
  return seconds;
}

void makeBigFile(const fs::path& path, long mib) {
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd < 0) fail("cannot create " + path.string());
  std::vector<char> block(1 << 20);
  for (long i = 0; i < mib; ++i) {
    std::fill(block.begin(), block.end(), static_cast<char>('a' + i % 26));
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) fail("write");
  }
  ::fsync(fd);
  ::close(fd);
}

/// Ripulo18 headless on the PC removing its installation: the seconds from
/// the key that starts the removal to the final prompt, that prompt's screen
/// and the process's peak memory.
double headlessRemoval(const RemoverPc& pc, std::string& prompt, long& peakKiB) {
  HeadlessProgram remover = startRemover(pc);
  // Start, choose, the delete letter, yes at the question; the key that goes
  // on starts the removal.
  remover.send("<Enter><Enter>YY");
  for (int i = 0; i < 5; ++i)
    if (!remover.nextKeyScreen()) fail("the remover ended before its removal");
  Clock::time_point start = Clock::now();
  remover.send("<Enter>");
  if (!remover.nextKeyScreen()) fail("the remover ended during its removal");
  const double seconds = secondsSince(start);
  prompt = remover.screen;
  remover.closeKeys();
  double whole = 0;
  remover.finish(whole, peakKiB);
  return seconds;
}

MoveResult moveOnce(const fs::path& installed, long mib) {
  RemoverPc pc(installed);
  const fs::path source = pc.watched() / "BIG.DAT";
  makeBigFile(source, mib);
  writeFile(pc.list(), "BIG.DAT\r\n");

  MoveResult result;
  std::string prompt;
  result.remover = headlessRemoval(pc, prompt, result.peakKiB);
  const fs::path moved = pc.diskette() / "BIG.DAT";
  if (fs::exists(source) || !fs::exists(moved) ||
      fs::file_size(moved) != static_cast<std::uintmax_t>(mib) << 20)
    fail("the file was not moved:\n" + prompt);

  // The same file back in place, on the disk again, for the terminal run and
  // for the peer.
  fs::rename(moved, source);
  writeFile(pc.drive() / "SAVE" / "NOMEINST.DAT", "1 bench\r\n");
  writeFile(pc.list(), "BIG.DAT\r\n");
  sync();
  result.terminal = terminalMove(pc, source);
  if (!fs::exists(moved)) fail("the terminal run did not move the file");
  fs::rename(moved, source);
  sync();
  result.copy = timeShell("cp " + quoted(source) + " " + quoted(moved) + " && sync " + quoted(moved) +
                          " && rm " + quoted(source));
  return result;
}

struct ManyResult {
  double remover = 0;
  double peer = 0;
  long peakKiB = 0;
};

/// The removal of `files` one-byte files of one watched folder, then the
/// peer on the same files put back in place.
ManyResult manyOnce(const fs::path& installed, int files) {
  RemoverPc pc(installed);
  std::string list;
  std::vector<std::string> names;
  char name[32];
  for (int i = 0; i < files; ++i) {
    std::snprintf(name, sizeof name, "F%07d.DLL", i);
    writeFile(pc.watched() / name, "x");
    names.emplace_back(name);
    list += name;
    list += "\r\n";
  }
  writeFile(pc.list(), list);
  sync();

  ManyResult result;
  std::string prompt;
  result.remover = headlessRemoval(pc, prompt, result.peakKiB);
  for (const std::string& moved : names)
    if (fs::exists(pc.watched() / moved) || !fs::exists(pc.diskette() / moved))
      fail("the files were not all moved:\n" + prompt);

  for (const std::string& moved : names) fs::rename(pc.diskette() / moved, pc.watched() / moved);
  sync();
  // The folder's contents by "." and find, not by "*": 100,000 names pass
  // the length of a command line.
  result.peer = timeShell("cd " + quoted(pc.watched()) + " && cp -r -- . " + quoted(pc.diskette()) +
                          " && sync && find . -mindepth 1 -delete");
  return result;
}

/// The removal of `files` one-byte files in folders of 20 of a watched tree,
/// all made by the installation, then the peer on the same files and
/// folders put back in place.
ManyResult treeOnce(const fs::path& installed, int files) {
  RemoverPc pc(installed, true);
  std::string list;
  std::vector<std::string> paths;
  char folder[32], name[32];
  for (int i = 0; i < files; ++i) {
    std::snprintf(folder, sizeof folder, "D%05d", i / 20);
    std::snprintf(name, sizeof name, "F%07d.DLL", i);
    if (i % 20 == 0) {
      fs::create_directories(pc.watched() / folder);
      list += std::string(folder) + "\\\r\n";
    }
    writeFile(pc.watched() / folder / name, "x");
    paths.push_back(std::string(folder) + "/" + name);
    list += std::string(folder) + "\\" + name + "\r\n";
  }
  writeFile(pc.list(), list);
  sync();

  ManyResult result;
  std::string prompt;
  result.remover = headlessRemoval(pc, prompt, result.peakKiB);
  for (const std::string& moved : paths)
    if (!fs::exists(pc.diskette() / moved)) fail("the files were not all moved:\n" + prompt);
  if (!fs::is_empty(pc.watched())) fail("the installation's folders were not all erased:\n" + prompt);

  fs::remove_all(pc.diskette());
  fs::create_directory(pc.diskette());
  for (int i = 0; i < files; i += 20) {
    std::snprintf(folder, sizeof folder, "D%05d", i / 20);
    fs::create_directories(pc.watched() / folder);
  }
  for (const std::string& moved : paths) writeFile(pc.watched() / moved, "x");
  sync();
  result.peer = timeShell("cd " + quoted(pc.watched()) + " && cp -r -- * " + quoted(pc.diskette()) +
                          " && sync && rm -r -- *");
  return result;
}

/// The best of `repeat` runs of a removal job: the shortest time of each
/// side, the largest peak.
template <typename Job>
ManyResult bestOf(int repeat, Job once) {
  ManyResult best;
  for (int k = 0; k < repeat; ++k) {
    const ManyResult run = once();
    if (k == 0 || run.remover < best.remover) best.remover = run.remover;
    if (k == 0 || run.peer < best.peer) best.peer = run.peer;
    best.peakKiB = std::max(best.peakKiB, run.peakKiB);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  long entries = 20000;
  long mib = 1024;
  long treeFiles = 0;
  const Options options = startBenchmark(
      "remover_list_and_move", "[--installed DIR] [--repeat R] [--entries N] [--mib S] [--tree T] [FILES...]", argc,
      argv, 1, {2000, 8000, 20000, 100000}, false, {{"--entries", &entries}, {"--mib", &mib}, {"--tree", &treeFiles}});
  const int repeat = options.repeat;

  // Every PC is filled from one whole copy of the suite, taken now: a test
  // run may be installing into the same folder meanwhile.
  const SuiteCopy suite(options.installed);
  const fs::path& installed = suite.folder;

  ListResult list;
  MoveResult move;
  for (int k = 0; k < repeat; ++k) {
    ListResult once = listOnce(installed, entries);
    if (k == 0 || once.remover < list.remover) list.remover = once.remover;
    if (k == 0 || once.find < list.find) list.find = once.find;
    list.peakKiB = std::max(list.peakKiB, once.peakKiB);
  }
  std::printf("list of %ld entries: remover %.3f s, find %.3f s, ratio %.2f, peak %.1f MiB\n", entries,
              list.remover, list.find, list.remover / list.find, list.peakKiB / 1024.0);
  std::fflush(stdout);
  for (int k = 0; k < repeat; ++k) {
    MoveResult once = moveOnce(installed, mib);
    if (k == 0 || once.remover < move.remover) move.remover = once.remover;
    if (k == 0 || once.terminal < move.terminal) move.terminal = once.terminal;
    if (k == 0 || once.copy < move.copy) move.copy = once.copy;
    move.peakKiB = std::max(move.peakKiB, once.peakKiB);
  }
  std::printf("move of %ld MiB to A:: remover %.3f s, cp + sync + rm %.3f s, ratio %.2f, peak %.1f MiB\n",
              mib, move.remover, move.copy, move.remover / move.copy, move.peakKiB / 1024.0);
  std::printf("the same move in a terminal: %.3f s, ratio %.2f\n", move.terminal, move.terminal / move.copy);
  std::fflush(stdout);
  double firstPlain = 0;
  for (int files : options.sizes) {
    const ManyResult many = bestOf(repeat, [&] { return manyOnce(installed, files); });
    std::printf("move of %d one-byte files to A:: remover %.3f s, cp + sync + rm %.3f s, ratio %.2f, peak %.1f MiB",
                files, many.remover, many.peer, many.remover / many.peer, many.peakKiB / 1024.0);
    if (firstPlain > 0) std::printf(", %.2f times the first size", many.remover / firstPlain);
    std::printf("\n");
    std::fflush(stdout);
    if (firstPlain == 0) firstPlain = many.remover;
  }
  // The tree at the same sizes, or at T alone when given.
  const std::vector<int> treeSizes = treeFiles > 0 ? std::vector<int>{static_cast<int>(treeFiles)} : options.sizes;
  double firstTree = 0;
  for (int files : treeSizes) {
    const ManyResult tree = bestOf(repeat, [&] { return treeOnce(installed, files); });
    std::printf("move of %d one-byte files in %d folders of a tree to A:: remover %.3f s, "
                "cp -r + sync + rm -r %.3f s, ratio %.2f, peak %.1f MiB",
                files, (files + 19) / 20, tree.remover, tree.peer, tree.remover / tree.peer, tree.peakKiB / 1024.0);
    if (firstTree > 0) std::printf(", %.2f times the first size", tree.remover / firstTree);
    std::printf("\n");
    std::fflush(stdout);
    if (firstTree == 0) firstTree = tree.remover;
  }
  return 0;
}
