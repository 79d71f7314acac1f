// UNINSTAL.INI: finding the program directory, reading one section with the
// running program's rules, the remover's savings-directory check and the
// tracker's section writer.
#include "common/config_file.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/colours.h"
#include "common/common_messages.h"
#include "common/entry_exists.h"
#include "common/file_replace.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "common/savings_names.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/text_file.h"
#include "platform/program.h"

namespace common {

namespace {

// The body of [NomiFile] starts with two counts, each after a label of fixed width.
constexpr std::size_t iniCountLabel = 11;
constexpr std::size_t dirCountLabel = 16;

// What ends the line of a watched directory that is a tree.
constexpr std::string_view treeSwitch = " /S";

// The writer keeps every line whole, whatever its length.
constexpr std::size_t wholeLine = std::numeric_limits<std::size_t>::max();

enum class Section { unknown, fileNames, saveDir, nameAsked, language, winDir, putBack };

struct KnownSection {
  const char* header;
  Section section;
};

constexpr KnownSection trackerSections[] = {
    {sectionFileNames, Section::fileNames}, {sectionSaveDir, Section::saveDir},
    {sectionNameAsked, Section::nameAsked}, {sectionLanguage, Section::language},
    {sectionWinDir, Section::winDir}};
constexpr KnownSection removerSections[] = {{sectionFileNames, Section::fileNames},
                                            {sectionSaveDir, Section::saveDir},
                                            {sectionLanguage, Section::language},
                                            {sectionWinDir, Section::winDir},
                                            {sectionPutBack, Section::putBack}};
constexpr KnownSection consolidatorSections[] = {{sectionSaveDir, Section::saveDir},
                                                 {sectionLanguage, Section::language}};

template <std::size_t N>
Section findKnown(const KnownSection (&known)[N], const Text255& header) {
  for (const KnownSection& entry : known)
    if (headerMatches(header, Text255(entry.header))) return entry.section;
  return Section::unknown;
}

/// The section a header names among those the running program reads.
Section sectionOf(const Text255& header) {
  switch (thisProgram) {
    case Program::tracker: return findKnown(trackerSections, header);
    case Program::remover: return findKnown(removerSections, header);
    case Program::consolidator: return findKnown(consolidatorSections, header);
  }
  return Section::unknown;
}

}  // namespace

void reportSection(const Text255& header, std::string_view fault) {
  platform::setForeground(colourRed);
  platform::writeLine("Errore nel file UNINSTAL.INI:");
  Text255 line = "Sezione " + header;
  line += " ";
  line += fault;
  platform::writeLine(line);
  stopRequested = true;
}

namespace {

/// Reads lines until one is the header; false when the file ends first.
bool findHeader(platform::TextFile& file, const Text255& header) {
  Text255 line = platform::readLine(file);
  while (!headerMatches(line, header)) {
    if (platform::atEnd(file)) return false;
    line = platform::readLine(file);
  }
  return true;
}

/// The count after a label of `skip` characters: decimal digits, blanks around
/// them allowed, at most maxConfigEntries. False for anything else.
bool readCount(const Text255& line, std::size_t skip, int& count) {
  std::string_view rest = line.view();
  rest.remove_prefix(std::min(skip, rest.size()));
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (rest.empty()) return false;
  int value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > maxConfigEntries) return false;
  }
  count = value;
  return true;
}

/// A watched directory's line: the directory, and " /S" after it (or " /s",
/// DOS's own switch for "with subdirectories") for a tree. No earlier line
/// means a tree: "/" is no character of a DOS name, and a component cannot
/// end in a blank. The blanks before the switch are no part of the
/// directory. False for a tree line without a directory.
bool readWatchedDirectory(const Text255& line, DirList& watched) {
  std::string_view directory = line.view();
  watched.tree = directory.size() >= treeSwitch.size() &&
                 conkit::sameTextNoCase(Text255(directory.substr(directory.size() - treeSwitch.size())),
                                        Text255(treeSwitch));
  if (watched.tree) {
    directory.remove_suffix(treeSwitch.size());
    while (!directory.empty() && directory.back() == ' ') directory.remove_suffix(1);
    if (directory.empty()) return false;
  }
  watched.directory = directory;
  return true;
}

