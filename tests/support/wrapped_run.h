// Running an installed program under a host tool that sets its limits or
// watches its system calls (prlimit, strace): the tool is started with its own
// arguments and the program's host path, and execs the program, which then
// runs on the PC as it always does.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {

/// Starts `wrapper` (the tool's host path and its arguments) with the host
/// path of C:\VELTRANE\<program> as its last argument.
Session startUnder(const Pc& pc, const std::vector<std::string>& wrapper, std::string_view program);

/// As Pc::run, under the wrapper.
RunResult runUnder(const Pc& pc, const std::vector<std::string>& wrapper, std::string_view program,
                   std::string_view keys);

}  // namespace e2e
