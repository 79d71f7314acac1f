/*
 * Exercises the DOS handle calls against real host files: the tests lay out drives on a TestPc,
 * make the calls, then compare both the DOS codes and what the host folders hold afterwards.
 * Refusals are mostly driven by tables of cases, where the order of the checks decides which code
 * wins when several would fit. The handle table and the verify flag are shared by the whole
 * process, so the tests close the handles they open and put the flag back. Where openHostFile is
 * called directly there is no handle, and the raw descriptor is closed with the host's close.
 */
#include "platform/dos/file_handles.h"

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
#include "platform/dos/test_host_files.h"
#include "platform/io_status.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

/// The names in a host folder, sorted.
std::vector<std::string> namesIn(const std::string& host) {
  // Lists the host's own names, not DOS ones, so a leftover scratch file or a wrong spelling shows
  // up. Directory iteration has no fixed order; the sort makes the result comparable with a
  // literal list.
  std::vector<std::string> names;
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
  // Written before the drive's folder turns read-only, from which point A: counts as
  // write-protected.
  pc.write("A:\\ON.A", "abc");
  makeReadOnly(pc.hostOf('A'));  // a diskette with its tab open
  pc.addDrive('B', pc.root + "/nowhere", false);
}

// The codes of dosOpen, then those of an emptying create. A read-only file is refused from its
// host mode before the host's open is tried, which is why the result holds for root too.
TEST(FileHandles, OpenCodes) {
  TestPc pc;
  makeOpenCases(pc);

  // Mode 3 is within the three bits that dosOpen keeps but above openForReadWrite, so it is
  // refused before the path is looked at.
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
    // Only a successful open has a handle to give back.
    if (c.code == 0) {
      EXPECT_EQ(dosClose(handle), 0);
    }
  }

  // A create that empties what is there, as createText makes it.
  OpenedFile created;
  // RO must be refused before the host's open, since that open would truncate the file. None of
  // these four calls succeeds, so no descriptor is left to close.
  EXPECT_EQ(openHostFile("C:\\D\\RO", OpenPurpose::create, created), errAccessDenied);
  EXPECT_EQ(openHostFile("A:\\NEW", OpenPurpose::create, created), errWriteProtected);
  EXPECT_EQ(openHostFile("C:\\X\\NEW", OpenPurpose::create, created), errPathNotFound);
  EXPECT_EQ(openHostFile("C:\\D", OpenPurpose::create, created), errAccessDenied);
}

// The open of a copy's source: the codes of dosOpen for what is a file or
// missing, and 5 at once for a pipe, a device or a socket in a file's place,
// which are never waited for (a pipe without a writer would hold a plain
// open for reading for ever).
TEST(FileHandles, OpenRegularRefusesWhatIsNoFileWithoutWaiting) {
  TestPc pc;
  makeOpenCases(pc);
  // Larger than a 16-bit count can express, so the file takes more than one dosRead and its size
  // needs the 32-bit field.
  pc.write("C:\\D\\BIG", std::string(70000, 'b'));
  ASSERT_EQ(mkfifo(pc.hostPath("C:\\D\\PIPE").c_str(), 0644), 0);
  // The link leads to a character device: the host opens it without trouble, and only the look at
  // the file's type refuses it.
  fs::create_symlink("/dev/null", pc.hostPath("C:\\D\\NULL"));

  // The size and the read-only bit count only in rows with code 0; the refused rows just fill the
  // fields.
  struct Case {
    const char* path;
    uint8_t mode;
    uint16_t code;
    uint32_t size;
    bool readOnly;
  } cases[] = {
      {"C:\\D\\BIG", openForReading, 0, 70000, false},
      {"c:\\d\\ro", openForReading, 0, 3, true},
      {"C:\\D\\RO", openForReadWrite, errAccessDenied, 0, false},
      {"C:\\D\\NONE", openForReading, errFileNotFound, 0, false},
      {"C:\\D", openForReading, errAccessDenied, 0, false},
      {"C:\\D\\PIPE", openForReading, errAccessDenied, 0, false},
      {"C:\\D\\PIPE", openForReadWrite, errAccessDenied, 0, false},
      {"C:\\D\\NULL", openForReading, errAccessDenied, 0, false},
      {"A:\\ON.A", openForWriting, errWriteProtected, 0, false},
  };
  for (const Case& c : cases) {
    uint16_t handle = 0;
    RegularFile found;
    EXPECT_EQ(dosOpenRegular(c.path, c.mode, handle, found), c.code) << c.path << " " << int(c.mode);
    // A refused open leaves `found` unset and gives no handle, so there is nothing more to compare
    // or close.
    if (c.code != 0) continue;
    EXPECT_EQ(found.size, c.size) << c.path;
    EXPECT_EQ(found.readOnly, c.readOnly) << c.path;
    // It reads as any open file: to its end, then nothing.
    std::string bytes(60000, '\0');
    uint32_t total = 0;
    // The starting 1 only gets the loop going; dosRead overwrites it before it could be added. For
    // BIG the reads give 60000, 10000 and 0, which add up to 70000.
    for (uint16_t done = 1; done > 0; total += done) ASSERT_EQ(dosRead(handle, bytes.data(), 60000, done), 0);
    EXPECT_EQ(total, c.size) << c.path;
    EXPECT_EQ(dosClose(handle), 0);
  }
}

