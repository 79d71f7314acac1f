// The reasons for which a removal leaves an entry in place, and the lookup
// of an entry whose line a DOS path cannot carry as it is.
#include "remover/kept_entries.h"

#include <string>
#include <string_view>

#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "platform/cp437.h"
#include "platform/dos/dir_search.h"

namespace remover {

namespace {

/// The texts of a reason, English first, then Italian.
struct ReasonTexts {
  const char* field[2];  ///< as short as the other fields of the list
  const char* words[2];  ///< short, so that the reason and a path of a few folders fit on one line
};

/// By KeptReason.
constexpr ReasonTexts reasonTexts[] = {
    {{" (not movable)", " (non spostabile)"}, {"not a plain file", "non \x8a un file"}},  // è
    {{" (?*: name, kept)", " (?*: nel nome)"}, {"wildcard or colon in name", "jolly o due punti nel nome"}},
    {{" (same DOS name)", " (stesso nome DOS)"}, {"same DOS name as another", "nome DOS di un'altra voce"}},
    {{" (too long, kept)", " (troppo lungo)"}, {"path over 255 characters", "percorso oltre 255 caratteri"}},
};

const ReasonTexts& textsOf(KeptReason reason) { return reasonTexts[static_cast<int>(reason)]; }

int languageIndex() { return common::isItalian(common::config.language) ? 1 : 0; }

}  // namespace

Text255 keptField(KeptReason reason) { return textsOf(reason).field[languageIndex()]; }

Text255 keptReasonText(KeptReason reason) { return textsOf(reason).words[languageIndex()]; }

bool namesAnEntry(const Text255& directory, const Text255& entry) {
  std::string path = std::string(directory.view()) + "\\" + std::string(entry.view());
  while (path.ends_with('\\') || path.ends_with('/')) path.pop_back();
  const std::string name = platform::upperAsciiText(std::string_view(path).substr(path.find_last_of("\\/") + 1));
  // The search reads the last part as a pattern: of what it finds, only the
  // entry of that very name counts.
  platform::SearchRecord record;
  if (platform::findFirstFile(path, platform::attrAnyEntry, record) != 0) return false;
  do {
    if (platform::upperAsciiText(record.name) == name) return true;
  } while (platform::findNextFile(record) == 0);
  return false;
}

}  // namespace remover
