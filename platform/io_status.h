// The stop-on-failure and quiet rules of file and console operations.
//
// Every file operation (text files, deleteFile, replaceFile, makeDirectory) and
// every console output leaves an I/O status. By default an operation stops the
// program when it fails or when a status is already pending: the program ends
// through the exit handler with that code and the place of the call. In a quiet
// stretch a failure only stays pending until ioStatus() takes it; while it is
// pending, reading and writing text do nothing (a read gives an empty line and
// counts as the end of the file), while opening, closing, deleting and replacing
// still run and replace the pending code when they fail.
#pragma once
#include <cstdint>
#include <source_location>

namespace platform {

/// Where a call stands in the program, as the exit report shows it
/// (segment:offset); 0000:0000 when the program stopped itself.
struct CodePlace {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

/// A stable code position for a call site: a 16-bit hash of its file name as
/// segment, its line as offset.
CodePlace placeOf(const std::source_location& where);

/// Turns the stop-on-failure rule on (the default) or off (quiet).
void setIoChecking(bool on);
bool ioChecking();

/// A scope whose file operations are quiet; the previous rule comes back at its end.
struct QuietIo {
  QuietIo();
  ~QuietIo();
  QuietIo(const QuietIo&) = delete;
  QuietIo& operator=(const QuietIo&) = delete;
  bool previous;
};

/// The pending I/O status (0 = success), cleared by the call.
uint16_t ioStatus();

// ---- For the platform's own operations ----

/// Called by an operation that failed with `code`: the status becomes pending,
/// and the program stops when checking is on.
void ioFailed(uint16_t code, const std::source_location& where);

/// Called at the start of a text read or write: true when a status is pending
/// (the operation then does nothing); stops the program first when checking is on.
bool ioBlocked(const std::source_location& where);

/// Called by console output: stops the program when a status is pending and
/// checking is on.
void ioCheckPending(const std::source_location& where);

/// Forgets any pending status and turns checking on (tests).
void resetIoStatus();

}  // namespace platform