// A create beside a path: only where the path names nothing, under the name
// as given; what is there, at the path or under the name, stays as it was.
TEST(FileHandles, CreateNewBesideAPathThatNamesNothing) {
  TestPc pc;
  makeOpenCases(pc);
  // Takes the scratch name while C:\D\TAKEN itself stays free, so that row gets 80 with
  // `pathTaken` false.
  pc.write("C:\\D\\TAKEN.~S", "leftover");
  // Code 80 has two meanings here, and `pathTaken` tells them apart. The look at the path comes
  // before the other checks, so a folder or a read-only file there also gives 80, where
  // dosCreateNew would give 5.
  struct Case {
    const char* path;
    const char* name;
    uint16_t code;
    bool pathTaken;
  } cases[] = {
      {"C:\\D\\NEW", "NEW.~S", 0, false},
      {"c:\\d\\file", "FILE.~S", errFileExists, true},
      {"C:\\D\\ro", "RO.~S", errFileExists, true},
      {"C:\\D", "D.~S", errFileExists, true},
      {"C:\\D\\TAKEN", "TAKEN.~S", errFileExists, false},
      {"C:\\X\\NEW", "NEW.~S", errPathNotFound, false},
      {"A:\\NEW", "NEW.~S", errWriteProtected, false},
      {"B:\\NEW", "NEW.~S", errDriveNotReady, false},
  };
  for (const Case& c : cases) {
    uint16_t handle = 0;
    // Starts as the opposite of what is expected, so the comparison fails unless the call really
    // sets it.
    bool taken = !c.pathTaken;
    EXPECT_EQ(dosCreateNewBeside(c.path, c.name, attrArchive | attrReadOnly, handle, taken), c.code) << c.path;
    EXPECT_EQ(taken, c.pathTaken) << c.path;
    if (c.code != 0) continue;
    uint16_t done = 0;
    EXPECT_EQ(dosWrite(handle, "new", 3, done), 0) << "writable although read-only";
    EXPECT_EQ(dosClose(handle), 0);
  }
  EXPECT_EQ(pc.read("C:\\D\\NEW.~S"), "new");
  uint8_t attribute = 0;
  EXPECT_EQ(getFileAttributes("C:\\D\\NEW.~S", attribute), 0);
  EXPECT_EQ(attribute, attrArchive | attrReadOnly);
  // The path only picks the folder and must be free; nothing is made under it.
  EXPECT_FALSE(pc.exists("C:\\D\\NEW"));
  EXPECT_EQ(pc.read("C:\\D\\TAKEN.~S"), "leftover");
  EXPECT_EQ(namesIn(pc.hostPath("C:\\D")), (std::vector<std::string>{"FILE", "NEW.~S", "RO", "TAKEN.~S"}));
}

