/*
 * Runs the text file calls against files on a TestPc's drives. Mostly one half of each round trip
 * is done by the calls under test and the other by pc.write or pc.read, so that a reader and a
 * writer with the same mistake cannot hide it from each other. The I/O status outlives a call, so
 * each test resets it before its first file call. Calls meant to fail run under a QuietIo, and the
 * status is taken while that object still lives.
 */
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/dos/text_file.h"
#include "platform/io_status.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

// The end is asked for before each read, because a read at the end gives an empty line that looks
// like a blank line of the file. A file that did not open counts as at its end, so the loop stops
// at once.
std::vector<std::string> readAll(const char* path, std::size_t maxLength = 255) {
  std::vector<std::string> lines;
  TextFile file;
  openTextRead(file, path);
  while (!atEnd(file)) lines.push_back(readLine(file, maxLength));
  closeText(file);
  return lines;
}

// The same lines read into one string given to every read.
std::vector<std::string> readAllIntoOne(const char* path, std::size_t maxLength) {
  std::vector<std::string> lines;
  TextFile file;
  openTextRead(file, path);
  // Text left in the string would show in the first line if a read appended instead of replacing.
  std::string line = "left from before";
  while (!atEnd(file)) {
    readLineInto(file, line, maxLength);
    lines.push_back(line);
  }
  closeText(file);
  return lines;
}

TEST(TextFile, LineEnds) {
  TestPc pc;
  resetIoStatus();
  using Lines = std::vector<std::string>;
  // The 70000 characters exceed the reader's block of 65536 bytes, so the skipped rest of that
  // line runs on into a second block. The literal after \x1A is split because a following "c"
  // would count as another hex digit.
  struct Case {
    std::string bytes;
    std::size_t maxLength;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", 255, {"a", "b"}},
      {"a\nb", 255, {"a", "b"}},             // edited on Linux, no end at the last line
      {"a\rb\r\n\r\nc", 255, {"a", "b", "", "c"}},
      {"a\r\nb\x1A" "c\r\nd\r\n", 255, {"a", "b"}},  // Ctrl-Z ends the file
      {"\x1A", 255, {}},
      {"", 255, {}},
      {"abcdefgh\r\nij\r\n", 3, {"abc", "ij"}},  // the rest of a long line is skipped
      {std::string(70000, 'x') + "\r\nend", 80, {std::string(80, 'x'), "end"}},
  };
  for (const Case& c : cases) {
    pc.write("C:\\T.TXT", c.bytes);
    // The message shows 20 bytes at most, which keeps the 70000-character case readable.
    EXPECT_EQ(readAll("C:\\T.TXT", c.maxLength), c.lines) << c.bytes.substr(0, 20);
    EXPECT_EQ(readAllIntoOne("C:\\T.TXT", c.maxLength), c.lines) << c.bytes.substr(0, 20);
  }
  EXPECT_EQ(ioStatus(), 0);
}

TEST(TextFile, ReadingPastTheEndAndByCharacter) {
  TestPc pc;
  resetIoStatus();
  pc.write("C:\\T.TXT", "ab\r\n");
  TextFile file;
  openTextRead(file, "C:\\T.TXT");
  EXPECT_EQ(readChar(file), 'a');
  EXPECT_EQ(readChar(file), 'b');
  EXPECT_EQ(readChar(file), '\r');
  // readChar takes CR and LF one at a time, so the LF is still to come here; readLine would have
  // taken both.
  EXPECT_FALSE(atEnd(file));
  EXPECT_EQ(readChar(file), '\n');
  EXPECT_TRUE(atEnd(file));
  // Reading past the end is no error: the answers are 26 and an empty line, and the status stays
  // 0.
  EXPECT_EQ(readChar(file), 26);
  EXPECT_EQ(readLine(file), "");
  closeText(file);
  EXPECT_EQ(ioStatus(), 0);
}

