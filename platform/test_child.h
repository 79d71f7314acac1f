// For tests of things that end the process or read standard input: runs a
// piece of code in a forked child whose standard input is a given text and
// whose standard output is collected.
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

}  // namespace platform