// A create that makes only new files: whatever is there stays as it was.
TEST(FileHandles, CreateNewCodes) {
  TestPc pc;
  makeOpenCases(pc);
  // A read-only file or a folder gives 5 and a file on the protected drive gives the write-protect
  // code, although each exists: those checks come before the one for 80.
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
  // The refused creates must not have emptied anything.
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
  EXPECT_EQ(dosCreateNew("C:\\D\\NEW", attrArchive, handle), errFileExists);

  // Hidden has to be stored with the file, unlike archive alone, which a new file shows with
  // nothing stored.
  ASSERT_EQ(dosCreateNew("C:\\D\\HIDDEN", attrHidden | attrArchive, handle), 0);
  ASSERT_EQ(dosClose(handle), 0);
  ASSERT_EQ(getFileAttributes("C:\\D\\HIDDEN", attribute), 0);
  EXPECT_EQ(attribute, attrHidden | attrArchive);
}

// A file made without a name is seen only once it is named, under a name
// that was free; closed without one, it leaves nothing.
TEST(FileHandles, UnnamedFiles) {
  TestPc pc;
  makeOpenCases(pc);
  // dosCreateNew serves as the reference instead of listed codes. It refuses each of these paths,
  // so the comparison makes no file and leaves no handle open.
  for (const char* path : {"C:\\D\\FILE", "C:\\D\\RO", "C:\\D", "A:\\ON.A", "A:\\NEW", "C:\\X\\NEW", "B:\\X"}) {
    uint16_t unnamed = 0, named = 0;
    EXPECT_EQ(dosCreateUnnamed(path, unnamed), dosCreateNew(path, attrArchive, named)) << path;
  }
  uint16_t handle = 0, done = 0;
  // Needs /proc and a host file system that can make unnamed files; without them the call returns
  // errInvalidFunction and the test stops here.
  ASSERT_EQ(dosCreateUnnamed("C:\\D\\NEW", handle), 0);
  ASSERT_EQ(dosWrite(handle, "new", 3, done), 0);
  EXPECT_EQ(namesIn(pc.hostPath("C:\\D")), (std::vector<std::string>{"FILE", "RO"})) << "nothing to see while it is written";
  pc.write("C:\\D\\TAKEN", "mine");
  // A refused name leaves the handle open and still unnamed, so the next attempt can succeed with
  // the same data.
  EXPECT_EQ(dosNameUnnamed(handle, "C:\\D\\TAKEN"), errFileExists);
  EXPECT_EQ(pc.read("C:\\D\\TAKEN"), "mine");
  ASSERT_EQ(dosNameUnnamed(handle, "c:\\d\\NEW"), 0);
  EXPECT_EQ(dosNameUnnamed(handle, "C:\\D\\AGAIN"), errInvalidHandle) << "named once";
  ASSERT_EQ(dosClose(handle), 0);
  EXPECT_EQ(pc.read("C:\\D\\NEW"), "new");
  uint8_t attribute = 0;
  ASSERT_EQ(getFileAttributes("C:\\D\\NEW", attribute), 0);
  EXPECT_EQ(attribute, attrArchive);

  // Closed without a name, the file has no directory entry to keep it, and the host drops it with
  // its last descriptor.
  ASSERT_EQ(dosCreateUnnamed("C:\\D\\GONE", handle), 0);
  ASSERT_EQ(dosWrite(handle, "gone", 4, done), 0);
  ASSERT_EQ(dosClose(handle), 0);
  EXPECT_EQ(namesIn(pc.hostPath("C:\\D")), (std::vector<std::string>{"FILE", "NEW", "RO", "TAKEN"}));
}

// A link that points nowhere names no file yet: both creates make its target.
TEST(FileHandles, CreatesThroughALinkThatPointsNowhere) {
  TestPc pc;
  pc.makeFolder("C:\\D");
  // T1 and T2 do not exist, so both links dangle. The links are entries all the same, so the open
  // goes without O_EXCL, which would refuse a link instead of following it.
  fs::create_symlink(pc.hostPath("C:\\D\\T1"), pc.hostPath("C:\\D\\L1"));
  fs::create_symlink(pc.hostPath("C:\\D\\T2"), pc.hostPath("C:\\D\\L2"));
  OpenedFile created;
  ASSERT_EQ(openHostFile("C:\\D\\L1", OpenPurpose::create, created), 0);
  ASSERT_EQ(write(created.fd, "one", 3), 3);
  ASSERT_EQ(close(created.fd), 0);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateNew("C:\\D\\L2", attrArchive, handle), 0);
  ASSERT_EQ(dosWrite(handle, "two", 3, done), 0);
  ASSERT_EQ(dosClose(handle), 0);
  // The target was made through the link; the link was not replaced by a file.
  EXPECT_TRUE(fs::is_symlink(pc.hostPath("C:\\D\\L1")));
  EXPECT_EQ(pc.read("C:\\D\\T1"), "one");
  EXPECT_EQ(pc.read("C:\\D\\T2"), "two");
}

