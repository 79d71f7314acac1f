/*
 * Runs the DOS file services against a host folder tree that each test builds for itself with a
 * TestPc, then checks the DOS code given back and what is left on the host. A handle from an open
 * or a create passes through writes, reads and seeks until dosClose, and contents are mostly
 * compared after that close. Some services return their code, while deleteFile, makeDirectory and
 * replaceFile leave it to be fetched with ioStatus, so the tests of those start with
 * resetIoStatus. Many case tables run on one shared tree, so the order of their rows can matter.
 * The verify flag, the file-size limit and the current folder belong to the whole process and
 * outlast a test unless set back.
 */
#include "platform/dos/files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/dos/file_open.h"
#include "platform/io_status.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Takes away the write bits of owner, group and others and leaves the read and search bits as they
// are. On a file this gives the DOS read-only case; on the host folder of a drive it gives the
// write-protected one, where files can still be opened for reading.
void makeReadOnly(const std::string& host) {
  fs::permissions(host, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

/// The names in a host folder, sorted.
std::vector<std::string> namesIn(const std::string& host) {
  std::vector<std::string> names;
  // A directory iterator gives its entries in no set order, hence the sort before two lists are
  // compared. It leaves out only the dot and dot-dot entries, so a stray scratch file would show
  // up in the list as well.
  for (const auto& entry : fs::directory_iterator(host)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// C:\D with a file and a read-only one, a write-protected A: with a file, and
// a B: that is not ready.
void makeOpenCases(TestPc& pc) {
  pc.write("C:\\D\\FILE", "abc");
  pc.write("C:\\D\\RO", "abc");
  makeReadOnly(pc.hostPath("C:\\D\\RO"));
  // The file has to be written before the drive's folder loses its write bits, as creating an
  // entry needs write permission on the folder.
  pc.write("A:\\ON.A", "abc");
  makeReadOnly(pc.hostOf('A'));  // a diskette with its tab open
  pc.addDrive('B', pc.root + "/nowhere", false);
}

// Each row is one way an open can end. A missing file and a missing folder give different codes, a
// lower-case path finds the upper-case file, and mode 3, which is none of the three open modes, is
// refused although the file exists.
TEST(Files, OpenCodes) {
  TestPc pc;
  makeOpenCases(pc);

  struct Case {
    const char* path;
    uint8_t mode;
    uint16_t code;
  } cases[] = {
      {"C:\\D\\FILE", openForReadWrite, 0},
      {"c:\\d\\file", openForReading, 0},
      {"C:\\D\\NONE", openForReading, errFileNotFound},
      {"C:\\X\\FILE", openForReading, errPathNotFound},
      {"C:\\D", openForReading, errAccessDenied},
      {"C:\\D\\RO", openForReading, 0},
      {"C:\\D\\RO", openForWriting, errAccessDenied},  // even for root
      {"C:\\D\\RO", openForReadWrite, errAccessDenied},
      {"A:\\ON.A", openForReading, 0},
      {"A:\\ON.A", openForWriting, errWriteProtected},
      {"B:\\X", openForReading, errDriveNotReady},
      {"C:\\D\\FILE", 3, errInvalidAccess},
  };
  for (const Case& c : cases) {
    uint16_t handle = 0;
    EXPECT_EQ(dosOpen(c.path, c.mode, handle), c.code) << c.path << " " << int(c.mode);
    // Only an open that gave 0 has handed out a handle, so only those rows have something to
    // close.
    if (c.code == 0) {
      EXPECT_EQ(dosClose(handle), 0);
    }
  }

  // A create that empties what is there, as createText makes it.
  OpenedFile created;
  // All four calls are refused, so there is no descriptor to close afterwards. The new name on A:
  // gives the write-protection code although no such file exists, and the folder C:\D is refused
  // like a read-only file.
  EXPECT_EQ(openHostFile("C:\\D\\RO", OpenPurpose::create, created), errAccessDenied);
  EXPECT_EQ(openHostFile("A:\\NEW", OpenPurpose::create, created), errWriteProtected);
  EXPECT_EQ(openHostFile("C:\\X\\NEW", OpenPurpose::create, created), errPathNotFound);
  EXPECT_EQ(openHostFile("C:\\D", OpenPurpose::create, created), errAccessDenied);
}

// A create that makes only new files: whatever is there stays as it was.
TEST(Files, CreateNewCodes) {
  TestPc pc;
  makeOpenCases(pc);
  // The rows also fix which code wins when two apply: a read-only file gives access denied rather
  // than file exists, and an existing file on the protected diskette gives write-protected.
  struct Case {
    const char* path;
    uint16_t code;
  } cases[] = {
      {"C:\\D\\FILE", errFileExists},  {"c:\\d\\file", errFileExists}, {"C:\\D\\RO", errAccessDenied},
      {"C:\\D", errAccessDenied},       {"A:\\ON.A", errWriteProtected},  {"A:\\NEW", errWriteProtected},
      {"C:\\X\\NEW", errPathNotFound}, {"B:\\X", errDriveNotReady},
  };
  for (const Case& c : cases) {
    uint16_t handle = 0;
    EXPECT_EQ(dosCreateNew(c.path, attrArchive, handle), c.code) << c.path;
  }
  EXPECT_EQ(pc.read("C:\\D\\FILE"), "abc");
  EXPECT_EQ(pc.read("C:\\D\\RO"), "abc");
  EXPECT_EQ(pc.read("A:\\ON.A"), "abc");

  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateNew("C:\\D\\NEW", attrArchive, handle), 0);
  ASSERT_EQ(dosWrite(handle, "new", 3, done), 0);
  ASSERT_EQ(dosClose(handle), 0);
  EXPECT_EQ(pc.read("C:\\D\\NEW"), "new");
  uint8_t attribute = 0;
  ASSERT_EQ(getFileAttributes("C:\\D\\NEW", attribute), 0);
  EXPECT_EQ(attribute, attrArchive);
  // The call that gave 0 above now finds the name taken, with the first handle long closed: it is
  // the file on the disk that counts, not an open handle.
  EXPECT_EQ(dosCreateNew("C:\\D\\NEW", attrArchive, handle), errFileExists);

  // The attributes passed to the create must come back whole by path after the close, here hidden
  // and archive together.
  ASSERT_EQ(dosCreateNew("C:\\D\\HIDDEN", attrHidden | attrArchive, handle), 0);
  ASSERT_EQ(dosClose(handle), 0);
  ASSERT_EQ(getFileAttributes("C:\\D\\HIDDEN", attribute), 0);
  EXPECT_EQ(attribute, attrHidden | attrArchive);
}

// A file made without a name is seen only once it is named, under a name
// that was free; closed without one, it leaves nothing.
TEST(Files, UnnamedFiles) {
  TestPc pc;
  makeOpenCases(pc);
  // The codes are not spelled out but compared with those of dosCreateNew. All seven paths are
  // ones that CreateNewCodes expects to be refused, so neither call makes a file that would upset
  // the folder lists below, and no handle needs closing.
  for (const char* path : {"C:\\D\\FILE", "C:\\D\\RO", "C:\\D", "A:\\ON.A", "A:\\NEW", "C:\\X\\NEW", "B:\\X"}) {
    uint16_t unnamed = 0, named = 0;
    EXPECT_EQ(dosCreateUnnamed(path, unnamed), dosCreateNew(path, attrArchive, named)) << path;
  }
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateUnnamed("C:\\D\\NEW", handle), 0);
  ASSERT_EQ(dosWrite(handle, "new", 3, done), 0);
  EXPECT_EQ(namesIn(pc.hostPath("C:\\D")), (std::vector<std::string>{"FILE", "RO"})) << "nothing to see while it is written";
  // TAKEN appears only after the unnamed file was created, so the clash can be noticed no earlier
  // than at the naming.
  pc.write("C:\\D\\TAKEN", "mine");
  EXPECT_EQ(dosNameUnnamed(handle, "C:\\D\\TAKEN"), errFileExists);
  EXPECT_EQ(pc.read("C:\\D\\TAKEN"), "mine");
  // The refused naming must leave the handle as it was: the same handle, with the bytes already
  // written, is named here at the second try.
  ASSERT_EQ(dosNameUnnamed(handle, "c:\\d\\NEW"), 0);
  // After its naming the handle is still open, as the close below gives 0, but it no longer passes
  // for an unnamed one.
  EXPECT_EQ(dosNameUnnamed(handle, "C:\\D\\AGAIN"), errInvalidHandle) << "named once";
  ASSERT_EQ(dosClose(handle), 0);
  EXPECT_EQ(pc.read("C:\\D\\NEW"), "new");
  uint8_t attribute = 0;
  ASSERT_EQ(getFileAttributes("C:\\D\\NEW", attribute), 0);
  EXPECT_EQ(attribute, attrArchive);

  ASSERT_EQ(dosCreateUnnamed("C:\\D\\GONE", handle), 0);
  ASSERT_EQ(dosWrite(handle, "gone", 4, done), 0);
  ASSERT_EQ(dosClose(handle), 0);
  // GONE was written and closed without a name and must be missing here, and so must AGAIN, the
  // name refused above.
  EXPECT_EQ(namesIn(pc.hostPath("C:\\D")), (std::vector<std::string>{"FILE", "NEW", "RO", "TAKEN"}));
}

// A link that points nowhere names no file yet: both creates make its target.
TEST(Files, CreatesThroughALinkThatPointsNowhere) {
  TestPc pc;
  pc.makeFolder("C:\\D");
  // The first argument is the target, the second the link. Neither T1 nor T2 exists yet, and each
  // link serves one of the two creates, so that neither finds a target the other has made.
  fs::create_symlink(pc.hostPath("C:\\D\\T1"), pc.hostPath("C:\\D\\L1"));
  fs::create_symlink(pc.hostPath("C:\\D\\T2"), pc.hostPath("C:\\D\\L2"));
  OpenedFile created;
  ASSERT_EQ(openHostFile("C:\\D\\L1", OpenPurpose::create, created), 0);
  // openHostFile gives a host descriptor and not a DOS handle, so it is written and closed with
  // the host's own calls, and closing it is up to the caller.
  ASSERT_EQ(write(created.fd, "one", 3), 3);
  ASSERT_EQ(close(created.fd), 0);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateNew("C:\\D\\L2", attrArchive, handle), 0);
  ASSERT_EQ(dosWrite(handle, "two", 3, done), 0);
  ASSERT_EQ(dosClose(handle), 0);
  // Still a link: the create went through it to T1 instead of putting a file in its place.
  EXPECT_TRUE(fs::is_symlink(pc.hostPath("C:\\D\\L1")));
  EXPECT_EQ(pc.read("C:\\D\\T1"), "one");
  EXPECT_EQ(pc.read("C:\\D\\T2"), "two");
}

// A file emptied by a create gets its archive bit back; one made new has it
// without anything stored.
TEST(Files, CreateOverAFileWithoutTheArchiveBitSetsIt) {
  TestPc pc;
  pc.write("C:\\OLD", "old");
  // Storing hidden alone takes the archive bit away, so finding that bit later proves that the
  // create set it.
  ASSERT_EQ(setFileAttributes("C:\\OLD", attrHidden), 0);
  OpenedFile created;
  ASSERT_EQ(openHostFile("C:\\OLD", OpenPurpose::create, created), 0);
  uint8_t attribute = 0;
  // Read before the close, so the bit must come from the open itself and not from some work done
  // at closing.
  ASSERT_EQ(getFileAttributes("C:\\OLD", attribute), 0);
  EXPECT_EQ(attribute, attrHidden | attrArchive) << "already while it is open";
  ASSERT_EQ(close(created.fd), 0);
  EXPECT_EQ(pc.read("C:\\OLD"), "");
}

TEST(Files, HandlesReadAndWrite) {
  TestPc pc;
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateNew("C:\\NEW.DAT", attrArchive, handle), 0);
  // DOS keeps handles 0 to 4 for the standard devices, so the first file handle is 5 or higher.
  EXPECT_GE(handle, 5);
  ASSERT_EQ(dosWrite(handle, "hello, world", 12, done), 0);
  EXPECT_EQ(done, 12);
  ASSERT_EQ(dosClose(handle), 0);
  EXPECT_EQ(dosClose(handle), errInvalidHandle);
  EXPECT_EQ(pc.read("C:\\NEW.DAT"), "hello, world");
  EXPECT_TRUE(fs::exists(pc.hostOf('C') + "/NEW.DAT"));  // the name as written

  char buffer[32];
  ASSERT_EQ(dosOpen("C:\\new.dat", openForReading, handle), 0);
  // The file itself can be written; it is the mode of this handle that refuses.
  EXPECT_EQ(dosWrite(handle, "x", 1, done), errAccessDenied);
  // The file holds 12 bytes. The first read takes 5, the second asks for 32 and gets the remaining
  // 7, and the third gets 0 with code 0: the end of a file shows in the count and is not an error.
  ASSERT_EQ(dosRead(handle, buffer, 5, done), 0);
  EXPECT_EQ(std::string(buffer, done), "hello");
  ASSERT_EQ(dosRead(handle, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(std::string(buffer, done), ", world");
  ASSERT_EQ(dosRead(handle, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(dosClose(handle), 0);

  // A write of nothing ends the file where the file pointer stands.
  ASSERT_EQ(dosOpen("C:\\NEW.DAT", openForReadWrite, handle), 0);
  // The read moves the file pointer to 5, so the write of 0 bytes cuts the file from 12 bytes to
  // its first 5, "hello".
  ASSERT_EQ(dosRead(handle, buffer, 5, done), 0);
  ASSERT_EQ(dosWrite(handle, buffer, 0, done), 0);
  ASSERT_EQ(dosClose(handle), 0);
  EXPECT_EQ(pc.read("C:\\NEW.DAT"), "hello");

  EXPECT_EQ(dosRead(99, buffer, 1, done), errInvalidHandle);
  // Handle 2 is the standard error device in DOS; these services refuse it like 99, a number that
  // was never given out.
  EXPECT_EQ(dosWrite(2, buffer, 1, done), errInvalidHandle);
}

TEST(Files, WritingGivesTheArchiveBitAndCreateKeepsAttributes) {
  TestPc pc;
  pc.write("C:\\OLD", "old");
  ASSERT_EQ(setFileAttributes("C:\\OLD", attrHidden), 0);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosOpen("C:\\OLD", openForWriting, handle), 0);
  // Both texts are 3 bytes long, and the modification time may not move either, so the archive bit
  // must follow from the write itself and not from a comparison of size or time.
  ASSERT_EQ(dosWrite(handle, "new", 3, done), 0);  // same size, maybe the same tick
  ASSERT_EQ(dosClose(handle), 0);
  uint8_t attribute = 0;
  ASSERT_EQ(getFileAttributes("C:\\OLD", attribute), 0);
  EXPECT_EQ(attribute, attrHidden | attrArchive);

  // The read-only attribute governs later opens. The handle that the create gives back must still
  // be able to fill the file.
  ASSERT_EQ(dosCreateNew("C:\\RO.NEW", attrReadOnly | attrArchive, handle), 0);
  EXPECT_EQ(dosWrite(handle, "data", 4, done), 0);  // the new handle still writes
  EXPECT_EQ(done, 4);
  ASSERT_EQ(dosClose(handle), 0);
  ASSERT_EQ(getFileAttributes("C:\\RO.NEW", attribute), 0);
  EXPECT_EQ(attribute, attrReadOnly | attrArchive);
}

TEST(Files, AFullDiskIsAShortWrite) {
  TestPc pc;
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateNew("C:\\FULL", attrArchive, handle), 0);
  // The limit holds for the whole process, so the old one is kept to be put back. Only the soft
  // limit is lowered; a process may raise that again up to the hard limit without special rights.
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Of 16 bytes, 10 fit under the limit, so the code is 0 and the count 10. The next write starts
  // at the limit and gives 0 bytes, again with code 0. Such a write raises SIGXFSZ, which ends the
  // process unless it is ignored.
  uint16_t code = dosWrite(handle, "0123456789abcdef", 16, done);
  uint16_t second = 0, secondDone = 0;
  second = dosWrite(handle, "x", 1, secondDone);
  // The limit is lifted before the results are checked, since a test report written to a file
  // would fall under it too.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(done, 10);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(secondDone, 0);
  EXPECT_EQ(dosClose(handle), 0);
}

TEST(Files, VerifiedClose) {
  TestPc pc;
  setVerifyFlag(true);
  EXPECT_TRUE(verifyFlag());
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateNew("A:\\MOVED", attrArchive, handle), 0);
  ASSERT_EQ(dosWrite(handle, "abc", 3, done), 0);
  EXPECT_EQ(dosClose(handle), 0);
  // The flag is cleared only after the close, because the close is where a written handle is
  // flushed under it.
  setVerifyFlag(false);
  EXPECT_EQ(pc.read("A:\\MOVED"), "abc");
}

TEST(Files, SeekAndAttributesOfAnOpenFile) {
  TestPc pc;
  pc.write("C:\\TEN", "0123456789");
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosOpen("C:\\TEN", openForReading, handle), 0);
  // Origin 0 counts from the start, 1 from the pointer and 2 from the end. Each row goes on from
  // where the one before left the pointer: in the 10-byte file 10, then 3, 3 + 2 = 5, 5 - 1 = 4,
  // two refusals, and 10 - 10 = 0. Moving a row changes the positions of those after it.
  struct Case {
    uint8_t origin;
    int32_t offset;
    uint16_t code;
    uint32_t position;
  } cases[] = {
      {2, 0, 0, 10},  {0, 3, 0, 3}, {1, 2, 0, 5}, {1, -1, 0, 4},
      {0, -1, 1, 4},  // before the start: refused, the pointer stays
      {3, 0, 1, 4},   {2, -10, 0, 0},
  };
  for (const Case& c : cases) {
    // No row expects 77, so a seek that gives 0 without setting the position is noticed.
    uint32_t position = 77;
    EXPECT_EQ(dosSeek(handle, c.origin, c.offset, position), c.code) << int(c.origin) << " " << c.offset;
    if (c.code == 0) {
      EXPECT_EQ(position, c.position) << int(c.origin) << " " << c.offset;
    }
  }
  char byte = 0;
  // The last row left the pointer at 0, so this read must give the first byte: seeks and reads
  // share one pointer.
  ASSERT_EQ(dosRead(handle, &byte, 1, done), 0);
  EXPECT_EQ(byte, '0');
  // The open file's attributes, as its path gives them.
  ASSERT_EQ(setFileAttributes("C:\\TEN", attrReadOnly | attrHidden), 0);
  uint8_t attribute = 0, byPath = 0;
  ASSERT_EQ(getHandleAttributes(handle, attribute), 0);
  ASSERT_EQ(getFileAttributes("C:\\TEN", byPath), 0);
  EXPECT_EQ(attribute, byPath);
  // Only the two bits just stored are compared, whatever the others read as.
  EXPECT_EQ(attribute & (attrReadOnly | attrHidden), attrReadOnly | attrHidden);
  ASSERT_EQ(dosClose(handle), 0);
  uint32_t position = 0;
  EXPECT_EQ(dosSeek(handle, 0, 0, position), errInvalidHandle);
  EXPECT_EQ(getHandleAttributes(handle, attribute), errInvalidHandle);
}

