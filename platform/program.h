// Program start and end: the program's own path and arguments, the
// environment, the built-in command interpreter, the exit handler, Ctrl-Break
// and the interrupt vectors the program takes over.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io_status.h"

// Built with AddressSanitizer (clang tells through __has_feature, g++
// through __SANITIZE_ADDRESS__).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRANE_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VELTRANE_ADDRESS_SANITIZER)
#define VELTRANE_ADDRESS_SANITIZER 1
#endif

namespace platform {

/// True in a build with AddressSanitizer: its allocator ends the process on
/// an allocation it cannot serve, instead of calling the new-handler, and the
/// leak check runs as the process ends.
#ifdef VELTRANE_ADDRESS_SANITIZER
inline constexpr bool addressSanitizerBuild = true;
#else
inline constexpr bool addressSanitizerBuild = false;
#endif

/// First call of every program: reads the drive map, chooses the console
/// (terminal when standard input and output are both terminals, else
/// headless), sets up the screen and BIOS data, Ctrl-Break (SIGINT only sets
/// a flag), division by zero (SIGFPE: run-time error 200), running out of
/// memory (run-time error 203, with memory kept back for the exit handler's
/// report) and the arguments.
/// A program's main ends with haltProgram(0); a main that returns is ended
/// the same way. Not for unit tests that go on running.
void startProgram(int argc, char** argv);

/// The program's own path: the real path of the executable through the
/// reverse drive map ("C:\VELTRANE\VELTRANE").
std::string programPath();

/// Number of words of the command tail (the host arguments joined by blanks).
int argumentCount();

/// The n-th word of the command tail (1-based); 0 gives programPath(); empty
/// beyond the last.
std::string commandArgument(int n);

/// The host environment; COMSPEC reads C:\COMMAND.COM when the host has none.
std::string envValue(std::string_view name);

/// Runs a child program and waits for it, sharing the console. The built-in
/// command interpreter (any program named COMMAND.COM) takes "/C program
/// arguments"; since a drive's folders may have blanks in their names, the
/// program path there may be quoted ("/C \"C:\My Tools\X\" a"), and unquoted
/// it is the shortest run of words that names an existing file. Returns 0, or
/// the DOS error (2 when the program is not found).
uint16_t runProgram(std::string_view program, std::string_view commandTail);

/// The length-stamp check of the program's own file: true when the trailer
/// that the build appended matches the file's length now.
bool ownFileIntact();

/// Exchanges the program's interrupt handlers with the system's: while the
/// system's are in force, critical errors are put to the user.
void swapInterruptVectors();
bool systemHandlersInForce();

// ---- Ending ----

using ExitHandler = void (*)();

/// Installs the handler that runs exactly once when the program ends. While it
/// runs, Ctrl-Break is ignored and the end of headless input reads as Enter.
void installExitHandler(ExitHandler handler);
/// Unhooks it (the handler's own first step, so that its end does not run it
/// again). From then on the program counts as ending: inExitHandler is true.
void unhookExitHandler();
/// True while the exit handler runs (from its unhooking on).
bool inExitHandler();

/// The exit code the handler sees: 0 normal end, 255 Ctrl-Break or a stop by
/// the program, otherwise the run-time error number; it may change it.
uint16_t exitCode();
void setExitCode(uint16_t code);
/// The error location (0000:0000 when the program stopped itself).
CodePlace errorPlace();

/// Ends the program with the code (error place 0000:0000): runs the exit
/// handler if one is hooked, then ends the process with the exit code the
/// handler leaves. Called while the handler runs, it ends the process at once.
[[noreturn]] void haltProgram(uint16_t code);

/// Ctrl-Break's end of the program: haltProgram(255), the handler seeing
/// endedByBreak.
[[noreturn]] void haltOnBreak();
/// True once Ctrl-Break (or headless input that ran out) has ended the
/// program, for its exit handler: a 255 of its own is no break.
bool endedByBreak();

/// Ends the program with a run-time error at a place.
[[noreturn]] void runError(uint16_t code, CodePlace place);

/// True when Ctrl-Break was pressed and not yet acted on.
bool breakPending();

/// The question DOS asks about a critical error while the system's handlers
/// are in force: writes the message ("Not ready reading drive A") and
/// "Abort, Retry, Fail?", reads keys until A, R or F (either case) and returns
/// that letter in upper case.
char askCriticalError(std::string_view message);

/// Ends the process at once with the code, without the exit handler: the last
/// screen is shown (headless: the exit screen) and the terminal restored.
[[noreturn]] void endProcess(uint16_t code);

}  // namespace platform