// A file emptied by a create gets its archive bit back; one made new has it
// without anything stored.
TEST(FileHandles, CreateOverAFileWithoutTheArchiveBitSetsIt) {
  TestPc pc;
  pc.write("C:\\OLD", "old");
  // Hidden alone, which takes the archive bit away so that its return can be seen.
  ASSERT_EQ(setFileAttributes("C:\\OLD", attrHidden), 0);
  OpenedFile created;
  ASSERT_EQ(openHostFile("C:\\OLD", OpenPurpose::create, created), 0);
  uint8_t attribute = 0;
  ASSERT_EQ(getFileAttributes("C:\\OLD", attribute), 0);
  EXPECT_EQ(attribute, attrHidden | attrArchive) << "already while it is open";
  // A plain close marks nothing, so the bit must come from openHostFile itself.
  ASSERT_EQ(close(created.fd), 0);
  EXPECT_EQ(pc.read("C:\\OLD"), "");
}

TEST(FileHandles, HandlesReadAndWrite) {
  TestPc pc;
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateNew("C:\\NEW.DAT", attrArchive, handle), 0);
  EXPECT_GE(handle, 5);
  ASSERT_EQ(dosWrite(handle, "hello, world", 12, done), 0);
  EXPECT_EQ(done, 12);
  ASSERT_EQ(dosClose(handle), 0);
  // Closing frees the slot, so a second close finds no open file behind the number.
  EXPECT_EQ(dosClose(handle), errInvalidHandle);
  EXPECT_EQ(pc.read("C:\\NEW.DAT"), "hello, world");
  EXPECT_TRUE(fs::exists(pc.hostOf('C') + "/NEW.DAT"));  // the name as written

  char buffer[32];
  ASSERT_EQ(dosOpen("C:\\new.dat", openForReading, handle), 0);
  // Refused by the mode kept with the handle, before any host write.
  EXPECT_EQ(dosWrite(handle, "x", 1, done), errAccessDenied);
  ASSERT_EQ(dosRead(handle, buffer, 5, done), 0);
  EXPECT_EQ(std::string(buffer, done), "hello");
  // Asks for 32 bytes with 7 left: the pointer stands at 5 of 12, and a short count at the end is
  // no error.
  ASSERT_EQ(dosRead(handle, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(std::string(buffer, done), ", world");
  ASSERT_EQ(dosRead(handle, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(dosClose(handle), 0);

  // A write of nothing ends the file where the file pointer stands.
  ASSERT_EQ(dosOpen("C:\\NEW.DAT", openForReadWrite, handle), 0);
  // Moves the pointer to 5, so the empty write that follows cuts the 12 bytes down to "hello".
  ASSERT_EQ(dosRead(handle, buffer, 5, done), 0);
  ASSERT_EQ(dosWrite(handle, buffer, 0, done), 0);
  ASSERT_EQ(dosClose(handle), 0);
  EXPECT_EQ(pc.read("C:\\NEW.DAT"), "hello");

  // No file is open at 99, and 2 is below the first file handle, among the standard devices.
  EXPECT_EQ(dosRead(99, buffer, 1, done), errInvalidHandle);
  EXPECT_EQ(dosWrite(2, buffer, 1, done), errInvalidHandle);
}

TEST(FileHandles, WritingGivesTheArchiveBitAndCreateKeepsAttributes) {
  TestPc pc;
  pc.write("C:\\OLD", "old");
  ASSERT_EQ(setFileAttributes("C:\\OLD", attrHidden), 0);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosOpen("C:\\OLD", openForWriting, handle), 0);
  ASSERT_EQ(dosWrite(handle, "new", 3, done), 0);  // same size, maybe the same tick
  // The close sets the archive bit itself because the handle was written and not made by a create;
  // it does not depend on the file's time having changed.
  ASSERT_EQ(dosClose(handle), 0);
  uint8_t attribute = 0;
  ASSERT_EQ(getFileAttributes("C:\\OLD", attribute), 0);
  EXPECT_EQ(attribute, attrHidden | attrArchive);

  ASSERT_EQ(dosCreateNew("C:\\RO.NEW", attrReadOnly | attrArchive, handle), 0);
  EXPECT_EQ(dosWrite(handle, "data", 4, done), 0);  // the new handle still writes
  EXPECT_EQ(done, 4);
  ASSERT_EQ(dosClose(handle), 0);
  ASSERT_EQ(getFileAttributes("C:\\RO.NEW", attribute), 0);
  EXPECT_EQ(attribute, attrReadOnly | attrArchive);
}

TEST(FileHandles, AFullDiskIsAShortWrite) {
  TestPc pc;
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateNew("C:\\FULL", attrArchive, handle), 0);
  // A file-size limit stands in for a full disk, as dosWrite treats both errors alike. Only the
  // soft limit is lowered, so it can be raised again without privileges.
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The host takes 10 of the 16 bytes and refuses the other 6, which ends as code 0 with 10 done.
  // dosWrite ignores SIGXFSZ first; otherwise the signal would end the process.
  uint16_t code = dosWrite(handle, "0123456789abcdef", 16, done);
  uint16_t second = 0, secondDone = 0;
  second = dosWrite(handle, "x", 1, secondDone);
  // Restored before the checks, so that a failing one does not leave the limit in force for what
  // runs later.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(done, 10);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(secondDone, 0);
  EXPECT_EQ(dosClose(handle), 0);
}

TEST(FileHandles, VerifiedClose) {
  TestPc pc;
  setVerifyFlag(true);
  EXPECT_TRUE(verifyFlag());
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosCreateNew("A:\\MOVED", attrArchive, handle), 0);
  ASSERT_EQ(dosWrite(handle, "abc", 3, done), 0);
  // With the flag on, this close also flushes the written file, and a failed flush would show in
  // its code.
  EXPECT_EQ(dosClose(handle), 0);
  setVerifyFlag(false);
  EXPECT_EQ(pc.read("A:\\MOVED"), "abc");
}