/// The body of [NomiFile]. Both counts and every entry are checked before any
/// entry is taken, so a bad section leaves the lists as they were.
bool readFileNames(platform::TextFile& file) {
  Text255 iniLine = platform::readLine(file);
  Text255 dirLine = platform::readLine(file);
  int iniCount = 0;
  int dirCount = 0;
  if (!readCount(iniLine, iniCountLabel, iniCount) ||
      !readCount(dirLine, dirCountLabel, dirCount))
    return false;
  // A count larger than the lines that follow would read past the section:
  // the end of the file, another section's header, a comment or an empty line
  // taken as a name. No DOS name or path begins with ";" or "[", nor is one
  // empty. The entries are read aside, so that such a section leaves the lists
  // as they were.
  Text255 entries[maxConfigEntries * 3];
  const int entryCount = iniCount + 2 * dirCount;
  for (int i = 0; i < entryCount; ++i) {
    if (platform::atEnd(file)) return false;
    entries[i] = platform::readLine(file);
    if (entries[i].empty() || entries[i].atPosition(1) == ';' || entries[i].atPosition(1) == '[') return false;
  }
  DirList dirLists[maxConfigEntries];
  for (int i = 0; i < dirCount; ++i) {
    if (!readWatchedDirectory(entries[iniCount + 2 * i], dirLists[i])) return false;
    dirLists[i].listName = entries[iniCount + 2 * i + 1];
  }
  config.iniCount = iniCount;
  for (int i = 0; i < iniCount; ++i) config.iniNames[i] = entries[i];
  config.dirCount = dirCount;
  for (int i = 0; i < dirCount; ++i) config.dirLists[i] = dirLists[i];
  return true;
}

/// Puts the lines in place of UNINSTAL.INI in one step: they are written to a
/// file beside it, which replaces it only when complete, so that a failed
/// write or a kill at any moment leaves the old file or the whole new one. A
/// failure is a fatal I/O error.
void replaceConfigFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  replaceFileWith(configFilePath(), programDir + "\\UNINSTAL.$$$", bytes);
}

}  // namespace

Text255 configFilePath() { return programDir + "\\UNINSTAL.INI"; }

void findProgramDir() {
  const std::string path = platform::programPath();
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos) {
    programDir = "";
    programFileName = path;
    return;
  }
  programDir = std::string_view(path).substr(0, slash);
  programFileName = std::string_view(path).substr(slash + 1);
}

bool headerMatches(const Text255& line, const Text255& header) {
  if (thisProgram == Program::consolidator) return line == header;
  return conkit::sameTextNoCase(line, header);
}

void readSection(const Text255& header) {
  stopRequested = false;
  platform::TextFile file;
  platform::openTextRead(file, configFilePath());
  const Section section = sectionOf(header);
  // A section this program does not read is missing for it, even when the file has it.
  const bool found = section != Section::unknown && findHeader(file, header);
  // A file written before the put-back existed has no [Ripristina]: the
  // removal it knew.
  if (section == Section::putBack) config.putBack = false;
  if (!found && section != Section::putBack) {
    reportSection(header, "non presente.");
  } else if (found) {
    switch (section) {
      case Section::fileNames:
        if (!readFileNames(file)) reportSection(header, "non valida.");
        break;
      case Section::saveDir:
        config.saveDir = platform::readLine(file);
        if (thisProgram == Program::remover) confirmSaveDir();
        break;
      case Section::nameAsked:
        config.nameAsked = platform::readLine(file) == nameAskedValue;
        break;
      case Section::language:
        config.language = platform::readLine(file);
        break;
      case Section::winDir:
        config.winDir = platform::readLine(file);
        break;
      case Section::putBack:
        config.putBack = platform::readLine(file) == putBackValue;
        break;
      case Section::unknown:
        break;
    }
  }
  platform::closeText(file);
}

void confirmSaveDir() {
  while (!entryExists(config.saveDir, platform::attrDirectory)) {
    platform::setForeground(colourRed);
    platform::writeText(config.saveDir);
    platform::writeText(":  ");
    platform::writeLine(catalogueText(msgSaveDirMissing));
    platform::setForeground(colourLightGrey);
    platform::writeLine(catalogueText(msgAskSaveDir));
    const std::optional<std::string> typed = platform::readTypedLineUnlessEsc(Text255::capacity);
    if (!typed) {
      stopByUser();
      return;
    }
    config.saveDir = *typed;
  }
}

void writeSectionValue(const Text255& header, const Text255& value) {
  std::vector<std::string> lines;
  platform::TextFile file;
  platform::openTextRead(file, configFilePath());
  while (!platform::atEnd(file)) lines.push_back(platform::readLine(file, wholeLine));
  platform::closeText(file);

  // The first header that the reader would match, so that the writer changes
  // the very section the reader reads. A section the file lacks is added at its end.
  std::size_t valueLine = lines.size();
  bool found = false;
  for (std::size_t i = 0; i < lines.size() && !found; ++i) {
    if (headerMatches(Text255(lines[i]), header)) {
      valueLine = i + 1;
      found = true;
    }
  }
  if (!found) {
    lines.push_back(header.str());
    valueLine = lines.size();
  }
  if (valueLine < lines.size())
    lines[valueLine] = value.str();
  else
    lines.push_back(value.str());
  replaceConfigFile(lines);
}

}  // namespace common
