// The register rewrite. The register has no index, only lines, so the rewrite
// copies the lines to keep into a scratch file and replaces the register with
// it. Its file operations are quiet: a failure stays pending and stops the
// program at its next output, with the error's report.
#include "remover/register_rewrite.h"

#include <cstdint>
#include <limits>
#include <source_location>
#include <string>
#include <vector>

#include "common/program_state.h"
#include "common/savings_names.h"
#include "platform/dos/dir_changes.h"
#include "platform/dos/file_handles.h"
#include "platform/dos/text_file.h"
#include "platform/io_status.h"
#include "remover/installation_choice.h"
#include "remover/state.h"

namespace remover {

namespace {

/// Register lines are copied whole, whatever their length.
constexpr std::size_t wholeLine = std::numeric_limits<std::size_t>::max();

/// Ends a text file for every reader of the platform.
constexpr char ctrlZ = 26;

/// Makes the failure pending again once the calls that had to run have run.
void keepPending(uint16_t failure) {
  if (failure != 0) platform::ioFailed(failure, std::source_location::current());
}

/// Leaves the old register as it is: the scratch file goes, and the failure
/// (if any) is pending again once the erase has run.
void abandonRewrite(const Text255& scratch, uint16_t failure) {
  platform::deleteFile(scratch);
  platform::ioStatus();
  keepPending(failure);
}

/// The register's bytes from its first Ctrl-Z on ("" without one). No reader
/// sees them, but they are the user's: a rewrite keeps them behind the lines,
/// as the tracker's append does. A failure stays pending.
std::string bytesFromCtrlZ(const Text255& registerFile) {
  uint16_t handle = 0;
  if (uint16_t code = platform::dosOpen(registerFile, platform::openForReading, handle)) {
    keepPending(code);
    return {};
  }
  std::string bytes;
  char block[4096];
  for (;;) {
    uint16_t got = 0;
    if (uint16_t code = platform::dosRead(handle, block, sizeof block, got)) {
      keepPending(code);
      break;
    }
    if (got == 0) break;
    bytes.append(block, got);
  }
  if (uint16_t code = platform::dosClose(handle)) keepPending(code);
  const std::size_t mark = bytes.find(ctrlZ);
  return mark == std::string::npos ? std::string() : bytes.substr(mark);
}

}  // namespace

void rewriteRegister() {
  if (chosenOccurrence == 0) return;
  const Text255 registerFile = registerPath();
  const Text255 scratch = common::storeFilePath(common::config.saveDir, scratchName);

  platform::QuietIo quiet;
  platform::TextFile in;
  platform::openTextRead(in, registerFile);
  std::vector<std::string> kept;
  bool recordsAny = false;  // a line that is not empty is kept
  bool dropped = false;
  int16_t seen = 0;
  while (!platform::atEnd(in)) {
    std::string line = platform::readLine(in, wholeLine);
    if (!dropped && Text255(line) == chosenLine && ++seen == chosenOccurrence) {
      dropped = true;
      continue;
    }
    if (!line.empty()) recordsAny = true;
    kept.push_back(std::move(line));
  }
  // A file that did not open is not closed: its failure is the one to report.
  if (in.fd >= 0) platform::closeText(in);
  const std::string tail = bytesFromCtrlZ(registerFile);

  // A register read only in part must not be rewritten: it stays, the error waits.
  uint16_t failure = platform::ioStatus();
  if (failure != 0 || !dropped) return keepPending(failure);

  // A register without a line that records anything (no line at all, empty
  // lines, or only what follows a Ctrl-Z) is what every program reads as no
  // installation recorded, while the tracker stops on it: it is erased in one
  // step, never first replaced by a file that a kill could leave behind.
  if (!recordsAny) {
    platform::deleteFile(registerFile);
    failure = platform::ioStatus();
    if (failure != 0) return keepPending(failure);
    chosenOccurrence = 0;
    registerChanged = true;
    return;
  }

  // A register written only in part must not take the old one's place: the
  // scratch file goes, the old register stays, the error waits.
  platform::TextFile out;
  platform::createText(out, scratch);
  for (const std::string& line : kept) platform::writeFileLine(out, line);
  platform::writeFileText(out, tail);
  if (out.fd >= 0) platform::closeText(out);
  failure = platform::ioStatus();
  if (failure != 0) return abandonRewrite(scratch, failure);
  platform::replaceFile(scratch, registerFile);
  failure = platform::ioStatus();
  if (failure != 0) return abandonRewrite(scratch, failure);
  chosenOccurrence = 0;
  registerChanged = true;
}

}  // namespace remover
