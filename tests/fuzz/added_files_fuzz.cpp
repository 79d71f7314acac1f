// An added-files list as the remover reads it, of a plain watched directory
// and of a watched tree alike: every line of the list file is one entry line
// of the list (an empty file gives one), no more and no fewer; and each entry
// is found or missed, with its size, as a directory search for its path finds
// its name, so that the total is the sum of what those searches find (a
// tree's folder line, "SUB\", counts nothing, and so does a name that its
// folder holds in more than one letter case, which stays where it is).
// Entries that would leave their directory (a drive, a leading backslash, a
// ".." component, a wildcard) and lines that hold a NUL byte, which no name
// holds, are never moved.
//
// Input: the list file, read as a plain directory's list and as a tree's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "conkit/line_list.h"
#include "conkit/text_format.h"
#include "platform/console/console.h"
#include "platform/dos/dir_search.h"
#include "remover/added_files.h"
#include "remover/state.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const watched = "C:\\WATCH";

bool leavesItsDirectory(std::string_view entry) {
  if (entry.find_first_of(":*?") != std::string_view::npos) return true;
  if (!entry.empty() && (entry[0] == '\\' || entry[0] == '/')) return true;
  std::string_view rest = entry;
  for (;;) {
    const std::size_t cut = rest.find_first_of("\\/");
    if (rest.substr(0, cut) == "..") return true;
    if (cut == std::string_view::npos) return false;
    rest.remove_prefix(cut + 1);
  }
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = conkit::upperAscii(c);
  return upper;
}

std::string_view lastComponent(std::string_view entry) {
  const std::size_t cut = entry.find_last_of("\\/");
  return cut == std::string_view::npos ? entry : entry.substr(cut + 1);
}

}  // namespace

void fuzz::preparePc() {
  // Sizes of their own, powers of two, so that a total tells which were found.
  const char* const files[] = {"FILE1", "file2.txt", "Mixed.Case", "UNI\xc3\xa9", "A B", "twin", "TWIN",
                               "SUB\\INNER.DLL", "dot.", ".hidden"};
  std::size_t size = 1;
  for (const char* name : files) {
    fuzz::pc->write(std::string(watched) + "\\" + name, std::string(size, 'x'));
    size *= 2;
  }
  fuzz::pc->makeFolder(std::string(watched) + "\\EMPTY");
}

namespace {

void readAs(const std::string& list, bool tree) {
  remover::resetRemoverState();
  fuzz::startInput(common::Program::remover);
  common::loadMessageCatalogue();
  remover::loadAnswerLetters();
  common::config.saveDir = fuzz::saveDir;
  common::config.iniCount = 0;
  common::config.dirCount = 1;
  common::config.dirLists[0] = {watched, "WATCH", tree};
  remover::bannerRows = 5;
  remover::listRows = static_cast<int16_t>(platform::screenRows() - remover::bannerRows - 1);
  remover::chosenName = "fuzzed";
  remover::installNumber = 1;
  fuzz::pc->write(std::string(fuzz::saveDir) + "\\WATCH.003", list);

  remover::scanInstallation();

  const std::string kind = tree ? "a tree's list: " : "a plain list: ";
  std::vector<std::string> entries = fuzz::textLines(list, 255);
  if (entries.empty()) entries.emplace_back();
  // The title lines, the entries, the total with its blank lines and the
  // copies' heading, the closing rule.
  fuzz::expect(conkit::lineCount == 11 + entries.size(), kind + std::to_string(entries.size()) + " entries gave " +
                                                             std::to_string(conkit::lineCount) + " lines");
  uint64_t total = 0;
  std::string searches;  // what each search found, for the report
  for (const std::string& entry : entries) {
    if (leavesItsDirectory(entry) || entry.find('\0') != std::string::npos) continue;
    // The entry's own name counts; not another name that the search's rule
    // lets it match ("dot" finds "dot.", "file1." finds "FILE1"), since the
    // move opens the path as it is named.
    platform::SearchRecord record;
    const bool found =
        platform::findFirstFile(std::string(watched) + "\\" + entry, platform::attrAnyEntry, record) == 0;
    const std::string named = upperCase(lastComponent(entry));
    searches += "\n  " + fuzz::quoted(entry) + ": " +
                (found ? fuzz::quoted(record.name) + ", " + std::to_string(record.size) + " bytes" : "not found");
    int spellings = 0;
    uint32_t size = 0;
    if (found) {
      do {
        if (upperCase(record.name) != named) continue;
        ++spellings;
        size = record.size;
      } while (platform::findNextFile(record) == 0);
    }
    if (spellings == 1) total += size;
  }
  fuzz::expect(remover::totalBytes == total, kind + "the entries add up to " + std::to_string(remover::totalBytes) +
                                                 " bytes, their searches to " + std::to_string(total) + ":" +
                                                 searches);
  conkit::freeLines();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string list(reinterpret_cast<const char*>(data), size);
  readAs(list, false);
  readAs(list, true);
  return 0;
}
