#include "platform/dos/data_copy.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos/dir_search.h"
#include "platform/dos/file_handles.h"
#include "platform/dos/test_host_files.h"
#include "platform/dos_errors.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

constexpr uint32_t chunk = 1u << 20;

/// Copies the file `from` into the new file `to` chunk by chunk, as the
/// copy does, and says what each call gave: "bytes" a call, "read N" or
/// "write" for a failure.
std::string copyByChunks(std::string_view from, std::string_view to) {
  uint16_t in = 0, out = 0;
  if (dosOpen(from, openForReading, in) != 0 || dosCreateNew(to, attrArchive, out) != 0) return "no open";
  std::string calls;
  for (;;) {
    const CopiedData copied = dosCopyData(in, out, chunk);
    calls += (calls.empty() ? "" : " ") + std::to_string(copied.bytes);
    if (copied.readError) calls += " read " + std::to_string(copied.readError);
    if (copied.writeFailed) calls += " write";
    if (copied.readError || copied.writeFailed || copied.bytes < chunk) break;
  }
  dosClose(in);
  dosClose(out);
  return calls;
}

// Sizes around the chunk: a call short of it only at the end, both file
// pointers moved on, the copy the same bytes.
TEST(DataCopy, CopiesChunkByChunkToTheEnd) {
  TestPc pc;
  struct Case {
    uint32_t size;
    const char* calls;
  } cases[] = {
      {0, "0"}, {1, "1"}, {chunk - 1, "1048575"}, {chunk, "1048576 0"}, {chunk * 2 + 7, "1048576 1048576 7"},
  };
  for (const Case& c : cases) {
    std::string bytes(c.size, '\0');
    for (uint32_t i = 0; i < c.size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    pc.write("C:\\SRC", bytes);
    std::remove(pc.hostPath("C:\\DST").c_str());
    EXPECT_EQ(copyByChunks("C:\\SRC", "C:\\DST"), c.calls) << c.size;
    EXPECT_TRUE(pc.read("C:\\DST") == bytes) << c.size;
  }
}

// A file that the kernel does not copy to the destination's disk (/proc's,
// whose files report a size of 0, lies on a file system of its own) comes
// through the buffer whole.
TEST(DataCopy, AFileTheKernelDoesNotCopyGoesThroughTheBuffer) {
  TestPc pc;
  pc.addDrive('P', "/proc/self", false);
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  ASSERT_FALSE(expected.str().empty());
  EXPECT_EQ(copyByChunks("P:\\cmdline", "C:\\CMDLINE"), std::to_string(expected.str().size()));
  EXPECT_EQ(pc.read("C:\\CMDLINE"), expected.str());
}

TEST(DataCopy, HandlesThatCannotTakePart) {
  TestPc pc;
  pc.write("C:\\SRC", "source");
  uint16_t reading = 0, writing = 0;
  ASSERT_EQ(dosOpen("C:\\SRC", openForReading, reading), 0);
  ASSERT_EQ(dosOpen("C:\\SRC", openForWriting, writing), 0);
  const CopiedData fromWriting = dosCopyData(writing, reading, chunk);
  EXPECT_EQ(fromWriting.readError, errAccessDenied);
  const CopiedData toReading = dosCopyData(reading, reading, chunk);
  EXPECT_TRUE(toReading.writeFailed);
  EXPECT_EQ(toReading.readError, 0);
  EXPECT_EQ(dosCopyData(999, writing, chunk).readError, errInvalidHandle);
  dosClose(reading);
  dosClose(writing);
  EXPECT_EQ(pc.read("C:\\SRC"), "source");
}

/// The calls of copyByChunks in a child whose files may not grow past `limit`.
std::string inChildWithFileLimit(rlim_t limit, std::string_view from, std::string_view to) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    rlimit small{limit, limit};
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string calls = copyByChunks(from, to);
    if (write(ends[1], calls.data(), calls.size()) < 0) _exit(1);
    _exit(0);
  }
  close(ends[1]);
  std::string calls;
  char part[256];
  for (ssize_t n; (n = read(ends[0], part, sizeof part)) > 0;) calls.append(part, static_cast<std::size_t>(n));
  close(ends[0]);
  waitpid(child, nullptr, 0);
  return calls;
}

// A write that falls short is the write's failure, after what fitted: at
// the file-size limit, and on a full disk with both files on it (the
// kernel's copy) or the source on another one (the buffer's).
TEST(DataCopy, AShortWriteIsTheWritesFailure) {
  TestPc pc;
  pc.write("C:\\SRC", std::string(chunk * 2, 's'));
  EXPECT_EQ(inChildWithFileLimit(chunk + 100, "C:\\SRC", "C:\\DST"), "1048576 100 write");

  const SmallTmpfs disk(pc.hostOf('A'), "1m");
  if (!disk.mounted) GTEST_SKIP() << "a small tmpfs needs root and the right to mount";
  pc.write("A:\\SRC", std::string(600 * 1024, 's'));
  for (const char* source : {"A:\\SRC", "C:\\SRC"}) {
    SCOPED_TRACE(source);
    const std::string calls = copyByChunks(source, "A:\\DST");
    EXPECT_NE(calls.find(" write"), std::string::npos) << calls;
    EXPECT_LT(std::stoul(calls), 600u * 1024) << calls;
    std::remove(pc.hostPath("A:\\DST").c_str());
  }
}

}  // namespace
}  // namespace platform
