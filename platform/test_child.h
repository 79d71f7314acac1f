// For tests of things that end the process or read standard input: runs a
// piece of code in a forked child whose standard input is a given text and
// whose standard output is collected; and lets the test program itself be
// started as a child program that plays a role instead of running its tests.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/program.h"

namespace platform {

struct ChildOutcome {
  int exitStatus = -1;  ///< the child's exit code, -1 when it did not exit normally
  std::string output;   ///< what it wrote to standard output
  std::string errors;   ///< what it wrote to standard error
};

inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Runs body in a child with `input` as standard input; a body that returns
/// ends the child with 0.
inline ChildOutcome runInChild(const std::string& input, const std::function<void()>& body) {
  std::string folder = (std::filesystem::temp_directory_path() / "childXXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return {};
  std::string inPath = folder + "/in", outPath = folder + "/out", errPath = folder + "/err";
  std::ofstream(inPath, std::ios::binary) << input;
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    dup2(open(inPath.c_str(), O_RDONLY), 0);
    dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    body();
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ChildOutcome outcome;
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.output = readWholeFile(outPath);
  outcome.errors = readWholeFile(errPath);
  std::filesystem::remove_all(folder);
  return outcome;
}

/// Makes this test program play `role` instead of running its tests when it is
/// started with VELTRANE_TEST_CHILD=name in its environment (a test starts it
/// so, through the command interpreter or in a terminal). Call it from a
/// namespace-scope initializer: `const bool keysRole = addChildRole("keys", f);`.
/// The role runs once Google Test has started, before any test (so the program
/// must be started without a filter that leaves no test), with Google Test's
/// result printer silenced; it ends the process (haltProgram). Returns true when
/// this process plays the role.
inline bool addChildRole(const char* name, void (*role)()) {
  const char* wanted = std::getenv("VELTRANE_TEST_CHILD");
  if (wanted == nullptr || std::string(wanted) != name) return false;
  class RoleEnvironment final : public ::testing::Environment {
   public:
    explicit RoleEnvironment(void (*role)()) : role(role) {}
    void SetUp() override {
      role();
      haltProgram(0);
    }

   private:
    void (*role)();
  };
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  ::testing::AddGlobalTestEnvironment(new RoleEnvironment(role));
  return true;
}

/// startProgram with this process's real command line (Google Test has taken
/// its own flags out of main's argv by the time a role runs).
inline void startAsChildProgram() {
  static std::string cmdline = readWholeFile("/proc/self/cmdline");
  static std::vector<char*> argv;
  for (std::size_t at = 0; at < cmdline.size(); at = cmdline.find('\0', at) + 1)
    argv.push_back(cmdline.data() + at);
  startProgram(static_cast<int>(argv.size()), argv.data());
}

}  // namespace platform
