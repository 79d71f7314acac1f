// UNINSTAL.INI as each program reads it, and as the tracker writes a value
// back. Each program finds the first header by its own rule (the tracker and
// the remover ignore a-z case, the consolidator does not) among the sections
// it knows, and takes the line after it; a section it does not find is
// reported and leaves its field alone, except the remover's [Ripristina],
// which is never missing: the put-back is on exactly when "si" follows its
// header. A value the tracker writes is read back
// as written, and every other line of the file stays as it was.
//
// Input: a byte choosing the section the tracker writes, a byte giving the
// value's length, the value, then the file.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_file.h"
#include "common/program_state.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using common::Program;
using common::config;
using conkit::Text255;

const std::string iniPath = std::string(fuzz::programDir) + "\\UNINSTAL.INI";

bool headerMatches(Program program, std::string_view line, std::string_view header) {
  if (program == Program::consolidator) return line == header;
  if (line.size() != header.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (conkit::upperAscii(line[i]) != conkit::upperAscii(header[i])) return false;
  return true;
}

bool knows(Program program, std::string_view header) {
  if (header == common::sectionSaveDir || header == common::sectionLanguage) return true;
  if (header == common::sectionFileNames || header == common::sectionWinDir) return program != Program::consolidator;
  if (header == common::sectionPutBack) return program == Program::remover;
  return program == Program::tracker;
}

/// The index of the first line that is the header by the program's rule.
std::size_t headerLine(Program program, const std::vector<std::string>& lines, std::string_view header) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (headerMatches(program, lines[i], header)) return i;
  return lines.size();
}

void checkReading(Program program, const std::string& file) {
  const std::vector<std::string> lines = fuzz::textLines(file, Text255::capacity);
  for (const char* header : {common::sectionSaveDir, common::sectionLanguage, common::sectionWinDir,
                             common::sectionNameAsked, common::sectionFileNames, common::sectionPutBack}) {
    const std::string what = std::string("program ") + std::to_string(static_cast<int>(program)) +
                             ", section " + header + ": ";
    config = {};
    config.saveDir = config.language = config.winDir = "untouched";
    config.nameAsked = true;
    // The remover asks for another savings directory when the value names none.
    if (program == Program::remover) platform::feedKeysForTests("C:\\SAVE<Enter>");
    common::readSection(header);
    platform::resetConsoleForTests();

    const std::size_t at = headerLine(program, lines, header);
    if (knows(program, header) && std::string_view(header) == common::sectionPutBack) {
      // Never missing: without the section (or "si" after it) the put-back is off.
      const bool on = at != lines.size() && fuzz::lineOf(lines, at + 2) == common::putBackValue;
      fuzz::expect(!common::stopRequested && config.putBack == on, what + "on exactly for si after the header");
      continue;
    }
    if (!knows(program, header) || at == lines.size()) {
      fuzz::expect(common::stopRequested, what + "a missing section is reported");
      fuzz::expect(config.saveDir == "untouched" && config.language == "untouched" &&
                       config.winDir == "untouched" && config.nameAsked && config.iniCount == 0 &&
                       config.dirCount == 0,
                   what + "a missing section leaves every field as it was");
      continue;
    }
    // A header on the last line gives an empty value.
    const std::string value = fuzz::lineOf(lines, at + 2);
    const std::string_view name = header;
    if (name == common::sectionSaveDir) {
      fuzz::expect(config.saveDir == value || (program == Program::remover && config.saveDir == "C:\\SAVE"),
                   what + "read " + fuzz::quoted(config.saveDir.view()) + " for " + fuzz::quoted(value));
    } else if (name == common::sectionLanguage) {
      fuzz::expect(config.language == value, what + "read " + fuzz::quoted(config.language.view()));
    } else if (name == common::sectionWinDir) {
      fuzz::expect(config.winDir == value, what + "read " + fuzz::quoted(config.winDir.view()));
    } else if (name == common::sectionNameAsked) {
      fuzz::expect(config.nameAsked == (value == "chiesto"), what + "chiesto, exactly");
    } else if (!common::stopRequested) {
      // [NomiFile] taken: its entries are the lines after the two counts.
      fuzz::expect(config.iniCount >= 0 && config.iniCount <= common::maxConfigEntries &&
                       config.dirCount >= 0 && config.dirCount <= common::maxConfigEntries,
                   what + "counts beyond the limit");
      std::size_t next = at + 4;
      for (int i = 0; i < config.iniCount; ++i)
        fuzz::expect(config.iniNames[i] == fuzz::lineOf(lines, next++), what + "an .ini name");
      for (int i = 0; i < config.dirCount; ++i) {
        fuzz::expect(config.dirLists[i].directory == fuzz::lineOf(lines, next++), what + "a directory");
        fuzz::expect(config.dirLists[i].listName == fuzz::lineOf(lines, next++), what + "a list name");
      }
    } else {
      fuzz::expect(config.iniCount == 0 && config.dirCount == 0, what + "a bad section leaves the lists");
    }
  }
}

/// The tracker writes `value` into the section; the file must hold exactly
/// the lines it held with that one replaced (or added), and the section read
/// back gives the value.
void checkWriting(const std::string& file, const char* header, const Text255& value) {
  const std::vector<std::string> before = fuzz::textLines(file, std::numeric_limits<std::size_t>::max());
  std::vector<std::string> expected = before;
  std::size_t at = headerLine(Program::tracker, fuzz::textLines(file, Text255::capacity), header);
  if (at == expected.size()) expected.emplace_back(header);
  if (at + 1 < expected.size())
    expected[at + 1] = value.str();
  else
    expected.push_back(value.str());
  std::string bytes;
  for (const std::string& line : expected) bytes += line + "\r\n";

  common::writeSectionValue(header, value);
  fuzz::expect(fuzz::pc->read(iniPath) == bytes,
               std::string("writing ") + header + " " + fuzz::quoted(value.view()) + " gave " +
                   fuzz::quoted(fuzz::pc->read(iniPath)) + " instead of " + fuzz::quoted(bytes));
  config = {};
  common::readSection(header);
  const std::string_view name = header;
  const bool readBack = name == common::sectionSaveDir   ? config.saveDir == value
                        : name == common::sectionLanguage ? config.language == value
                        : name == common::sectionWinDir   ? config.winDir == value
                                                          : config.nameAsked == (value == "chiesto");
  fuzz::expect(!common::stopRequested && readBack,
               std::string("the value written into ") + header + " is not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const char* written[] = {common::sectionSaveDir, common::sectionLanguage, common::sectionWinDir,
                           common::sectionNameAsked};
  const char* header = written[data[0] % 4];
  const std::size_t valueLength = std::min<std::size_t>(data[1], size - 2);
  const std::string valueText = fuzz::oneLine({reinterpret_cast<const char*>(data) + 2, valueLength});
  const std::string file(reinterpret_cast<const char*>(data) + 2 + valueLength, size - 2 - valueLength);

  for (Program program : {Program::tracker, Program::remover, Program::consolidator}) {
    common::resetProgramState(program);
    fuzz::startInput(program);
    fuzz::pc->write(iniPath, file);
    checkReading(program, file);
  }
  common::resetProgramState(Program::tracker);
  fuzz::startInput(Program::tracker);
  fuzz::pc->write(iniPath, file);
  checkWriting(file, header, Text255(valueText));
  return 0;
}