TEST(FileHandles, SeekAndAttributesOfAnOpenFile) {
  TestPc pc;
  pc.write("C:\\TEN", "0123456789");
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosOpen("C:\\TEN", openForReading, handle), 0);
  // The rows depend on their order, as each starts where the last one left the pointer: 10, 3, 5,
  // 4, two refusals that leave it at 4, then 0.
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
    // A value no row expects, so a position left unset would be noticed.
    uint32_t position = 77;
    EXPECT_EQ(dosSeek(handle, c.origin, c.offset, position), c.code) << int(c.origin) << " " << c.offset;
    if (c.code == 0) {
      EXPECT_EQ(position, c.position) << int(c.origin) << " " << c.offset;
    }
  }
  char byte = 0;
  // Reads the first byte, which shows that the last seek, 10 back from the end, really moved the
  // file's pointer.
  ASSERT_EQ(dosRead(handle, &byte, 1, done), 0);
  EXPECT_EQ(byte, '0');
  // The open file's attributes, as its path gives them.
  ASSERT_EQ(setFileAttributes("C:\\TEN", attrReadOnly | attrHidden), 0);
  // The handle was opened before the attributes changed, so it must report them as they are now,
  // not as they were at the open.
  uint8_t attribute = 0, byPath = 0;
  ASSERT_EQ(getHandleAttributes(handle, attribute), 0);
  ASSERT_EQ(getFileAttributes("C:\\TEN", byPath), 0);
  EXPECT_EQ(attribute, byPath);
  EXPECT_EQ(attribute & (attrReadOnly | attrHidden), attrReadOnly | attrHidden);
  ASSERT_EQ(dosClose(handle), 0);
  uint32_t position = 0;
  EXPECT_EQ(dosSeek(handle, 0, 0, position), errInvalidHandle);
  EXPECT_EQ(getHandleAttributes(handle, attribute), errInvalidHandle);
}

}  // namespace
}  // namespace platform
