// The entries the added-files lists leave out, and their report.
#include "tracker/change_collection_left_out.h"

#include <string_view>
#include <unordered_map>

#include "common/colours.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/console/console.h"
#include "platform/cp437.h"

namespace tracker {

namespace {

using common::config;

/// The reason a line cannot stand for its entry on its own, before any other
/// line is looked at; false when it can.
bool leftOutAlone(const Text255& directory, std::string_view line, LeftOutReason& reason) {
  // The remover joins the directory as configured, a backslash and the line.
  if (directory.length() + 1 + line.size() > Text255::capacity) {
    reason = LeftOutReason::pathTooLong;
    return true;
  }
  if (line.find_first_of("?*:") != std::string_view::npos) {
    reason = LeftOutReason::notDosCharacter;
    return true;
  }
  return false;
}

Text255 reasonText(LeftOutReason reason) {
  const bool italian = common::isItalian(config.language);
  switch (reason) {
    case LeftOutReason::noDosName:
      return italian ? "nome senza forma DOS" : "name with no DOS form";
    case LeftOutReason::notDosCharacter:
      return italian ? "\"?\", \"*\" o \":\" nel nome" : "\"?\", \"*\" or \":\" in the name";
    case LeftOutReason::sharedDosName:
      return italian ? "stesso nome DOS di un'altra voce" : "same DOS name as another entry";
    case LeftOutReason::pathTooLong:
      return italian ? "percorso oltre 255 caratteri" : "path longer than 255 characters";
  }
  return {};
}

}  // namespace

std::vector<std::string> linesTheRemoverTakes(const Text255& directory, const std::vector<std::string>& added,
                                              std::vector<LeftOutEntry>& leftOut) {
  // Only the added lines are looked at: a folder of a million names with a
  // few added costs a few lookups here.
  std::unordered_map<std::string, int> sameName;
  for (const std::string& line : added) ++sameName[platform::upperAsciiText(line)];
  std::vector<std::string> kept;
  for (const std::string& line : added) {
    LeftOutReason reason = LeftOutReason::sharedDosName;
    if (leftOutAlone(directory, line, reason) || sameName[platform::upperAsciiText(line)] > 1)
      leftOut.push_back({line, reason});
    else
      kept.push_back(line);
  }
  return kept;
}

void reportLeftOutEntries(const Text255& directory, const std::vector<LeftOutEntry>& entries) {
  if (entries.empty()) return;
  const bool italian = common::isItalian(config.language);
  platform::setForeground(common::colourYellow);
  platform::writeNumber(static_cast<long long>(entries.size()));
  platform::writeLine(italian ? " voci non elencate, lasciate dove sono:" : " entries not listed, left where they are:");
  for (const LeftOutEntry& entry : entries)
    // The reason first: a long path is cut at the end of the line.
    platform::writeLine(reasonText(entry.reason) + ": " + directory + "\\" + Text255(entry.shown));
  platform::setForeground(common::colourWhite);
}

}  // namespace tracker