// The reader looks for the end of a line eight bytes at a time: an end at
// every place in such a word is found, and the bytes of code page 437 that
// differ from CR, LF or Ctrl-Z in their top bit alone end nothing.
TEST(TextFile, ALineEndAtEveryPlaceOfAWord) {
  TestPc pc;
  resetIoStatus();
  // The first three bytes are CR, LF and Ctrl-Z with the top bit set (0x0D + 0x80 = 0x8D). With 21
  // bytes in all, the endings fall at offsets 0 to 21, beyond two whole words.
  const std::string plain = "\x8D\x8A\x9A" "ab\xFF" "cdefghijklmnopq";  // with bits of CR, LF, Ctrl-Z
  struct Ending {
    std::string bytes;
    std::vector<std::string> after;  // the lines after the first
  } endings[] = {{"\r\nz", {"z"}}, {"\nz", {"z"}}, {"\rz", {"z"}}, {"\x1Az\r\n", {}}};
  for (std::size_t length = 0; length <= plain.size(); ++length)
    for (const Ending& ending : endings) {
      const std::string line = plain.substr(0, length);
      pc.write("C:\\T.TXT", line + ending.bytes);
      std::vector<std::string> expected = {line};
      expected.insert(expected.end(), ending.after.begin(), ending.after.end());
      // A Ctrl-Z as the first byte leaves no line at all, while an empty line before a CR or LF
      // still counts as one.
      if (line.empty() && ending.bytes[0] == '\x1A') expected.clear();
      EXPECT_EQ(readAll("C:\\T.TXT"), expected) << length << " " << int(ending.bytes[0]);
    }
  EXPECT_EQ(ioStatus(), 0);
}

// A line read into a string replaces its text in the storage it has: a line
// no longer than one before it gives the string no new storage, and a read
// that fails leaves it empty.
TEST(TextFile, ReadingIntoOneStringKeepsItsStorage) {
  TestPc pc;
  resetIoStatus();
  pc.write("C:\\T.TXT", std::string(200, 'x') + "\r\nshort\r\n\r\n" + std::string(300, 'y') + "\r\nend\r\n");
  TextFile file;
  openTextRead(file, "C:\\T.TXT");
  std::string line;
  readLineInto(file, line, 255);
  ASSERT_EQ(line, std::string(200, 'x'));
  const char* storage = line.data();
  std::size_t longest = line.size();
  // The 300 y's come back cut to 255, and the last entry is a read past the end.
  const std::string expected[] = {"short", "", std::string(255, 'y'), "end", ""};
  for (const std::string& next : expected) {
    readLineInto(file, line, 255);
    EXPECT_EQ(line, next);
    // Only the 255 y's outgrow the 200 x's and may move the string; the pointer they leave must
    // then hold for the reads after them.
    if (line.size() > longest) {
      longest = line.size();
      storage = line.data();
    } else {
      EXPECT_EQ(line.data(), storage) << next;
    }
  }
  closeText(file);
  EXPECT_EQ(ioStatus(), 0);

  // The file is closed by now, so this read fails; the old text shows that it still clears the
  // string.
  line = "not read";
  {
    QuietIo quiet;
    readLineInto(file, line);
    EXPECT_EQ(ioStatus(), errFileNotOpen);
  }
  EXPECT_EQ(line, "");
}

TEST(TextFile, WritingAndAppending) {
  TestPc pc;
  resetIoStatus();
  TextFile file;
  createText(file, "C:\\Out.Txt");
  writeFileText(file, "one");
  writeFileLine(file, " two");
  writeFileLine(file, "");
  closeText(file);
  EXPECT_EQ(pc.read("C:\\Out.Txt"), "one two\r\n\r\n");

  pc.write("C:\\OLD.TXT", "old\r\n\x1A");  // an editor's Ctrl-Z at the end goes
  // The Ctrl-Z at offset 5 lies within the last 128 bytes, which appendText searches; the file is
  // cut there and "new" starts in its place.
  appendText(file, "C:\\old.txt");
  writeFileLine(file, "new");
  closeText(file);
  EXPECT_EQ(pc.read("C:\\OLD.TXT"), "old\r\nnew\r\n");
  EXPECT_EQ(ioStatus(), 0);

}

