// The register rewrite. The register has no index, only lines, so the rewrite
// copies the lines to keep into a scratch file and replaces the register with
// it. Its file operations are quiet: a failure stays pending and stops the
// program at its next output, with the error's report.
#include "remover/register_rewrite.h"

#include <cstdint>
#include <limits>
#include <source_location>
#include <string>

#include "common/program_state.h"
#include "platform/dos/files.h"
#include "platform/io_status.h"
#include "remover/installation_choice.h"
#include "remover/state.h"

namespace remover {

namespace {

/// Register lines are copied whole, whatever their length.
constexpr std::size_t wholeLine = std::numeric_limits<std::size_t>::max();

/// Leaves the old register as it is: the scratch file goes, and the failure
/// (if any) is pending again once the erase has run.
void abandonRewrite(const Text255& scratch, uint16_t failure) {
  platform::deleteFile(scratch);
  platform::ioStatus();
  if (failure != 0) platform::ioFailed(failure, std::source_location::current());
}

}  // namespace

void rewriteRegister() {
  if (chosenOccurrence == 0) return;
  const Text255 registerFile = registerPath();
  const Text255 scratch = common::config.saveDir + "\\" + scratchName;

  platform::QuietIo quiet;
  platform::TextFile in, out;
  platform::openTextRead(in, registerFile);
  platform::createText(out, scratch);
  bool kept = false;
  bool dropped = false;
  int16_t seen = 0;
  while (!platform::atEnd(in)) {
    const std::string line = platform::readLine(in, wholeLine);
    if (!dropped && sameText(Text255(line), chosenLine, true) && ++seen == chosenOccurrence) {
      dropped = true;
      continue;
    }
    platform::writeFileLine(out, line);
    kept = true;
  }
  // A file that did not open is not closed: its failure is the one to report.
  if (in.fd >= 0) platform::closeText(in);
  if (out.fd >= 0) platform::closeText(out);

  // A register read or written only in part must not take the old one's
  // place: the scratch file goes, the old register stays, the error waits.
  uint16_t failure = platform::ioStatus();
  if (failure != 0 || !dropped) return abandonRewrite(scratch, failure);
  platform::replaceFile(scratch, registerFile);
  failure = platform::ioStatus();
  if (failure != 0) return abandonRewrite(scratch, failure);
  // An erase that fails stays pending.
  if (!kept) platform::deleteFile(registerFile);
  chosenOccurrence = 0;
}

}  // namespace remover
