// What the contract tests of the installed suite need besides the PC: the
// no-register dialogue's answers, a start of any executable path from any
// working folder, a strict reading of the headless output and the counting of
// its screens, and the extended attributes that hold DOS attributes.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {

/// The first letter of the no-register dialogue: a new register, go on.
std::string accept();
/// Its third letter: stop at once.
std::string stop();

/// Runs the launch with the keys as its whole input.
RunResult runLaunch(const Pc& pc, const Launch& launch, std::string_view keys);

/// Runs C:\\VELTRANE\\VELTRANE with one of standard input and standard output
/// a terminal (a pseudo-terminal in raw mode) and the other a pipe; the keys
/// go in whole, the output is everything the program wrote, and the errors
/// what it wrote to standard error. A run that hangs is killed and fails the
/// test.
RunResult runHalfTerminal(const Pc& pc, bool inputIsTerminal, std::string_view keys);

/// The build the installed suite came from.
std::string buildDir();

/// A headless output read strictly: every line belongs to a screen, each a
/// header line and exactly `rows` row lines. `fault` names the first line that
/// breaks the form (empty when there is none).
struct StrictOutput {
  std::vector<Screen> screens;
  std::string fault;
};
StrictOutput readStrictly(std::string_view output, std::size_t rows);

/// The number of screens of the program with the event ("key" or "exit").
int countScreens(const RunResult& result, const std::string& program, const std::string& event);

/// The row index of the first row holding the text, or -1.
int rowShowing(const Screen& screen, const std::string& text);

/// The number of characters of a UTF-8 text; -1 when it is not valid UTF-8.
long utf8Length(std::string_view text);

/// An extended attribute of a host file; nothing when it has none.
std::optional<std::string> extendedAttribute(const std::string& path, const std::string& name);
bool setExtendedAttribute(const std::string& path, const std::string& name, std::string_view value);
bool removeExtendedAttribute(const std::string& path, const std::string& name);
/// True when the folder's file system keeps user extended attributes.
bool keepsExtendedAttributes(const std::string& folder);

/// The attribute byte of a "0x.." text as Wine and Samba write it; -1 when the
/// text is not of that form.
int dosAttributeByte(const std::string& text);

}  // namespace e2e
