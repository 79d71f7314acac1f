// The lines a copy writes (copy_reports.h).
#include "common/copy_reports.h"

#include "platform/console/console.h"

namespace common {

// Puts report lines on the console piece by piece, texts and numbers in the order they are to be
// read, with a final writeLine that ends the line. Nothing is kept between calls: the reports take
// the language as a flag, and the text colour is whatever the console has at the time.
void writeStatusLine(std::string_view before, uint16_t n, std::string_view after) {
  platform::writeText(before);
  platform::writeNumber(n);
  platform::writeLine(after);
}

void writeSlotLine(std::string_view before, uint16_t n, std::string_view middle, int slot,
                   std::string_view after) {
  platform::writeText(before);
  platform::writeNumber(n);
  platform::writeText(middle);
  platform::writeNumber(slot);
  platform::writeLine(after);
}

void reportNotFound(const Text255& path, bool italian) {
  platform::writeText("File ");
  platform::writeText(path);
  platform::writeLine(italian ? " non trovato." : " not found.");
}

void reportDestinationExists(const Text255& path, bool italian) {
  platform::writeText(italian ? "File di destinazione (\"" : "Destination file (\"");
  platform::writeText(path);
  // \x85 is the accented a in the console's code page. The blank after it ends the escape; a
  // letter from a to f there would be read as one more hex digit.
  platform::writeLine(italian ? "\") gi\x85 esistente."  // già
                              : "\") already exists.");
}

void reportAlreadyThere(const Text255& path, bool italian) {
  platform::writeText(italian ? "File di destinazione (\"" : "Destination file (\"");
  platform::writeText(path);
  platform::writeLine(italian ? "\") gi\x85 presente, uguale all'origine."  // già
                              : "\") already there, the same as the source.");
}

void reportOpenFailure(const Text255& path, uint16_t status, bool italian) {
  // Status 5 gives "errore n. 5 durante l'apertura del file " and the path.
  if (italian)
    writeStatusLine("errore n. ", status, " durante l'apertura del file " + path);
  else
    writeStatusLine("Error n. ", status, " opening file " + path);
}

void writeHeader(const Text255& source, bool move, bool italian) {
  platform::writeText(italian ? (move ? "Spostamento file " : "Copiatura file ")
                              : (move ? "Moving file " : "Copying file "));
  platform::writeText(source);
  platform::writeLine(":");
}

}  // namespace common
