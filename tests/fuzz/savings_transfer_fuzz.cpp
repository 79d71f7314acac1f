// The register as the consolidator reads it: every line of at most 1,024
// characters that starts with a number (0 to 997) and a blank is an
// installation, renumbered 1, 4, 7, ... in register order; every other line
// is skipped without using up a number. Read back, the destination register
// holds exactly those installations, each line's name as it was written,
// up to the 333 that the numbers allow.
//
// Input: the source register.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_copy.h"
#include "common/message_catalogue.h"
#include "common/savings_names.h"
#include "consolidator/savings_transfer.h"
#include "consolidator/state.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const destination = "C:\\BACKUP";

/// The destination register that the source register must give.
std::string expectedRegister(const std::string& source) {
  std::string lines;
  int next = 1;
  for (const std::string& line : fuzz::textLines(source, 1025)) {
    if (line.size() > 1024) continue;
    const std::size_t blank = line.find(' ');
    if (blank == 0 || blank == std::string::npos) continue;
    long number = 0;
    bool digits = true;
    for (std::size_t i = 0; i < blank && digits; ++i) {
      digits = line[i] >= '0' && line[i] <= '9';
      number = std::min(number * 10 + (line[i] - '0'), 100000L);
    }
    if (!digits || number > common::lastFirstNumber) continue;
    if (next > common::lastFirstNumber) break;
    lines += std::to_string(next) + " " + line.substr(blank + 1) + "\r\n";
    next += 3;
  }
  return lines;
}

}  // namespace

void fuzz::preparePc() {
  // A small store: the files of the installations numbered 1 and 4.
  for (const char* name : {"WIN.001", "WIN.003", "WINDIR.003", "SYSDIR.003", "WIN.004", "LIST.006"})
    fuzz::pc->write(std::string(fuzz::saveDir) + "\\" + name, std::string("saved ") + name + "\r\n");
  fuzz::pc->makeFolder(destination);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  const std::string destinationHost = fuzz::pc->hostPath(destination);
  for (const auto& entry : std::filesystem::directory_iterator(destinationHost)) std::filesystem::remove_all(entry);
  fuzz::pc->write(std::string(fuzz::saveDir) + "\\NOMEINST.DAT", source);

  consolidator::resetConsolidatorState();
  fuzz::startInput(common::Program::consolidator);
  common::copyStatus = 0;
  common::loadMessageCatalogue();
  consolidator::sourceDir = fuzz::saveDir;
  consolidator::destDir = destination;
  consolidator::transferSavings();

  const std::string expected = expectedRegister(source);
  const std::string registerFile = std::string(destination) + "\\NOMEINST.DAT";
  if (expected.empty())
    fuzz::expect(!fuzz::pc->exists(registerFile), "a transfer that copies nothing leaves no register");
  else
    fuzz::expect(fuzz::pc->read(registerFile) == expected,
                 "the destination register is " + fuzz::quoted(fuzz::pc->read(registerFile)) + ", not " +
                     fuzz::quoted(expected));
  return 0;
}