TEST(Files, RenameGivesItsCodeAndNeverReplaces) {
  TestPc pc;
  pc.write("C:\\D\\F", "f");
  pc.write("C:\\D\\G", "g");
  pc.write("A:\\X", "x");
  // The row that succeeds comes last, since it takes F away from the rows that need it as their
  // source. The first row names the existing G in lower case, and must still be refused.
  struct Case {
    const char* from;
    const char* to;
    uint16_t code;
  } cases[] = {
      {"C:\\D\\F", "C:\\D\\g", errAccessDenied},
      {"C:\\D\\F", "A:\\F", errNotSameDevice},
      {"C:\\D\\NONE", "C:\\D\\H", errFileNotFound},
      {"C:\\D\\F", "C:\\NO\\F", errPathNotFound},
      {"c:\\d\\f", "C:\\D\\Renamed", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(dosRename(c.from, c.to), c.code) << c.from << " " << c.to;
  EXPECT_EQ(pc.read("C:\\D\\Renamed"), "f");
  EXPECT_EQ(pc.read("C:\\D\\G"), "g");
  // A: is protected only now, so that the move across drives in the table is judged with both
  // drives writable.
  makeReadOnly(pc.hostOf('A'));
  EXPECT_EQ(dosRename("A:\\X", "A:\\Y"), errWriteProtected);
}

TEST(Files, DeleteAndMakeDirectory) {
  TestPc pc;
  resetIoStatus();
  pc.write("C:\\D\\F", "f");
  pc.write("C:\\D\\G", "g");
  pc.write("C:\\D\\RO", "r");
  makeReadOnly(pc.hostPath("C:\\D\\RO"));
  fs::create_directory_symlink(pc.hostPath("C:\\D"), pc.hostPath("C:\\DLINK"));
  pc.write("A:\\X", "");
  makeReadOnly(pc.hostOf('A'));
  pc.removeDrive('B');

  // A lambda without captures converts to a plain function pointer, which is why each row spells
  // out its own paths instead of using local variables.
  struct Case {
    const char* what;
    void (*run)();
    uint16_t code;
  } cases[] = {
      {"delete missing", [] { deleteFile("C:\\D\\NONE"); }, errFileNotFound},
      {"delete in missing folder", [] { deleteFile("C:\\X\\F"); }, errPathNotFound},
      {"delete read-only", [] { deleteFile("C:\\D\\RO"); }, errAccessDenied},
      {"delete folder", [] { deleteFile("C:\\D"); }, errAccessDenied},
      {"delete link to folder", [] { deleteFile("C:\\DLINK"); }, errAccessDenied},
      {"delete on write-protected", [] { deleteFile("A:\\X"); }, errWriteProtected},
      {"delete on not ready", [] { deleteFile("B:\\X"); }, errDriveNotReady},
      {"mkdir existing", [] { makeDirectory("C:\\D"); }, errAccessDenied},
      {"mkdir in missing folder", [] { makeDirectory("C:\\X\\Y"); }, errPathNotFound},
      {"mkdir on write-protected", [] { makeDirectory("A:\\Y"); }, errWriteProtected},
      {"delete missing on write-protected", [] { deleteFile("A:\\NONE"); }, errFileNotFound},
      {"delete", [] { deleteFile("c:\\d\\g"); }, 0},
      {"mkdir", [] { makeDirectory("C:\\D\\SAVE"); }, 0},
  };
  for (const Case& c : cases) {
    // These services return nothing here, so the code is fetched from ioStatus after each run.
    // Rows that expect 0 come after failing ones, so a code left over from the row before would
    // show.
    QuietIo quiet;
    c.run();
    EXPECT_EQ(ioStatus(), c.code) << c.what;
  }
  // The same codes given back, with nothing left pending.
  EXPECT_EQ(dosMakeDirectory("C:\\D"), errAccessDenied);
  EXPECT_EQ(dosMakeDirectory("C:\\X\\Y"), errPathNotFound);
  EXPECT_EQ(dosMakeDirectory("A:\\Y"), errWriteProtected);
  EXPECT_EQ(dosMakeDirectory("B:\\Y"), errDriveNotReady);
  // SAVE was made by the last row of the table, so this call depends on the loop having run.
  EXPECT_EQ(dosMakeDirectory("C:\\D\\SAVE\\SUB"), 0);
  EXPECT_EQ(ioStatus(), 0);
  EXPECT_TRUE(fs::is_directory(pc.hostPath("C:\\D\\SAVE\\SUB")));
  EXPECT_FALSE(pc.exists("C:\\D\\G"));
  EXPECT_TRUE(fs::is_directory(pc.hostPath("C:\\D\\SAVE")));
  EXPECT_TRUE(pc.exists("C:\\D\\RO"));
}

TEST(Files, RemoveDirectoryRemovesOnlyAnEmptyFolderOfItsOwn) {
  TestPc pc;
  resetIoStatus();
  pc.makeFolder("C:\\D\\EMPTY");
  pc.makeFolder("C:\\D\\Mixed Case");
  pc.write("C:\\D\\FULL\\F", "f");
  // The folder's only entry is a dot file. It must count as content, or the removal would lose a
  // file that DOS programs see as hidden.
  pc.write("C:\\D\\HIDDEN\\.state", "a dot name reads as hidden");
  pc.makeFolder("C:\\D\\OUTER\\INNER");
  pc.makeFolder("C:\\D\\RO");
  makeReadOnly(pc.hostPath("C:\\D\\RO"));
  pc.write("C:\\D\\FILE", "f");
  pc.makeFolder("C:\\ELSEWHERE");
  fs::create_directory_symlink(pc.hostPath("C:\\ELSEWHERE"), pc.hostPath("C:\\D\\LINK"));
  pc.makeFolder("C:\\D\\HERE");
  pc.makeFolder("A:\\ON.A");
  makeReadOnly(pc.hostOf('A'));
  pc.addDrive('B', pc.root + "/nowhere", false);
  // This makes HERE the current folder of the whole process, which is what the row with code 16
  // needs; the folder is empty and would otherwise be free to go.
  fs::current_path(pc.hostPath("C:\\D\\HERE"));

  struct Case {
    const char* path;
    uint16_t code;
    bool stays;  ///< the host entry is still there afterwards
  } cases[] = {
      {"C:\\D\\NONE", errPathNotFound, false},
      {"C:\\X\\Y", errPathNotFound, false},
      {"C:\\D\\FILE", errPathNotFound, true},
      {"C:\\D\\LINK", errPathNotFound, true},
      {"C:\\D\\FULL", errAccessDenied, true},
      {"C:\\D\\HIDDEN", errAccessDenied, true},
      {"C:\\D\\OUTER", errAccessDenied, true},
      {"C:\\D\\RO", errAccessDenied, true},
      {"C:\\", errAccessDenied, true},
      {"C:\\D\\HERE", 16, true},
      {"A:\\ON.A", errWriteProtected, true},
      {"B:\\X", errDriveNotReady, false},
      {"c:\\d\\empty", 0, false},
      {"C:\\D\\MIXED CASE\\", 0, false},
      {"C:\\D\\OUTER\\INNER", 0, false},
  };
  // OUTER is tried while INNER is still in it and refused; INNER goes in the last row. MIXED CASE
  // also shows that a differing case and a closing backslash are accepted.
  for (const Case& c : cases) EXPECT_EQ(dosRemoveDirectory(c.path), c.code) << c.path;
  EXPECT_EQ(ioStatus(), 0) << "nothing left pending";
  EXPECT_FALSE(pc.exists("C:\\D\\EMPTY"));
  EXPECT_FALSE(pc.exists("C:\\D\\Mixed Case"));
  EXPECT_FALSE(pc.exists("C:\\D\\OUTER\\INNER"));
  // The link and the folder it points to are both in this list: the refusal must touch neither.
  for (const char* kept : {"C:\\D\\FULL\\F", "C:\\D\\HIDDEN\\.state", "C:\\D\\OUTER", "C:\\D\\RO", "C:\\D\\FILE",
                           "C:\\D\\LINK", "C:\\ELSEWHERE", "C:\\D\\HERE", "A:\\ON.A"})
    EXPECT_TRUE(pc.exists(kept)) << kept;
}

TEST(Files, ReachedWithoutLinks) {
  TestPc pc;
  pc.write("C:\\TREE\\App\\data\\table.bin", "t");
  pc.write("C:\\ELSEWHERE\\data\\table.bin", "outside");
  // The linked folder has a data folder of its own, so "Linked\data" does exist, and only the link
  // on the way makes the answer false.
  fs::create_directory_symlink(pc.hostPath("C:\\ELSEWHERE"), pc.hostPath("C:\\TREE\\Linked"));
  fs::create_directory_symlink(pc.hostPath("C:\\TREE\\App\\data"), pc.hostPath("C:\\TREE\\App\\again"));
  fs::create_directory_symlink(pc.hostPath("C:\\TREE"), pc.hostPath("C:\\TREELINK"));
  pc.addDrive('B', pc.root + "/nowhere", false);

  // Links count only below the root, and there even one that stays inside the tree is refused. A
  // dot part is passed over, a dot-dot part is refused though it leads back to App, an empty path
  // means the root itself, and the end must be a folder, not a file.
  struct Case {
    const char* root;
    const char* below;
    bool reached;
  } cases[] = {
      {"C:\\TREE", "App", true},
      {"C:\\TREE", "app\\DATA\\", true},
      {"C:\\TREE", "App\\.\\data", true},
      {"C:\\TREE", "", true},
      {"C:\\TREELINK", "App\\data", true},  // the root may be reached through a link
      {"C:\\TREE", "Linked", false},
      {"C:\\TREE", "Linked\\data", false},
      {"C:\\TREE", "App\\again", false},
      {"C:\\TREE", "App\\data\\table.bin", false},
      {"C:\\TREE", "App\\gone", false},
      {"C:\\TREE", "App\\..\\App", false},
      {"B:\\TREE", "App", false},
  };
  for (const Case& c : cases) EXPECT_EQ(reachedWithoutLinks(c.root, c.below), c.reached) << c.root << " " << c.below;
}

TEST(Files, ReplaceFile) {
  TestPc pc;
  resetIoStatus();
  pc.write("C:\\D\\NEW", "new");
  pc.write("C:\\D\\OLD", "old");
  pc.write("C:\\D\\RO", "r");
  makeReadOnly(pc.hostPath("C:\\D\\RO"));
  pc.makeFolder("C:\\D\\SUB");
  pc.write("A:\\X", "");

  // The row that succeeds comes last because it uses up NEW; the refusals before it must leave NEW
  // and OLD alone.
  struct Case {
    const char* what;
    void (*run)();
    uint16_t code;
  } cases[] = {
      {"missing source", [] { replaceFile("C:\\D\\NONE", "C:\\D\\OLD"); }, errFileNotFound},
      {"source a folder", [] { replaceFile("C:\\D\\SUB", "C:\\D\\OLD"); }, errAccessDenied},
      {"onto a folder", [] { replaceFile("C:\\D\\NEW", "C:\\D\\SUB"); }, errAccessDenied},
      {"onto read-only", [] { replaceFile("C:\\D\\NEW", "C:\\D\\RO"); }, errAccessDenied},
      {"across drives", [] { replaceFile("C:\\D\\NEW", "A:\\X"); }, errNotSameDevice},
      {"in a missing folder", [] { replaceFile("C:\\D\\NEW", "C:\\X\\OLD"); }, errPathNotFound},
      {"over an existing file", [] { replaceFile("c:\\d\\new", "c:\\d\\old"); }, 0},
  };
  for (const Case& c : cases) {
    QuietIo quiet;
    c.run();
    EXPECT_EQ(ioStatus(), c.code) << c.what;
  }
  EXPECT_EQ(pc.read("C:\\D\\OLD"), "new");
  EXPECT_FALSE(pc.exists("C:\\D\\NEW"));
  EXPECT_TRUE(fs::exists(pc.hostPath("C:\\D\\OLD")));  // the old name's case kept
  EXPECT_EQ(pc.read("C:\\D\\RO"), "r");

  // A missing target is created under the name given.
  pc.write("C:\\D\\NEW", "fresh");
  replaceFile("C:\\D\\NEW", "C:\\D\\Made.TXT");
  EXPECT_EQ(pc.read("C:\\D\\Made.TXT"), "fresh");
  uint8_t attribute = 0;
  ASSERT_EQ(getFileAttributes("C:\\D\\MADE.TXT", attribute), 0);
  EXPECT_TRUE(attribute & attrArchive);
}

TEST(Files, ReplaceFileKeepsALinkAndReplacesItsTarget) {
  TestPc pc;
  resetIoStatus();
  // The target lies on another drive (it may be another host file system).
  pc.write("A:\\REAL.INI", "old");
  // Both names given to replaceFile lie on C:, and only the link leads to A:. This must not be
  // refused as a move across drives, unlike the plain case in the test above.
  fs::create_symlink(pc.hostPath("A:\\REAL.INI"), pc.hostPath("C:\\LINK.INI"));
  pc.write("C:\\LINK.$$$", "new");
  replaceFile("C:\\LINK.$$$", "C:\\LINK.INI");
  EXPECT_TRUE(fs::is_symlink(pc.hostPath("C:\\LINK.INI")));
  EXPECT_EQ(pc.read("A:\\REAL.INI"), "new");
  EXPECT_FALSE(pc.exists("C:\\LINK.$$$"));

  // A relative link, and a chain of two.
  pc.write("C:\\SUB\\DEEP.INI", "old");
  // A relative target is resolved by the host from the folder the link is in, hence the host's
  // slash and no drive. TOP leads to MID and MID to DEEP.INI, so the new text must land in the
  // last file while both links stay.
  fs::create_symlink("SUB/DEEP.INI", pc.hostPath("C:\\MID.INI"));
  fs::create_symlink("MID.INI", pc.hostPath("C:\\TOP.INI"));
  pc.write("C:\\TOP.$$$", "newer");
  replaceFile("C:\\TOP.$$$", "C:\\TOP.INI");
  EXPECT_TRUE(fs::is_symlink(pc.hostPath("C:\\TOP.INI")));
  EXPECT_TRUE(fs::is_symlink(pc.hostPath("C:\\MID.INI")));
  EXPECT_EQ(pc.read("C:\\SUB\\DEEP.INI"), "newer");
}

TEST(Files, ReplaceFileThroughALinkToAnotherFileSystem) {
  TestPc pc;
  resetIoStatus();
  struct stat here, shm;
  // The device numbers are compared only when both stats gave a result. They must differ, because
  // a rename cannot cross host file systems, and that is the case this test is after.
  if (stat(pc.root.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm to link to";
  std::string pattern = "/dev/shm/replace-XXXXXX";
  // mkdtemp replaces the X characters in the string itself, so from here on the pattern holds the
  // name of the folder made.
  ASSERT_TRUE(mkdtemp(pattern.data()));
  std::string real = pattern + "/REAL.INI";
  // The temporary stream is closed at the end of the statement, so the text is on the host before
  // the link is used.
  std::ofstream(real) << "old";
  fs::create_symlink(real, pc.hostPath("C:\\LINK.INI"));
  pc.write("C:\\LINK.$$$", "new");
  // A fixed mode makes the comparison below independent of the umask the test runs under.
  fs::permissions(pc.hostPath("C:\\LINK.$$$"), fs::perms(0644));
  setFileAttributes("C:\\LINK.$$$", attrHidden);
  replaceFile("C:\\LINK.$$$", "C:\\LINK.INI");
  EXPECT_EQ(ioStatus(), 0);
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0644)) << "as a rename keeps them";
  uint8_t attribute = 0;
  // Read through the link, so these are the attributes of the file it points to on the other file
  // system.
  EXPECT_EQ(getFileAttributes("C:\\LINK.INI", attribute), 0);
  EXPECT_TRUE(attribute & attrHidden) << "the stored DOS attributes go with the file";
  EXPECT_TRUE(fs::is_symlink(pc.hostPath("C:\\LINK.INI")));
  EXPECT_EQ(pc.read("C:\\LINK.INI"), "new");
  EXPECT_FALSE(pc.exists("C:\\LINK.$$$"));
  // REAL.INI is the one entry allowed here.
  EXPECT_EQ(std::distance(fs::directory_iterator(pattern), fs::directory_iterator()), 1);  // no scratch left
  // The folder lies in /dev/shm, outside the tree of the TestPc, so the test removes it itself.
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace platform
