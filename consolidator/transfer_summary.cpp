// The summary that ends a transfer. A transfer writes some fifteen lines an
// installation, so a failure met early has long scrolled away at the end: the
// summary names again everything that was not copied.
#include "consolidator/transfer_summary.h"

#include "common/colours.h"
#include "common/message_catalogue.h"
#include "common/program_state.h"
#include "consolidator/state.h"
#include "platform/console/console.h"

namespace consolidator {

namespace {

// Leaves the last column of an 80-column row free: a character there would move the cursor on at
// once, and ending the line would then leave an empty row.
constexpr std::size_t rowWidth = 79;

bool italian() { return common::isItalian(common::config.language); }

/// One row, cut so that it never wraps.
void writeRow(const std::string& text) {
  // A text of 79 characters stays whole; one of 80 keeps its first 76 and gets the three dots.
  platform::writeLine(text.size() > rowWidth ? text.substr(0, rowWidth - 3) + "..." : text);
}

}  // namespace

std::string reasonFullDestination(const std::string& file) {
  return italian() ? "destinazione piena (" + file + ")" : "the destination is full (" + file + ")";
}

std::string reasonOtherContent(const std::string& destinationPath) {
  // The accented letters are code page 437 bytes. The blank after each ends its hex escape; a hex
  // digit there would be read as part of it.
  return italian() ? destinationPath + " c'\x8a gi\x85 con un altro contenuto"  // c'è già
                   : destinationPath + " is there with other content";
}

std::string reasonCopyError(unsigned status, const std::string& file) {
  return (italian() ? "errore n. " : "error n. ") + std::to_string(status) + (italian() ? " copiando " : " copying ") +
         file;
}

std::string reasonNoNumber() {
  return italian() ? "non inizia con un numero (0-997) e uno spazio" : "no number (0-997) and blank at its start";
}

std::string reasonLineTooLong() {
  return italian() ? "riga troppo lunga (oltre 1024 caratteri)" : "line too long (over 1024 characters)";
}

void writeTransferSummary() {
  const bool it = italian();
  platform::setForeground(common::colourWhite);
  platform::writeText(it ? "Installazioni copiate: " : "Installations copied: ");
  platform::writeNumber(installationsCopied);
  // The count row is still open here: a full stop ends it when nothing failed, otherwise the
  // second count continues it. This early return has to set light grey itself.
  if (notCopied.empty()) {
    platform::writeLine(".");
    platform::setForeground(common::colourLightGrey);
    return;
  }
  platform::writeText(it ? "; non copiate per intero: " : "; not wholly copied: ");
  platform::writeNumber(static_cast<long long>(notCopied.size()));
  platform::writeLine(it ? " (fuori dal nuovo registro):" : " (left out of the new register):");
  platform::setForeground(common::colourYellow);
  const std::size_t room = summaryRows - 1;
  // The count line leaves 15 rows. With 15 entries all are shown; with 16 only 14 are, and the
  // last row reports 2 more, so the total stays at 16.
  const std::size_t shown = notCopied.size() <= room ? notCopied.size() : room - 1;
  // The row count holds only because writeRow keeps each entry from wrapping.
  for (std::size_t i = 0; i < shown; ++i) writeRow(notCopied[i].what + ": " + notCopied[i].reason);
  if (shown < notCopied.size()) {
    platform::writeText(it ? "... e altre " : "... and ");
    platform::writeNumber(static_cast<long long>(notCopied.size() - shown));
    platform::writeLine(it ? "." : " more.");
  }
  platform::setForeground(common::colourLightGrey);
}

}  // namespace consolidator