TEST(TextFile, OnlyAChangedFileGetsTheArchiveBit) {
  TestPc pc;
  resetIoStatus();
  // The change runs between opening and closing. The last case writes nothing itself: the cut made
  // by appendText already marks the file as changed.
  struct Case {
    const char* what;
    std::string before;
    void (*change)(TextFile&);
    uint8_t after;
  } cases[] = {
      {"appended to", "old\r\n", [](TextFile& f) { writeFileLine(f, "new"); }, attrArchive},
      {"opened for appending only", "old\r\n", [](TextFile&) {}, 0},
      {"its Ctrl-Z cut off", "old\r\n\x1A", [](TextFile&) {}, attrArchive},
  };
  for (const Case& c : cases) {
    pc.write("C:\\OLD.TXT", c.before);
    ASSERT_EQ(setFileAttributes("C:\\OLD.TXT", 0), 0);
    TextFile file;
    appendText(file, "C:\\OLD.TXT");
    c.change(file);
    closeText(file);
    // No case expects 0xFF, so a value that was never filled in cannot pass.
    uint8_t attribute = 0xFF;
    ASSERT_EQ(getFileAttributes("C:\\OLD.TXT", attribute), 0);
    EXPECT_EQ(attribute, c.after) << c.what;
  }
  EXPECT_EQ(ioStatus(), 0);
}

TEST(TextFile, OpenFailures) {
  TestPc pc;
  resetIoStatus();
  pc.write("C:\\RO.TXT", "x");
  ASSERT_EQ(setFileAttributes("C:\\RO.TXT", attrReadOnly), 0);
  pc.removeDrive('A');
  struct Case {
    const char* what;
    void (*run)(TextFile&);
    uint16_t code;
  } cases[] = {
      {"read missing", [](TextFile& f) { openTextRead(f, "C:\\NONE"); }, errFileNotFound},
      {"read in missing folder", [](TextFile& f) { openTextRead(f, "C:\\X\\NONE"); }, errPathNotFound},
      {"append missing", [](TextFile& f) { appendText(f, "C:\\NONE"); }, errFileNotFound},
      {"create over read-only", [](TextFile& f) { createText(f, "C:\\RO.TXT"); }, errAccessDenied},
      {"append to read-only", [](TextFile& f) { appendText(f, "C:\\RO.TXT"); }, errAccessDenied},
      {"create on not ready", [](TextFile& f) { createText(f, "A:\\NEW"); }, errDriveNotReady},
      {"read unopened", [](TextFile& f) { readLine(f); }, errFileNotOpen},
      {"close unopened", [](TextFile& f) { closeText(f); }, errFileNotOpen},
  };
  for (const Case& c : cases) {
    QuietIo quiet;
    TextFile file;
    c.run(file);
    EXPECT_EQ(ioStatus(), c.code) << c.what;
  }
  // The content also shows that the refused create did not empty the file.
  EXPECT_EQ(pc.read("C:\\RO.TXT"), "x");
}

TEST(TextFile, AFullDiskIsADiskWriteError) {
  TestPc pc;
  resetIoStatus();
  TextFile file;
  createText(file, "C:\\BIG.TXT");
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered, since a process without privileges could not raise a lowered
  // hard limit again.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  uint16_t status;
  {
    QuietIo quiet;
    for (int i = 0; i < 10000; ++i) writeFileLine(file, "0123456789");
    closeText(file);
    status = ioStatus();
  }
  // The limit holds for the whole process, so it is put back before the checks, which may write
  // output of their own.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(status, errDiskWrite);
  EXPECT_EQ(std::filesystem::file_size(pc.hostPath("C:\\BIG.TXT")), 1000u);
}

TEST(TextFile, ManyLinesBothWays) {
  TestPc pc;
  resetIoStatus();
  TextFile file;
  createText(file, "C:\\LIST.001");
  for (int i = 0; i < 100000; ++i) writeFileLine(file, "FILE" + std::to_string(i) + ".DAT");
  closeText(file);
  openTextRead(file, "C:\\LIST.001");
  int count = 0;
  std::string last;
  while (!atEnd(file)) {
    // "FILE99999.DAT" has 13 characters and loses its T; the rest is skipped, not given as another
    // line, so the count stays 100000.
    last = readLine(file, 12);
    ++count;
  }
  closeText(file);
  EXPECT_EQ(count, 100000);
  EXPECT_EQ(last, "FILE99999.DA");
  EXPECT_EQ(ioStatus(), 0);
}

}  // namespace
}  // namespace platform
