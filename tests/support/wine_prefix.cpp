// Host commands, the host's Wine and NSIS, and the real Wine prefix of the
// end-to-end tests.
#include "tests/support/wine_prefix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/contract_support.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

/// A command that outlasts this is killed: making a prefix takes some 12 s,
/// an installer a few, and a loaded machine several times that.
constexpr int commandLimitMs = 600000;

/// A program's path: as given when it holds a "/", else found on PATH; ""
/// when it is not there.
std::string executableNamed(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = getenv("PATH");
  std::string folders = path ? path : "";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t stop = folders.find(':', start);
    if (stop == std::string::npos) stop = folders.size();
    std::string candidate = folders.substr(start, stop - start) + "/" + name;
    if (stop > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = stop + 1;
  }
  return "";
}

std::string temporaryFolder(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) ? pattern : "";
}

WineTools findWineTools() {
  WineTools tools;
  // Debian and Ubuntu keep wine64 out of PATH.
  tools.wine64 = executableNamed("/usr/lib/wine/wine64");
  if (tools.wine64.empty()) tools.wine64 = executableNamed("wine64");
  if (!tools.wine64.empty()) {
    tools.wineserver = executableNamed(fs::path(tools.wine64).parent_path() / "wineserver");
    if (tools.wineserver.empty()) tools.wineserver = executableNamed("wineserver");
  }
  tools.makensis = executableNamed("makensis");
  tools.wixl = executableNamed("wixl");
  if (tools.wine64.empty()) {
    tools.missing = "wine64 is not installed (neither /usr/lib/wine/wine64 nor wine64 on PATH; apt-get install wine64)";
  } else if (tools.wineserver.empty()) {
    tools.missing = "wine64 is there (" + tools.wine64 + ") but no wineserver beside it or on PATH";
  } else if (tools.makensis.empty()) {
    tools.missing = "makensis is not installed (apt-get install nsis)";
  } else {
    // The installers are 64-bit, so that wine64 runs them: the stubs for that
    // come in a package of their own on some systems.
    const std::string folder = temporaryFolder("veltrane-nsis-probe");
    std::ofstream(folder + "/probe.nsi") << "Unicode true\nTarget amd64-unicode\nOutFile probe.exe\n"
                                            "Section\nSectionEnd\n";
    Command probe;
    probe.argv = {tools.makensis, "-V1", "probe.nsi"};
    probe.workingDir = folder;
    const CommandResult built = runCommand(probe);
    if (built.status != 0 || !fs::exists(folder + "/probe.exe"))
      tools.missing = "makensis cannot build amd64-unicode installers here:\n" + built.output;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  return tools;
}

}  // namespace

