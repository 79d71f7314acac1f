// A program killed at each of its file steps in turn: its work is run once
// under strace to count the system calls it makes, then once for every one
// of those calls, killed with SIGKILL as it makes it, each time on a fresh
// PC, and what the kill left is handed to the test to judge.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {

/// A kind of file step: its name and the names the kernel has for it.
struct CallKind {
  const char* name;   ///< "rename"
  const char* calls;  ///< "rename,renameat,renameat2"
};
void PrintTo(const CallKind& kind, std::ostream* out);

/// The kinds a writing program is killed at: rename, unlink, write, openat,
/// fsync and close.
extern const std::vector<CallKind> fileStepKinds;

/// Those and link, for a program whose copies are written without a name
/// and get it by a link (the tracker's and TIDY!'s; the remover's moves
/// have scratch names).
extern const std::vector<CallKind> copyStepKinds;

/// True when strace is there and may trace (a container may refuse ptrace).
bool straceTraces();

/// The work: the state it starts from and the run that does it.
struct Work {
  /// A fresh PC in the state the work starts from.
  std::function<std::shared_ptr<Pc>()> makePc;
  std::string program;  ///< in C:\VELTRANE: "VELTRANE", "Ripulo18", "TIDY!"
  std::vector<std::string> arguments;
  std::string keys;  ///< the whole input
  /// True for the trace line of the first call that belongs to the work;
  /// the calls before it are not killed at. Unset: the run from its start.
  std::function<bool(const std::string& traceLine)> begins;
  /// True for the trace line after which the work's calls end. Unset: the
  /// run to its end.
  std::function<bool(const std::string& traceLine)> ends;
  /// Calls traced besides the kinds' so that `begins` and `ends` see them
  /// ("read": the key reads, `read(0, "Y", 1)`).
  std::string markerCalls;
};

/// For Work::begins, with markerCalls "newfstatat,openat": the program's own
/// file steps begin with its first call on a path of the PC, after those of
/// the dynamic loader and of a sanitizer's runtime, which are not its own.
bool callOnThePc(const std::string& traceLine);

/// Where the work's calls of one name lie among the run's: the numbers
/// (from 1, as strace's inject counts each name on its own) of its first and
/// last call. Empty when last < first.
struct CallRange {
  int first = 1;
  int last = 0;
};

/// The calls of each name of the kinds that the work makes, counted in one
/// run of it under strace (its own process only: a child it starts is
/// neither counted nor killed).
std::map<std::string, CallRange> countCalls(const Work& work, const std::vector<CallKind>& kinds);

/// Runs the work on the PC, killed with SIGKILL as it makes its n-th call of
/// the name ("renameat2"; the call is not made).
RunResult runKilledAt(const Pc& pc, const Work& work, const std::string& call, int n);

/// One kill: where, and what the killed run showed.
struct Kill {
  std::string call;
  int n = 0;
  RunResult run;
};

/// Kills the work at each of its calls of each kind in turn, on a fresh PC
/// each time, and calls `check` on the PC the kill left. Stops at the first
/// kill whose check fails (the rest would mostly repeat it). Returns the
/// number of kills (none for a kind of which the work makes no call).
int killAtEveryStep(const Work& work, const std::vector<CallKind>& kinds,
                    const std::function<void(Pc& pc, const Kill& kill)>& check);

/// As killAtEveryStep, for a test whose PC is of its own type, which keeps
/// what the test knows of the state before the work: each PC is a fresh
/// ThePc() (work.makePc is not used).
template <class ThePc>
int killAtEveryStep(Work work, const std::vector<CallKind>& kinds,
                    const std::function<void(ThePc& pc, const Kill& kill)>& check) {
  work.makePc = [] { return std::shared_ptr<Pc>(std::make_shared<ThePc>()); };
  return killAtEveryStep(work, kinds,
                         [&check](Pc& pc, const Kill& kill) { check(static_cast<ThePc&>(pc), kill); });
}

}  // namespace e2e
