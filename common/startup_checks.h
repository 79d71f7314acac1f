// The checks every program makes before it touches its data, and the command
// lines of the tracker and the remover.
#pragma once
#include <string_view>

namespace common {

/// The suite's version, as the programs' banners show it.
inline constexpr const char* suiteVersion = "1.8";

/// "/?", "/h", "/H", and the Linux forms "--help" and "-h": the programs'
/// help options.
bool isHelpOption(std::string_view argument);

/// "--version" alone on the command line: writes "<name> 1.8" and a line end
/// to standard output and ends the process with 0, before the program shows
/// anything else; returns otherwise.
void answerVersionRequest(int argc, char** argv, std::string_view name);

/// Remover: the command line named the savings directory.
extern bool saveDirGiven;

/// Tracker and remover: true when the program file still has the length it was
/// built with; otherwise warns of a possible virus infection and sets stopRequested.
bool checkOwnFile();

/// True when UNINSTAL.INI exists in programDir; otherwise the two-language
/// report in red and stopRequested.
bool checkConfigPresent();

/// The tracker's or the remover's command line. The tracker shows help for
/// "/?", "/h", "/H" or the error lines for anything else (the caller ends the
/// run when any argument was given); the remover shows help and goes on, takes
/// a directory as saveDir, or reports a bad command line with stopRequested.
/// The tracker's form never sets stopRequested. In the consolidator it does
/// nothing: its driver reads its own command line.
void checkCommandLine();

}  // namespace common
