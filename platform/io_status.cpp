// The pending I/O status and the rule that stops the program on a failure.
#include "platform/io_status.h"

#include <string_view>

#include "platform/program.h"

namespace platform {

namespace {

uint16_t pendingStatus = 0;
bool checking = true;

[[noreturn]] void stopWith(uint16_t code, const std::source_location& where) {
  pendingStatus = 0;
  runError(code, placeOf(where));
}

}  // namespace

CodePlace placeOf(const std::source_location& where) {
  // The file's own name, not the folder it was built in, so that a place is
  // the same on every machine.
  std::string_view file = where.file_name();
  std::size_t slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (unsigned char c : file) hash = (hash ^ c) * 16777619u;
  CodePlace place;
  place.segment = static_cast<uint16_t>(hash ^ (hash >> 16));
  place.offset = static_cast<uint16_t>(where.line());
  return place;
}

void setIoChecking(bool on) { checking = on; }
bool ioChecking() { return checking; }

QuietIo::QuietIo() : previous(checking) { checking = false; }
QuietIo::~QuietIo() { checking = previous; }

uint16_t ioStatus() {
  uint16_t status = pendingStatus;
  pendingStatus = 0;
  return status;
}

void ioFailed(uint16_t code, const std::source_location& where) {
  pendingStatus = code;
  if (checking) stopWith(code, where);
}

bool ioBlocked(const std::source_location& where) {
  if (pendingStatus == 0) return false;
  if (checking) stopWith(pendingStatus, where);
  return true;
}

void ioCheckPending(const std::source_location& where) {
  if (pendingStatus != 0 && checking) stopWith(pendingStatus, where);
}

void resetIoStatus() {
  pendingStatus = 0;
  checking = true;
}

}  // namespace platform
