// The message catalogue: programDir\<language>.MES, whose line N has the same
// role in every program. Each program keeps the lines it uses (the remover cut
// to 80 characters); lines 8, 11, 37 and 44 hold answer letters.
#pragma once
#include "conkit/text255.h"

namespace common {

using conkit::Text255;

constexpr int catalogueLines = 89;

/// Reads [Lingua] and loads the program's lines; a catalogue that cannot be
/// opened is a fatal I/O error. A letter line the program keeps that lacks its
/// letters (too short, or in the tracker a lower-case letter, which no key
/// could answer) is reported naming the file and the line, and sets
/// stopRequested.
void loadMessageCatalogue();

/// The stored text of catalogue line N (empty when the file is shorter or the
/// program does not keep that line).
const Text255& catalogueText(int line);

/// Letter k (1-based) of a letter line that the program keeps: k up to 3 for
/// lines 8 and 44, up to 2 for lines 11 and 37; '\0' for any other line or k,
/// and beyond the end of the line.
char answerLetter(int line, int k);

/// programDir\<language><extension>: the catalogue (".MES"), the help file
/// (".hel") and the error-text file (".err") are named after the language.
Text255 languageFilePath(const char* extension);

/// True when the language name is "italian": the remover ignores a-z case, the
/// tracker and the consolidator compare exactly.
bool isItalian(const Text255& language);

/// Forgets every line (tests).
void clearCatalogue();

}  // namespace common
