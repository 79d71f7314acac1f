// Text files with DOS line ends, under the I/O status rules.
//
// Lines end at CR LF, a lone CR or a lone LF; Ctrl-Z ends the file; every line
// written ends with CR LF. A line longer than its buffer is cut and its rest
// skipped; reading at the end gives an empty line.
#pragma once
#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace platform {

struct TextFile {
  int fd = -1;
  bool writing = false;
  std::string buffer;     ///< read-ahead or pending output bytes
  std::size_t position = 0;
  bool hostEnd = false;   ///< the host file has no more bytes
  bool ctrlZ = false;     ///< a Ctrl-Z was met
  bool written = false;   ///< the file was changed: it gets the archive bit at closing
  std::string host;       ///< the host file, for its archive bit at closing
};

/// Opens an existing file for reading; a file still open in `file` is closed
/// first, quietly.
void openTextRead(TextFile& file, std::string_view path,
                  std::source_location where = std::source_location::current());
/// Creates a file for writing, or empties an existing one.
void createText(TextFile& file, std::string_view path,
                std::source_location where = std::source_location::current());
/// Opens an existing file for writing after its last line (a Ctrl-Z that
/// ends its text is written over).
void appendText(TextFile& file, std::string_view path,
                std::source_location where = std::source_location::current());

/// Reads one line of at most maxLength characters.
std::string readLine(TextFile& file, std::size_t maxLength = 255,
                     std::source_location where = std::source_location::current());

/// Reads one line as readLine does into `line`, which it replaces, keeping
/// the storage `line` already has: a reader that gives the same string to
/// every read allocates only for a line longer than all before it. `line`
/// is empty where readLine would give an empty line.
void readLineInto(TextFile& file, std::string& line, std::size_t maxLength = 255,
                  std::source_location where = std::source_location::current());

/// Reads one character (CR and LF included); 26 (Ctrl-Z) at the end.
char readChar(TextFile& file,
              std::source_location where = std::source_location::current());

/// True at the end of the file (or a Ctrl-Z, or while a status is pending).
bool atEnd(TextFile& file,
           std::source_location where = std::source_location::current());

/// Writes the text as it is, without a line end.
void writeFileText(TextFile& file, std::string_view text,
                   std::source_location where = std::source_location::current());
/// Writes the text and CR LF.
void writeFileLine(TextFile& file, std::string_view text,
                   std::source_location where = std::source_location::current());

/// Closes the file; a written one gets its archive bit, and with the verify
/// flag on is flushed to its disk first (101 when that fails).
void closeText(TextFile& file,
               std::source_location where = std::source_location::current());

}  // namespace platform
