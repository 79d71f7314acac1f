// UNINSTAL.INI, the one configuration file of the suite, in the program
// directory: its section reader (each program knows its own sections and its
// own header matching rule), the remover's check of the savings directory and
// the tracker's section writer.
#pragma once
#include <string_view>

#include "conkit/text255.h"

namespace common {

using conkit::Text255;

inline constexpr const char* sectionSaveDir = "[SaveDir]";
inline constexpr const char* sectionLanguage = "[Lingua]";
inline constexpr const char* sectionWinDir = "[WinDir]";
inline constexpr const char* sectionNameAsked = "[RichiestaNome]";
inline constexpr const char* sectionFileNames = "[NomiFile]";
/// The remover's put-back of configuration files: on when its value line is
/// "si"; a file without the section keeps the copies-only removal.
inline constexpr const char* sectionPutBack = "[Ripristina]";
inline constexpr std::string_view putBackValue = "si";

/// programDir + "\UNINSTAL.INI".
Text255 configFilePath();

/// Sets programDir and programFileName from the program's own path.
void findProgramDir();

/// True when a line is the header by the running program's rule: the tracker
/// and the remover ignore a-z case, the consolidator compares exactly.
bool headerMatches(const Text255& line, const Text255& header);

/// Reads one section into `config`. Clears stopRequested first; a missing
/// section (or one this program does not know) writes the report in red and sets
/// stopRequested, leaving the field as it was. A [NomiFile] count that is not a
/// number or exceeds maxConfigEntries is reported the same way, naming the section, and the
/// lists stay as they were. [Ripristina] (remover) is never missing: without it
/// config.putBack is false. A watched directory whose line ends in " /S" (or
/// " /s") is a tree, the directory being the text before the blanks that
/// precede the switch; such a line with nothing before it is reported too. The first occurrence of a header counts; a header
/// on the file's last line gives an empty value. In the remover, reading
/// [SaveDir] runs confirmSaveDir before the file is closed. A file that cannot
/// be opened is a fatal I/O error.
void readSection(const Text255& header);

/// The configuration-file report, in Italian whatever the language and left
/// in red: "Errore nel file UNINSTAL.INI:", then "Sezione " + header + " " +
/// fault. Sets stopRequested.
void reportSection(const Text255& header, std::string_view fault);

/// Remover: asks until `config.saveDir` names an existing directory (for this
/// run only; the file is not changed). Returns at once when it does. Esc
/// while one is typed gives up: stopByUser, and saveDir as it was.
void confirmSaveDir();

/// Tracker: replaces the value line after the header (its first occurrence,
/// matched as the reader matches it) and rewrites the file, every other line
/// kept as it was, whatever its length. The new content is written beside the
/// file (UNINSTAL.$$$) and put in its place in one step when complete, so that
/// the file is never missing or cut; a file that is a symbolic link stays one.
/// A failure is a fatal I/O error that leaves the old file. A header on the file's last line
/// gets its value line added; a header the file lacks is added at its end with
/// the value.
void writeSectionValue(const Text255& header, const Text255& value);

}  // namespace common