CommandResult runCommand(const Command& command) {
  signal(SIGPIPE, SIG_IGN);
  CommandResult result;
  int toChild[2];
  int fromChild[2];
  if (command.argv.empty() || pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot start a command: " << std::strerror(errno);
    return result;
  }
  std::vector<std::string> words = command.argv;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // A group of its own, so that a hang is ended with everything it started.
    setpgid(0, 0);
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    dup2(fromChild[1], 2);
    if (!command.workingDir.empty() && chdir(command.workingDir.c_str()) != 0) _exit(126);
    for (const std::string& name : command.unset) unsetenv(name.c_str());
    for (const auto& [name, value] : command.environment) setenv(name.c_str(), value.c_str(), 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(toChild[1]);
    close(fromChild[0]);
    return result;
  }
  // The inputs are a few keys: they fit in the pipe before anything is read.
  std::string_view input = command.input;
  while (!input.empty()) {
    const ssize_t written = write(toChild[1], input.data(), input.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    input.remove_prefix(static_cast<std::size_t>(written));
  }
  close(toChild[1]);
  bool hung = false;
  for (;;) {
    pollfd entry{fromChild[0], POLLIN, 0};
    const int ready = poll(&entry, 1, commandLimitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      hung = true;
      break;
    }
    char buffer[65536];
    const ssize_t got = read(fromChild[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(fromChild[0]);
  if (hung) kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (hung) ADD_FAILURE() << "the command " << command.argv[0] << " did not end; its output:\n" << result.output;
  return result;
}

std::string installScript() {
  const char* source = getenv("VELTRANE_SOURCE_DIR");
  const fs::path root = source ? fs::path(source) : fs::path(__FILE__).parent_path().parent_path().parent_path();
  return (root / "tools/install_wine.sh").string();
}

const WineTools& wineTools() {
  static const WineTools tools = findWineTools();
  return tools;
}

// ---- The prefix ----

WinePc::WinePc() {
  if (!wineTools().missing.empty()) {
    failure = wineTools().missing;
    return;
  }
  if (pc.root.empty()) {
    failure = "no temporary folder";
    return;
  }
  prefix = pc.root + "/prefix";
  binDir = pc.root + "/bin";
  // The PC's own prefix and drives give way to the real prefix's.
  std::error_code ignored;
  for (const char* made : {"/prefix", "/drive_c", "/drive_a"}) fs::remove_all(pc.root + made, ignored);
  fs::create_directories(pc.root + "/home");
  prefixes.push_back(prefix);

  const CommandResult booted = wine({"wineboot", "-i"});
  if (booted.status != 0 || !fs::is_directory(prefix + "/drive_c")) {
    failure = "wineboot -i did not make the prefix:\n" + booted.output;
    return;
  }
  fs::create_directory_symlink(prefix + "/drive_c", pc.root + "/drive_c");

  Command install;
  install.argv = {"bash", installScript(), buildDir()};
  // The home of Wine's runs, whose desktop and menu folders the install watches.
  install.environment = {{"WINEPREFIX", prefix}, {"BINDIR", binDir}, {"LANG", "C.UTF-8"}, {"HOME", pc.root + "/home"}};
  install.unset = {"LC_ALL", "LC_MESSAGES", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "WINESERVER"};
  const CommandResult installed = runCommand(install);
  installOutput = installed.output;
  if (installed.status != 0 || !fs::is_directory(prefix + "/drive_a")) {
    failure = "tools/install_wine.sh did not install the suite:\n" + installed.output;
    return;
  }
  fs::create_directory_symlink(prefix + "/drive_a", pc.root + "/drive_a");
}

WinePc::~WinePc() {
  // Before the PC goes: its clean-up would follow the prefix's links out of
  // it (dosdevices/z: is the host's root).
  std::error_code ignored;
  for (const std::string& made : prefixes) {
    if (!wineTools().wineserver.empty()) {
      Command stop;
      stop.argv = {wineTools().wineserver, "-k"};
      stop.environment = wineEnvironment(made);
      runCommand(stop);
    }
    fs::remove_all(made, ignored);
  }
}

std::vector<std::pair<std::string, std::string>> WinePc::wineEnvironment(const std::string& inPrefix) const {
  // No Mono or Gecko to ask for, no messages of Wine's own, and a home of the
  // test's, where Wine links the user folders of the prefix.
  return {{"WINEPREFIX", inPrefix.empty() ? prefix : inPrefix},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "mscoree,mshtml="},
          {"HOME", pc.root + "/home"}};
}

CommandResult WinePc::wine(const std::vector<std::string>& arguments, const std::string& inPrefix) const {
  Command run;
  run.argv = {wineTools().wine64};
  run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
  run.environment = wineEnvironment(inPrefix);
  run.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
  CommandResult result = runCommand(run);
  Command wait;
  wait.argv = {wineTools().wineserver, "-w"};
  wait.environment = run.environment;
  runCommand(wait);
  return result;
}

std::string WinePc::copyPrefix(const std::string& name, char letter) {
  const std::string copy = pc.root + "/" + name;
  Command cp;
  cp.argv = {"cp", "-a", prefix, copy};
  const CommandResult copied = runCommand(cp);
  prefixes.push_back(copy);
  if (copied.status != 0) {
    ADD_FAILURE() << "cp -a of the prefix failed:\n" << copied.output;
    return "";
  }
  fs::create_directory_symlink(copy + "/drive_c",
                               pc.root + "/drive_" + static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
  return copy;
}

Session WinePc::startLauncher(const std::string& launcher, const std::vector<std::string>& arguments) const {
  Launch launch;
  launch.executable = binDir + "/" + launcher;
  launch.workingDir = pc.root;
  launch.arguments = arguments;
  launch.withoutPrefix = true;
  return startLaunch(pc, launch);
}

}  // namespace e2e
