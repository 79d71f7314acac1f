// Text files with DOS line ends, buffered in blocks, under the I/O status rules.
#include "platform/dos/text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/dos/attributes.h"
#include "platform/dos/disk_flush.h"
#include "platform/dos/file_handles.h"
#include "platform/dos_errors.h"
#include "platform/dos/file_open.h"
#include "platform/io_status.h"

namespace platform {

namespace {

constexpr std::size_t blockSize = 64 * 1024;
constexpr char ctrlZ = 26;

// Reads the next block when the buffer is used up; false at the end or on a
// read failure (then `failure` holds the DOS code).
bool fill(TextFile& file, uint16_t& failure) {
  if (file.position < file.buffer.size()) return true;
  file.buffer.clear();
  file.position = 0;
  if (file.hostEnd) return false;
  file.buffer.resize(blockSize);
  ssize_t got;
  do got = read(file.fd, file.buffer.data(), blockSize);
  while (got < 0 && errno == EINTR);
  if (got <= 0) {
    file.buffer.clear();
    file.hostEnd = true;
    if (got < 0) failure = errDiskRead;
    return false;
  }
  file.buffer.resize(static_cast<std::size_t>(got));
  return true;
}

// The next byte without taking it; false at the end of the file or a Ctrl-Z.
bool peek(TextFile& file, char& c, uint16_t& failure) {
  if (file.ctrlZ || !fill(file, failure)) return false;
  c = file.buffer[file.position];
  if (c == ctrlZ) {
    file.ctrlZ = true;
    return false;
  }
  return true;
}

// Where the bytes from `begin` first hold a CR, an LF or a Ctrl-Z, or `end`.
// Eight bytes are tried at once: a byte equal to one of the three gives a
// zero byte in the word xored with it, which the borrow of a subtraction shows.
const char* plainRunEnd(const char* begin, const char* end) {
  constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  auto anyZeroByte = [&](uint64_t word) { return (word - ones) & ~word & highs; };
  const char* at = begin;
  for (uint64_t word; end - at >= 8; at += 8) {
    std::memcpy(&word, at, 8);
    if (anyZeroByte(word ^ (ones * '\r')) | anyZeroByte(word ^ (ones * '\n')) | anyZeroByte(word ^ (ones * ctrlZ)))
      break;
  }
  while (at < end && *at != '\r' && *at != '\n' && *at != ctrlZ) ++at;
  return at;
}

// Writes out the pending output; 0 or 101 when not all of it was written.
uint16_t flush(TextFile& file) {
  ignoreFileSizeSignal();
  std::size_t done = 0;
  while (done < file.buffer.size()) {
    ssize_t put = write(file.fd, file.buffer.data() + done, file.buffer.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  bool complete = done == file.buffer.size();
  file.buffer.clear();
  return complete ? 0 : errDiskWrite;
}

// Whether a text operation may go on: not blocked by a pending status, and
// the file open in the right direction (else the failure is reported).
bool ready(TextFile& file, bool forWriting, const std::source_location& where) {
  if (ioBlocked(where)) return false;
  if (file.fd < 0) {
    ioFailed(errFileNotOpen, where);
    return false;
  }
  if (file.writing != forWriting) {
    ioFailed(forWriting ? errNotOpenForOutput : errNotOpenForInput, where);
    return false;
  }
  return true;
}

void start(TextFile& file, const OpenedFile& opened, bool writing) {
  file.fd = opened.fd;
  file.host = opened.host;
  file.writing = writing;
  file.buffer.clear();
  file.position = 0;
  file.hostEnd = false;
  file.ctrlZ = false;
  file.written = false;
}

// An open file given again to an open call is closed first, quietly.
void dropOpen(TextFile& file) {
  if (file.fd < 0) return;
  if (file.writing) flush(file);
  close(file.fd);
  if (file.written) markArchive(file.host);
  file.fd = -1;
}

void openText(TextFile& file, std::string_view path, OpenPurpose purpose, const std::source_location& where) {
  ioCheckPending(where);
  dropOpen(file);
  OpenedFile opened;
  uint16_t code = openHostFile(path, purpose, opened);
  if (code) {
    ioFailed(code, where);
    return;
  }
  start(file, opened, purpose != OpenPurpose::read);
}

// Adds the text and its ending to the pending output, written out a block at a time.
void writeOut(TextFile& file, std::string_view text, std::string_view ending,
              const std::source_location& where) {
  if (!ready(file, true, where)) return;
  file.written = true;
  file.buffer.append(text);
  file.buffer.append(ending);
  if (file.buffer.size() >= blockSize) {
    if (uint16_t code = flush(file)) ioFailed(code, where);
  }
}

}  // namespace

void openTextRead(TextFile& file, std::string_view path, std::source_location where) {
  openText(file, path, OpenPurpose::read, where);
}

void createText(TextFile& file, std::string_view path, std::source_location where) {
  openText(file, path, OpenPurpose::create, where);
}

void appendText(TextFile& file, std::string_view path, std::source_location where) {
  openText(file, path, OpenPurpose::readWrite, where);
  if (file.fd < 0 || !file.writing) return;
  // New lines go after the last one: a Ctrl-Z that ends the old text in its
  // last block is written over.
  off_t end = lseek(file.fd, 0, SEEK_END);
  off_t from = end > 128 ? end - 128 : 0;
  char tail[128];
  ssize_t got = pread(file.fd, tail, static_cast<std::size_t>(end - from), from);
  if (got > 0) {
    if (const void* mark = std::memchr(tail, ctrlZ, static_cast<std::size_t>(got))) {
      off_t cut = from + (static_cast<const char*>(mark) - tail);
      if (ftruncate(file.fd, cut) == 0) {
        lseek(file.fd, cut, SEEK_SET);
        file.written = true;
      }
    }
  }
}

std::string readLine(TextFile& file, std::size_t maxLength, std::source_location where) {
  std::string line;
  readLineInto(file, line, maxLength, where);
  return line;
}

void readLineInto(TextFile& file, std::string& line, std::size_t maxLength, std::source_location where) {
  line.clear();
  if (!ready(file, false, where)) return;
  uint16_t failure = 0;
  char c;
  while (peek(file, c, failure)) {
    if (c == '\r' || c == '\n') {
      ++file.position;
      if (c == '\r' && peek(file, c, failure) && c == '\n') ++file.position;
      break;
    }
    // Take the run of plain bytes in the buffer at once.
    const char* begin = file.buffer.data() + file.position;
    const char* end = file.buffer.data() + file.buffer.size();
    const char* stop = plainRunEnd(begin, end);
    std::size_t room = maxLength > line.size() ? maxLength - line.size() : 0;
    std::size_t run = static_cast<std::size_t>(stop - begin);
    line.append(begin, run < room ? run : room);
    file.position += run;
  }
  if (failure) ioFailed(failure, where);
}

char readChar(TextFile& file, std::source_location where) {
  if (!ready(file, false, where)) return ctrlZ;
  uint16_t failure = 0;
  char c;
  if (!peek(file, c, failure)) {
    if (failure) ioFailed(failure, where);
    return ctrlZ;
  }
  ++file.position;
  return c;
}

bool atEnd(TextFile& file, std::source_location where) {
  if (!ready(file, false, where)) return true;
  uint16_t failure = 0;
  char c;
  bool more = peek(file, c, failure);
  if (failure) ioFailed(failure, where);
  return !more;
}

void writeFileText(TextFile& file, std::string_view text, std::source_location where) {
  writeOut(file, text, "", where);
}

void writeFileLine(TextFile& file, std::string_view text, std::source_location where) {
  writeOut(file, text, "\r\n", where);
}

void closeText(TextFile& file, std::source_location where) {
  ioCheckPending(where);
  if (file.fd < 0) {
    ioFailed(errFileNotOpen, where);
    return;
  }
  uint16_t code = 0;
  if (file.writing) {
    code = flush(file);
    if (!code && verifyFlag() && !flushToDisk(file.fd, file.host)) code = errDiskWrite;
  }
  if (close(file.fd) != 0 && !code) code = file.writing ? errDiskWrite : errDiskRead;
  if (file.written) markArchive(file.host);
  file.fd = -1;
  file.buffer.clear();
  if (code) ioFailed(code, where);
}

}  // namespace platform
