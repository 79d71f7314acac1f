#include "platform/dos/dir_search.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/dos/file_handles.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(DirSearch, Wildcards) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"WIN.INI", "*.*", true},      {"README", "*.*", true},      {".profile", "*.*", true},
      {"WIN.INI", "*.INI", true},    {"win.ini", "*.INI", true},   {"WIN.INX", "*.INI", false},
      {"README", "*", true},         {"WIN.INI", "*", false},      {"README", "*.", true},
      {"WIN.INI", "W?N.INI", true},  {"WN.INI", "W?N.INI", false}, {"WI.INI", "WI?.INI", true},
      {"WIN.IN", "WIN.IN?", true},   {"WIN.INI", "WIN.I", false},  {"WIN.INI", "WIN.INI", true},
      {"A.B.C", "*.C", true},        {"A.B.C", "A.*", false},      {"A.B.C", "A.B.*", true},
      {"Program Files", "PROG*", true}, {"LONGNAMEFILE.TXT", "LONG*.T*", true},
      {".", "*.*", true},            {"..", "*.*", true},          {".", "*", true},
      {"..", "..", true},            {".", "WIN.*", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

std::vector<std::string> listing(std::string_view pattern, uint8_t mask) {
  std::vector<std::string> names;
  SearchRecord record;
  for (uint16_t code = findFirstFile(pattern, mask, record); code == 0; code = findNextFile(record))
    names.push_back(record.name);
  return names;
}

// A name beyond ASCII reads in code page 437 whatever its place in the
// folder's reading, the first one included.
TEST(DirSearch, ANameBeyondAsciiComesInCodePage437) {
  TestPc pc;
  pc.write("C:\\W\\UNI\xC3\xA9", "x");  // UNIé
  for (const char* pattern : {"C:\\W\\UNI?", "C:\\W\\UNI\x82", "C:\\W\\*.*"})
    EXPECT_EQ(listing(pattern, attrArchive), (std::vector<std::string>{"UNI\x82"})) << pattern;
  pc.write("C:\\W\\PLAIN", "x");
  EXPECT_EQ(listing("C:\\W\\*.*", attrArchive), (std::vector<std::string>{"PLAIN", "UNI\x82"}));
}

void setStoredAttributes(const std::string& host, const char* text) {
  ASSERT_EQ(setxattr(host.c_str(), "user.DOSATTRIB", text, std::strlen(text), 0), 0);
}

TEST(DirSearch, MasksAndOrder) {
  TestPc pc;
  pc.write("C:\\W\\b.txt", "12345");
  pc.write("C:\\W\\A.TXT", "");
  pc.write("C:\\W\\_x", "");
  pc.write("C:\\W\\hid", "");
  pc.write("C:\\W\\sys", "");
  pc.write("C:\\W\\.dot", "");
  pc.write("C:\\W\\bad\xE2\x82\xAC", "");  // not expressible: never found
  pc.makeFolder("C:\\W\\Sub");
  setStoredAttributes(pc.hostPath("C:\\W\\hid"), "0x22");
  setStoredAttributes(pc.hostPath("C:\\W\\sys"), "0x4");

  using Names = std::vector<std::string>;
  struct Case {
    const char* pattern;
    uint8_t mask;
    Names names;
  } cases[] = {
      {"C:\\W\\*.*", 0x00, {"A.TXT", "b.txt", "_x"}},
      {"C:\\W\\*.*", attrArchive | attrReadOnly, {"A.TXT", "b.txt", "_x"}},
      {"C:\\W\\*.*", attrDirectory, {".", "..", "A.TXT", "b.txt", "Sub", "_x"}},
      {"C:\\W\\*.*", attrHidden, {".dot", "A.TXT", "b.txt", "hid", "_x"}},
      {"C:\\W\\*.*", attrSystem, {"A.TXT", "b.txt", "sys", "_x"}},
      {"C:\\W\\*.*", attrAnyEntry, {".", "..", ".dot", "A.TXT", "b.txt", "hid", "Sub", "sys", "_x"}},
      {"C:\\W\\*.TXT", attrDirectory, {"A.TXT", "b.txt"}},
      {"C:\\W\\B.TXT", 0, {"b.txt"}},
      {"C:\\W\\*.*", attrVolumeLabel, {}},
      {"C:\\*.*", attrDirectory, {"W"}},  // no "." and ".." in a drive's root
  };
  for (const Case& c : cases) EXPECT_EQ(listing(c.pattern, c.mask), c.names) << c.pattern << " " << int(c.mask);

  SearchRecord record;
  ASSERT_EQ(findFirstFile("c:/w/B.*", 0, record), 0);
  EXPECT_EQ(record.size, 5u);
  EXPECT_EQ(record.attribute, attrArchive);
  EXPECT_EQ(findNextFile(record), errNoMoreFiles);
  EXPECT_EQ(lastDosError, errNoMoreFiles);
  EXPECT_EQ(record.name, "b.txt");  // left as it was
}

TEST(DirSearch, NotFoundCodes) {
  TestPc pc;
  pc.write("C:\\W\\A.TXT", "");
  pc.removeDrive('A');
  struct Case {
    const char* pattern;
    uint16_t code;
  } cases[] = {
      {"C:\\W\\*.DOC", errNoMoreFiles}, {"C:\\W\\B?.TXT", errNoMoreFiles}, {"C:\\W\\B.TXT", errFileNotFound},
      {"C:\\X\\*.*", errPathNotFound},  {"C:\\W\\A.TXT\\*.*", errPathNotFound},
      {"A:\\*.*", errDriveNotReady},
  };
  for (const Case& c : cases) {
    // The record holds an earlier search with entries still to come: a failed
    // start ends it.
    SearchRecord record;
    ASSERT_EQ(findFirstFile("C:\\W\\*.*", attrAnyEntry, record), 0);
    EXPECT_EQ(findFirstFile(c.pattern, attrAnyEntry, record), c.code) << c.pattern;
    EXPECT_EQ(lastDosError, c.code);
    EXPECT_EQ(findNextFile(record), errNoMoreFiles) << c.pattern;
  }
}

TEST(DirSearch, LongPathsCountWhole) {
  // Paths as long as the host allows: a search takes the whole pattern, as
  // opening and creating take the whole path, so the two always agree.
  TestPc pc;
  const std::string folder = "C:\\" + std::string(60, 'D') + "\\" + std::string(40, 'E');
  pc.write(folder + "\\NOMEINST.DAT", "");
  pc.write(folder + "\\WINDIR.001", "");
  const std::string watched = "C:\\" + std::string(73, 'W');  // 76 characters
  pc.write(watched + "\\A.TXT", "");
  pc.write(watched + "\\B", "");
  struct Case {
    std::string pattern;
    uint16_t code;
    const char* first;
  } cases[] = {
      {folder + "\\NOMEINST.DAT", 0, "NOMEINST.DAT"},
      {folder + "\\NomeInst.dat", 0, "NOMEINST.DAT"},
      {folder + "\\WINDIR.001", 0, "WINDIR.001"},
      {folder + "\\WINDIR.002", errFileNotFound, ""},
      {folder + "\\NOMEINST.DAT" + std::string(80, 'X'), errFileNotFound, ""},
      {watched + "\\*.*", 0, "A.TXT"},
      {watched + "\\*.", 0, "B"},
      {watched + "\\A.TXT" + std::string(69, ' ') + "*", errNoMoreFiles, ""},
  };
  for (const Case& c : cases) {
    SearchRecord record;
    EXPECT_EQ(findFirstFile(c.pattern, attrArchive, record), c.code) << c.pattern;
    if (c.code == 0) {
      EXPECT_EQ(record.name, c.first) << c.pattern;
    }
  }
  std::vector<std::string> names;
  EXPECT_EQ(findAllNames(watched + "\\*.*", attrArchive, names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "B"}));
}

TEST(DirSearch, ArchiveBitFollowsEveryWriter) {
  TestPc pc;
  pc.write("C:\\W\\WIN.INI", "[boot]\r\n");
  pc.write("C:\\W\\SYSTEM.INI", "[386]\r\n");
  pc.write("C:\\W\\OTHER.INI", "x");
  std::string host = pc.hostPath("C:\\W\\WIN.INI");
  uint8_t attribute = 0;

  ASSERT_EQ(getFileAttributes("C:\\W\\WIN.INI", attribute), 0);
  EXPECT_EQ(attribute, attrArchive);  // nothing stored: archive
  for (const char* name : {"C:\\W\\WIN.INI", "C:\\W\\SYSTEM.INI", "C:\\W\\OTHER.INI"})
    ASSERT_EQ(setFileAttributes(name, 0), 0);
  ASSERT_EQ(getFileAttributes("C:\\W\\win.ini", attribute), 0);
  EXPECT_EQ(attribute, 0);

  // Another program appends, another rewrites through a rename.
  { std::ofstream(host, std::ios::app) << "x=1\r\n"; }
  ASSERT_EQ(std::system(("echo y >> '" + pc.hostPath("C:\\W\\SYSTEM.INI") + "'").c_str()), 0);
  EXPECT_EQ(getFileAttributes("C:\\W\\WIN.INI", attribute), 0);
  EXPECT_EQ(attribute, attrArchive);
  EXPECT_EQ(getFileAttributes("C:\\W\\SYSTEM.INI", attribute), 0);
  EXPECT_EQ(attribute, attrArchive);
  EXPECT_EQ(getFileAttributes("C:\\W\\OTHER.INI", attribute), 0);
  EXPECT_EQ(attribute, 0);

  // A copy with the same bytes, times and stored attributes put in its place
  // by a rename is another file (another inode): archive.
  std::string copy = pc.hostPath("C:\\W\\OTHER.NEW");
  fs::copy_file(pc.hostPath("C:\\W\\OTHER.INI"), copy);
  for (const char* key : {"user.DOSATTRIB", "user.DOSATTRIB.stamp"}) {
    char value[128];
    ssize_t length = getxattr(pc.hostPath("C:\\W\\OTHER.INI").c_str(), key, value, sizeof value);
    ASSERT_GT(length, 0);
    ASSERT_EQ(setxattr(copy.c_str(), key, value, static_cast<std::size_t>(length), 0), 0);
  }
  fs::last_write_time(copy, fs::last_write_time(pc.hostPath("C:\\W\\OTHER.INI")));
  ASSERT_EQ(getFileAttributes("C:\\W\\OTHER.NEW", attribute), 0);
  ASSERT_EQ(attribute, attrArchive);  // a new inode already
  fs::rename(copy, pc.hostPath("C:\\W\\OTHER.INI"));
  EXPECT_EQ(getFileAttributes("C:\\W\\OTHER.INI", attribute), 0);
  EXPECT_EQ(attribute, attrArchive);

  // Wine stores hidden alone, without a stamp: archive reads set.
  setStoredAttributes(pc.hostPath("C:\\W\\OTHER.INI"), "0x2");
  EXPECT_EQ(getFileAttributes("C:\\W\\OTHER.INI", attribute), 0);
  EXPECT_EQ(attribute, attrHidden | attrArchive);
}

// What other tools leave in user.DOSATTRIB, without our stamp: hidden and
// system as they say, archive set on files, never on directories unless stored.
TEST(DirSearch, AttributesStoredByOtherTools) {
  TestPc pc;
  struct Case {
    std::string stored;  // empty: nothing stored
    bool directory;
    uint8_t attribute;
  } cases[] = {
      {"", false, attrArchive},
      {"0x0", false, attrArchive},
      {"0x2", false, attrHidden | attrArchive},
      {"0X6", false, attrHidden | attrSystem | attrArchive},
      {"0x20", false, attrArchive},
      {"0x31", false, attrArchive},  // read-only and directory come from the host
      {std::string("0x4\0\3\0\0\0", 8), false, attrSystem | attrArchive},  // Samba's blob
      {"junk", false, attrArchive},
      {"", true, attrDirectory},
      {"0x10", true, attrDirectory},
      {"0x12", true, attrDirectory | attrHidden},
      {"0x30", true, attrDirectory | attrArchive},
  };
  for (const Case& c : cases) {
    std::string host = pc.hostPath("C:\\E");
    fs::remove_all(host);
    if (c.directory)
      pc.makeFolder("C:\\E");
    else
      pc.write("C:\\E", "e");
    if (!c.stored.empty()) {
      ASSERT_EQ(setxattr(host.c_str(), "user.DOSATTRIB", c.stored.data(), c.stored.size(), 0), 0);
    }
    uint8_t attribute = 0xFF;
    ASSERT_EQ(getFileAttributes("C:\\E", attribute), 0);
    EXPECT_EQ(attribute, c.attribute) << c.stored.c_str() << (c.directory ? " folder" : " file");
  }
}

std::string storedText(const std::string& host) {
  char value[64];
  ssize_t length = getxattr(host.c_str(), "user.DOSATTRIB", value, sizeof value);
  return length < 0 ? std::string() : std::string(value, static_cast<std::size_t>(length));
}

// Other tools read the whole attribute byte, read-only and directory included.
TEST(DirSearch, StoredTextIsTheWholeAttributeByte) {
  TestPc pc;
  pc.write("C:\\F", "f");
  pc.write("C:\\.G", "g");
  pc.makeFolder("C:\\D");
  struct Case {
    const char* path;
    uint8_t attribute;
    const char* text;
  } cases[] = {
      {"C:\\F", attrReadOnly | attrHidden | attrArchive, "0x23"},
      {"C:\\F", attrSystem | attrVolumeLabel, "0x4"},
      {"C:\\F", 0, "0x0"},
      {"C:\\.G", 0, "0x0"},  // a dot name reads hidden but stores nothing of it
      {"C:\\D", attrHidden, "0x12"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(setFileAttributes(c.path, c.attribute), 0) << c.path;
    EXPECT_EQ(storedText(pc.hostPath(c.path)), c.text) << c.path << " " << int(c.attribute);
  }
  // Our own write gives the archive bit, and keeps what else was stored.
  ASSERT_EQ(setFileAttributes("C:\\F", attrReadOnly | attrSystem), 0);
  ASSERT_EQ(setFileAttributes("C:\\F", attrSystem), 0);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dosOpen("C:\\F", 2, handle), 0);
  ASSERT_EQ(dosWrite(handle, "x", 1, done), 0);
  ASSERT_EQ(dosClose(handle), 0);
  EXPECT_EQ(storedText(pc.hostPath("C:\\F")), "0x24");
}

TEST(DirSearch, ReadOnlyHiddenSystemAndDirectories) {
  TestPc pc;
  pc.write("C:\\W\\F", "");
  pc.write("C:\\W\\.cfg", "");
  pc.makeFolder("C:\\W\\D");
  uint8_t attribute = 0;

  ASSERT_EQ(setFileAttributes("C:\\W\\F", attrReadOnly | attrHidden | attrSystem | attrArchive), 0);
  EXPECT_FALSE(std::filesystem::status(pc.hostPath("C:\\W\\F")).permissions() == std::filesystem::perms::none);
  EXPECT_EQ(std::filesystem::status(pc.hostPath("C:\\W\\F")).permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
  ASSERT_EQ(getFileAttributes("C:\\W\\F", attribute), 0);
  EXPECT_EQ(attribute, attrReadOnly | attrHidden | attrSystem | attrArchive);
  ASSERT_EQ(setFileAttributes("C:\\W\\F", attrArchive), 0);
  ASSERT_EQ(getFileAttributes("C:\\W\\F", attribute), 0);
  EXPECT_EQ(attribute, attrArchive);
  EXPECT_NE(std::filesystem::status(pc.hostPath("C:\\W\\F")).permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::none);

  ASSERT_EQ(getFileAttributes("C:\\W\\.CFG", attribute), 0);
  EXPECT_EQ(attribute, attrHidden | attrArchive);
  ASSERT_EQ(getFileAttributes("C:\\W\\D", attribute), 0);
  EXPECT_EQ(attribute, attrDirectory);
  EXPECT_EQ(getFileAttributes("C:\\W\\NONE", attribute), errFileNotFound);
  EXPECT_EQ(getFileAttributes("C:\\X\\NONE", attribute), errPathNotFound);
  EXPECT_EQ(setFileAttributes("C:\\W\\NONE", 0), errFileNotFound);
}

TEST(DirSearch, HugeFilesReportTheLargest32BitSize) {
  TestPc pc;
  pc.write("C:\\BIG", "");
  std::filesystem::resize_file(pc.hostPath("C:\\BIG"), 0x100000000ULL + 10);  // sparse
  SearchRecord record;
  ASSERT_EQ(findFirstFile("C:\\BIG", 0, record), 0);
  EXPECT_EQ(record.size, 4294967295u);
}

// A folder large enough to be read on several threads lists every entry as a
// search of that entry alone finds it: same names, order, attributes, sizes.
TEST(DirSearch, LargeFolderListsAsEachEntryAlone) {
  TestPc pc;
  std::vector<std::string> expected;
  for (int i = 0; i < 600; ++i) {
    std::string name = std::string(i % 3 == 0 ? "f" : "F") + std::to_string(i * 7919 % 600) + ".TXT";
    pc.write("C:\\W\\" + name, std::string(static_cast<std::size_t>(i % 5), 'x'));
    expected.push_back(name);
  }
  pc.write("C:\\W\\abc", "");
  pc.write("C:\\W\\ABC", "12");  // the same name in upper case: the upper-case byte first
  // Names alike in their first eight bytes or more, one the start of another,
  // differing in case only past the eighth, or with bytes above 127.
  const char* alike[] = {"LONGNAMEPREFIX", "LONGNAMEPREFIXA", "LONGNAME", "LONGNAM", "longnamex.1",
                         "LONGNAMEX.1", "LONGNAME\xC3\xA9", "\xC3\xA9T\xC3\xA9.TXT", "LONGNAMEZ"};
  for (const char* name : alike) pc.write(std::string("C:\\W\\") + name, "");
  const std::size_t extra = 2 + std::size(alike);
  pc.makeFolder("C:\\W\\SUB");
  fs::create_symlink(pc.hostPath("C:\\W\\GONE"), pc.hostPath("C:\\W\\LINK"));  // never listed
  for (int i = 0; i < 600; i += 4) ASSERT_EQ(setFileAttributes("C:\\W\\" + expected[i], 0), 0);
  for (int i = 0; i < 600; i += 8) pc.write("C:\\W\\" + expected[i], "changed");
  for (int i = 1; i < 600; i += 25) ASSERT_EQ(setFileAttributes("C:\\W\\" + expected[i], attrHidden), 0);
  for (int i = 2; i < 600; i += 25) ASSERT_EQ(setFileAttributes("C:\\W\\" + expected[i], attrSystem), 0);
  for (int i = 3; i < 600; i += 25) ASSERT_EQ(setFileAttributes("C:\\W\\" + expected[i], attrReadOnly), 0);

  for (uint8_t mask : {attrArchive, attrAnyEntry}) {
    SearchRecord record;
    std::vector<std::string> names;
    std::string previous;
    for (uint16_t code = findFirstFile("C:\\W\\*.*", mask, record); code == 0; code = findNextFile(record)) {
      names.push_back(record.name);
      if (record.name == "." || record.name == "..") continue;
      SearchRecord alone;
      ASSERT_EQ(findFirstFile("C:\\W\\" + record.name, attrAnyEntry, alone), 0) << record.name;
      // A search alone finds the first of names alike but for their case.
      if (record.name == "abc" || record.name == "ABC" || record.name == "longnamex.1" ||
          record.name == "LONGNAMEX.1")
        continue;
      EXPECT_EQ(record.attribute, alone.attribute) << record.name;
      EXPECT_EQ(record.size, alone.size) << record.name;
      EXPECT_EQ(record.attribute & (attrHidden | attrSystem | attrDirectory) & ~mask, 0) << record.name;
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
      std::string upperA = a, upperB = b;
      for (char& c : upperA) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (char& c : upperB) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return upperA != upperB ? upperA < upperB : a < b;
    });
    EXPECT_EQ(names, sorted) << int(mask);
    std::size_t plain = 600 - 24 - 24 + extra;  // less the hidden and the system files
    EXPECT_EQ(names.size(), mask == attrArchive ? plain : 600 + extra + 1 + 2) << int(mask);
  }
  uint8_t attribute = 0;
  ASSERT_EQ(getFileAttributes("C:\\W\\" + expected[4], attribute), 0);
  EXPECT_EQ(attribute, 0);  // marked, unchanged
  ASSERT_EQ(getFileAttributes("C:\\W\\" + expected[8], attribute), 0);
  EXPECT_EQ(attribute, attrArchive);  // marked, then changed
}

// The names a walk with findFirstFile and findNextFile gives, and its code.
struct Walk {
  uint16_t code;
  std::vector<std::string> names;
};

Walk walk(std::string_view pattern, uint8_t mask) {
  Walk result{0, {}};
  SearchRecord record;
  result.code = findFirstFile(pattern, mask, record);
  for (uint16_t code = result.code; code == 0; code = findNextFile(record)) result.names.push_back(record.name);
  return result;
}

// Every kind of entry a folder may hold, for the searches that read names only.
void fillMixedFolder(const TestPc& pc) {
  pc.write("C:\\W\\PLAIN.TXT", "plain");
  pc.write("C:\\W\\marked.txt", "m");
  pc.write("C:\\W\\CHANGED.TXT", "c");
  pc.write("C:\\W\\HIDDEN.TXT", "h");
  pc.write("C:\\W\\SYSTEM.DAT", "s");
  pc.write("C:\\W\\BOTH.DAT", "b");
  pc.write("C:\\W\\RO.TXT", "r");
  pc.write("C:\\W\\.dotfile", "");
  pc.write("C:\\W\\WINE.INI", "w");
  pc.write("C:\\W\\junk.ini", "j");
  pc.write("C:\\W\\bad\xE2\x82\xAC.txt", "");  // not expressible
  pc.makeFolder("C:\\W\\SUB");
  pc.makeFolder("C:\\W\\HIDSUB");
  pc.makeFolder("C:\\W\\.dotdir");
  pc.makeFolder("C:\\W\\bad\xE2\x82\xAC");
  ASSERT_EQ(setFileAttributes("C:\\W\\MARKED.TXT", 0), 0);
  ASSERT_EQ(setFileAttributes("C:\\W\\CHANGED.TXT", 0), 0);
  pc.write("C:\\W\\CHANGED.TXT", "changed");
  ASSERT_EQ(setFileAttributes("C:\\W\\HIDDEN.TXT", attrHidden), 0);
  ASSERT_EQ(setFileAttributes("C:\\W\\SYSTEM.DAT", attrSystem | attrArchive), 0);
  ASSERT_EQ(setFileAttributes("C:\\W\\BOTH.DAT", attrHidden | attrSystem), 0);
  ASSERT_EQ(setFileAttributes("C:\\W\\RO.TXT", attrReadOnly), 0);
  ASSERT_EQ(setFileAttributes("C:\\W\\HIDSUB", attrHidden), 0);
  setStoredAttributes(pc.hostPath("C:\\W\\WINE.INI"), "0x2");  // hidden, no stamp
  setStoredAttributes(pc.hostPath("C:\\W\\junk.ini"), "junk");
  fs::create_directory_symlink(pc.hostPath("C:\\W\\SUB"), pc.hostPath("C:\\W\\TOSUB"));
  fs::create_directory_symlink(pc.hostPath("C:\\W\\HIDSUB"), pc.hostPath("C:\\W\\TOHIDSUB"));
  fs::create_symlink(pc.hostPath("C:\\W\\HIDDEN.TXT"), pc.hostPath("C:\\W\\TOHIDDEN.TXT"));
  fs::create_symlink(pc.hostPath("C:\\W\\PLAIN.TXT"), pc.hostPath("C:\\W\\.toplain"));
  fs::create_symlink(pc.hostPath("C:\\W\\GONE"), pc.hostPath("C:\\W\\DANGLING.TXT"));
  fs::create_symlink(pc.hostPath("C:\\W\\GONE"), pc.hostPath("C:\\W\\.dangling"));
}

// A search for names only finds what a walk finds, in the same order, with
// the same code, whatever kinds of entries the folder holds.
TEST(DirSearch, AllNamesAsAWalkFindsThem) {
  TestPc pc;
  fillMixedFolder(pc);
  pc.removeDrive('A');
  const char* patterns[] = {"C:\\W\\*.*", "C:\\W\\*.TXT", "c:/w/?IDDEN.*", "C:\\W\\RO.TXT", "C:\\W\\TOSUB",
                            "C:\\W\\*",   "C:\\*.*",      "C:\\W\\NONE.TXT", "C:\\W\\*.DOC", "C:\\X\\*.*",
                            "A:\\*.*"};
  const uint8_t masks[] = {attrArchive, attrDirectory, attrAnyEntry, attrHidden | attrSystem, 0, attrHidden,
                           attrSystem | attrDirectory, attrVolumeLabel};
  for (const char* pattern : patterns) {
    for (uint8_t mask : masks) {
      Walk expected = walk(pattern, mask);
      std::vector<std::string> names = {"left over"};
      EXPECT_EQ(findAllNames(pattern, mask, names), expected.code) << pattern << " " << int(mask);
      EXPECT_EQ(lastDosError, expected.code);
      EXPECT_EQ(names, expected.names) << pattern << " " << int(mask);
    }
  }
  // The table above must hold the interesting cases: check a few outright.
  std::vector<std::string> names;
  ASSERT_EQ(findAllNames("C:\\W\\*.*", attrArchive, names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"CHANGED.TXT", "junk.ini", "marked.txt", "PLAIN.TXT", "RO.TXT"}));
  ASSERT_EQ(findAllNames("C:\\W\\*.*", attrDirectory, names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "CHANGED.TXT", "junk.ini", "marked.txt", "PLAIN.TXT",
                                             "RO.TXT", "SUB", "TOSUB"}));
}

// A folder large enough to be read on several threads gives the same names
// in the same order as a walk.
TEST(DirSearch, AllNamesOfALargeFolder) {
  TestPc pc;
  fillMixedFolder(pc);
  for (int i = 0; i < 1500; ++i) {
    std::string name = std::string(i % 3 == 0 ? "f" : "F") + std::to_string(i * 7919 % 1500) + ".TXT";
    pc.write("C:\\W\\" + name, "");
    if (i % 25 == 1) {
      ASSERT_EQ(setFileAttributes("C:\\W\\" + name, attrHidden), 0);
    }
    if (i % 25 == 2) {
      ASSERT_EQ(setFileAttributes("C:\\W\\" + name, attrSystem), 0);
    }
    if (i % 25 == 3) pc.makeFolder("C:\\W\\D" + std::to_string(i));
    if (i % 25 == 4) fs::create_symlink(pc.hostPath("C:\\W\\GONE"), pc.hostPath("C:\\W\\L" + std::to_string(i)));
  }
  for (uint8_t mask : {attrArchive, attrDirectory, attrAnyEntry, uint8_t(attrHidden | attrSystem)}) {
    Walk expected = walk("C:\\W\\*.*", mask);
    ASSERT_EQ(expected.code, 0);
    std::vector<std::string> names;
    EXPECT_EQ(findAllNames("C:\\W\\*.*", mask, names), 0);
    EXPECT_EQ(names, expected.names) << int(mask);
  }
}

// A search that clears the archive bits leaves every entry as clearing it
// with setFileAttributes leaves it: the same bytes read back and stored. Its
// record shows the entries as they are afterwards; entries the mask leaves
// out are not written. A folder large enough for several threads, without
// links (through a link the write lands on its target, another entry).
// Whichever way the entries are written (after a read, or, in a folder
// whose files mostly have nothing stored, by a write that only creates),
// the result is the same: a folder of files mostly marked before, and one of
// files mostly never marked with a few stored attributes among them.
TEST(DirSearch, ASearchClearingTheArchiveBitsAsSetFileAttributesDoes) {
  for (int storedEvery : {1, 40}) {
    for (uint8_t mask : {attrAnyEntry, attrArchive}) {
      SCOPED_TRACE("stored every " + std::to_string(storedEvery));
      TestPc pc;
      pc.write("C:\\W\\.dotfile", "");
      pc.write("C:\\W\\WINE.INI", "w");
      setStoredAttributes(pc.hostPath("C:\\W\\WINE.INI"), "0x2");  // hidden, no stamp
      pc.makeFolder("C:\\W\\SUB");
      pc.makeFolder("C:\\W\\HIDSUB");
      ASSERT_EQ(setFileAttributes("C:\\W\\HIDSUB", attrHidden | attrArchive), 0);
      for (int i = 0; i < (storedEvery == 1 ? 700 : 4000); ++i) {
        std::string name = (i % 100 == 7 ? ".F" : "F") + std::to_string(i) + ".TXT";
        pc.write("C:\\W\\" + name, std::string(static_cast<std::size_t>(i % 4), 'x'));
        if (i % 50 == 9) chmod(pc.hostPath("C:\\W\\" + name).c_str(), 0444);  // read-only, nothing stored
        const uint8_t bytes[] = {attrArchive, 0, attrHidden | attrArchive, attrSystem, attrReadOnly | attrArchive};
        if (i % 7 < 5 && (i / 7) % storedEvery == 0) {
          ASSERT_EQ(setFileAttributes("C:\\W\\" + name, bytes[i % 7]), 0);
        }
      }
      std::map<std::string, uint8_t> before;
      SearchRecord record;
      for (uint16_t code = findFirstFile("C:\\W\\*.*", attrAnyEntry, record); code == 0; code = findNextFile(record))
        before[record.name] = record.attribute;

      std::map<std::string, uint8_t> shown;
      for (uint16_t code = findFirstFileClearingArchive("C:\\W\\*.*", mask, record); code == 0;
           code = findNextFile(record))
        shown[record.name] = record.attribute;
      Walk expected = walk("C:\\W\\*.*", mask);
      ASSERT_EQ(shown.size(), expected.names.size()) << int(mask);

      for (const auto& [name, old] : before) {
        if (name == "." || name == "..") continue;
        SCOPED_TRACE(name + " mask " + std::to_string(mask));
        uint8_t now = 0xFF;
        ASSERT_EQ(getFileAttributes("C:\\W\\" + name, now), 0);
        bool kept = shown.count(name) > 0;
        uint8_t wanted = kept ? static_cast<uint8_t>(old & ~attrArchive) : old;
        EXPECT_EQ(now, wanted);
        if (kept) {
          EXPECT_EQ(shown[name], now) << "the record shows the entry as it is now";
        }
      }
    }
  }
}

// Known names are taken by their type and name alone: a known file that has
// become hidden stays in the list, a new hidden one does not; folders and dot
// names stay out whatever is known.
TEST(DirSearch, KnownNamesCostNoAttributeRead) {
  TestPc pc;
  for (const char* name : {"OLD.TXT", "OLDHID.TXT", "NEW.TXT", "NEWHID.TXT", ".DOT"}) pc.write(std::string("C:\\W\\") + name, "x");
  pc.makeFolder("C:\\W\\SUB");
  ASSERT_EQ(setFileAttributes("C:\\W\\OLDHID.TXT", attrHidden), 0);
  ASSERT_EQ(setFileAttributes("C:\\W\\NEWHID.TXT", attrHidden), 0);
  NameSet known;
  for (const char* name : {"OLD.TXT", "OLDHID.TXT", "SUB", ".DOT", "GONE.TXT"}) addName(known, name);
  sealNames(known);
  std::vector<std::string> names;
  ASSERT_EQ(findAllNames("C:\\W\\*.*", attrArchive, names, &known), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"NEW.TXT", "OLD.TXT", "OLDHID.TXT"}));
  ASSERT_EQ(findAllNames("C:\\W\\*.*", attrArchive, names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"NEW.TXT", "OLD.TXT"}));
}

// A known list in the order of a listing (as the tracker writes one) hands
// its names out of the list, merged with the names it lacks; the result is
// the one a known list of the same names in another order gives, whatever
// the known entries have become: hidden (still listed), a folder, a link to
// nowhere or gone (not listed), and with the new names among them. Large
// enough for the new names to be read on several threads.
TEST(DirSearch, KnownNamesInListingOrderGiveTheSameNames) {
  TestPc pc;
  for (int i = 0; i < 1200; ++i) pc.write("C:\\W\\" + std::string(i % 3 ? "F" : "f") + std::to_string(i) + ".TXT", "");
  std::vector<std::string> listed;
  ASSERT_EQ(findAllNames("C:\\W\\*.*", attrArchive, listed), 0);
  listed.push_back(listed.back());  // a line twice is one name still
  NameSet inOrder, reversed;
  for (const std::string& name : listed) addName(inOrder, name);
  for (auto name = listed.rbegin(); name != listed.rend(); ++name) addName(reversed, *name);
  sealNames(inOrder);
  sealNames(reversed);

  for (int i = 0; i < 1200; i += 37) {
    std::string name = "C:\\W\\" + std::string(i % 3 ? "F" : "f") + std::to_string(i) + ".TXT";
    switch (i % 4) {
      case 0: ASSERT_EQ(setFileAttributes(name, attrHidden), 0); break;
      case 1: fs::remove(pc.hostPath(name)); pc.makeFolder(name); break;
      case 2: fs::remove(pc.hostPath(name)); fs::create_symlink(pc.hostPath("C:\\W\\GONE"), pc.hostPath(name)); break;
      default: fs::remove(pc.hostPath(name));
    }
  }
  for (int i = 0; i < 600; ++i) {
    std::string name = "C:\\W\\" + std::string(i % 2 ? "N" : "f") + std::to_string(i) + (i % 5 ? ".TXT" : ".txt");
    if (i % 3 == 0) name = "C:\\W\\F" + std::to_string(i) + "A.TXT";
    pc.write(name, "");
    if (i % 11 == 0) {
      ASSERT_EQ(setFileAttributes(name, attrHidden), 0);
    }
  }
  pc.write("C:\\W\\.DOT", "");

  std::vector<std::string> fromList, fromSet;
  ASSERT_EQ(findAllNames("C:\\W\\*.*", attrArchive, fromList, &inOrder), 0);
  ASSERT_EQ(findAllNames("C:\\W\\*.*", attrArchive, fromSet, &reversed), 0);
  EXPECT_EQ(fromList, fromSet);
  EXPECT_EQ(std::count(fromList.begin(), fromList.end(), "F37.TXT"), 0) << "a folder now";
  EXPECT_EQ(std::count(fromList.begin(), fromList.end(), "f111.TXT"), 0) << "gone";
  EXPECT_EQ(std::count(fromList.begin(), fromList.end(), "F148.TXT"), 1) << "known, hidden since";
  EXPECT_EQ(std::count(fromList.begin(), fromList.end(), "N5.txt"), 1);
  EXPECT_EQ(std::count(fromList.begin(), fromList.end(), "F33A.TXT"), 0) << "new and hidden";

  // With directories asked for, the dots come first and the folders count.
  ASSERT_EQ(findAllNames("C:\\W\\*.*", attrDirectory, fromList, &inOrder), 0);
  ASSERT_EQ(findAllNames("C:\\W\\*.*", attrDirectory, fromSet, &reversed), 0);
  EXPECT_EQ(fromList, fromSet);
  ASSERT_GE(fromList.size(), 2u);
  EXPECT_EQ(fromList[0], ".");
  EXPECT_EQ(std::count(fromList.begin(), fromList.end(), "F37.TXT"), 1);
}

// Names handed one by one come as the list has them, and none when the
// search fails.
TEST(DirSearch, AllNamesHandedOneByOne) {
  TestPc pc;
  fillMixedFolder(pc);
  for (const char* pattern : {"C:\\W\\*.*", "C:\\W\\SUB\\*.*", "C:\\W\\NONE.TXT", "C:\\X\\*.*"}) {
    for (uint8_t mask : {attrArchive, attrDirectory}) {
      std::vector<std::string> listed, handed;
      uint16_t code = findAllNames(pattern, mask, listed);
      EXPECT_EQ(findAllNames(pattern, mask, [&](std::string_view name) { handed.emplace_back(name); }), code);
      EXPECT_EQ(handed, listed) << pattern << " " << int(mask);
    }
  }
}

// A folder's state moves with every entry made, removed or renamed in it,
// and with nothing written to its entries' attributes. Each change waits for
// the next tick of a coarse clock first, as kernels without fine folder times
// would need to tell it.
TEST(DirSearch, FolderStateMovesWithTheEntriesOnly) {
  TestPc pc;
  pc.write("C:\\W\\A.TXT", "a");
  pc.makeFolder("C:\\W\\SUB");
  EXPECT_FALSE(folderStateOf("C:\\NONE").known);
  EXPECT_FALSE(folderStateOf("C:\\W\\A.TXT").known);
  EXPECT_TRUE(folderStateOf("C:").known);
  EXPECT_TRUE(folderStateOf("C:\\").known);
  EXPECT_NE(folderStateOf("C:\\W"), folderStateOf("C:\\W\\SUB"));
  EXPECT_EQ(folderStateOf("C:\\W"), folderStateOf("c:\\w\\"));

  auto tick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
  const FolderState start = folderStateOf("C:\\W");
  ASSERT_TRUE(start.known);
  tick();
  SearchRecord record;
  ASSERT_EQ(findFirstFileClearingArchive("C:\\W\\*.*", attrAnyEntry, record), 0);
  ASSERT_EQ(setFileAttributes("C:\\W\\A.TXT", attrHidden | attrSystem), 0);
  ASSERT_EQ(setFileAttributes("C:\\W\\SUB", attrHidden), 0);
  pc.write("C:\\W\\SUB\\INNER.TXT", "i");
  EXPECT_EQ(folderStateOf("C:\\W"), start) << "attribute writes and changes further down";

  const std::string w = pc.hostPath("C:\\W");
  const std::function<void()> changes[] = {
      [&] { pc.write("C:\\W\\B.TXT", "b"); },
      [&] { fs::rename(w + "/B.TXT", w + "/C.TXT"); },
      [&] { fs::remove(w + "/C.TXT"); },
      [&] { pc.makeFolder("C:\\W\\NEW"); },
  };
  FolderState before = start;
  for (const auto& change : changes) {
    tick();
    change();
    FolderState after = folderStateOf("C:\\W");
    EXPECT_TRUE(after.known);
    EXPECT_NE(after, before);
    before = after;
  }
}

// A dot name reads hidden by itself; writing an entry's bits keeps that
// hidden bit out of what is stored unless it was stored already, so a
// dot-named link does not hide the file it points to.
TEST(DirSearch, ADotNameHidesItsOwnEntryOnly) {
  TestPc pc;
  pc.write("C:\\W\\PLAIN.TXT", "plain");
  pc.write("C:\\W\\.dotfile", "");
  pc.write("C:\\W\\.stored", "");
  fs::create_symlink(pc.hostPath("C:\\W\\PLAIN.TXT"), pc.hostPath("C:\\W\\.toplain"));
  setStoredAttributes(pc.hostPath("C:\\W\\.stored"), "0x26");  // hidden and system stored
  SearchRecord record;
  for (uint16_t code = findFirstFileClearingArchive("C:\\W\\*.*", attrAnyEntry, record); code == 0;
       code = findNextFile(record)) {
  }
  auto attributes = [](const char* path) {
    uint8_t attribute = 0xFF;
    EXPECT_EQ(getFileAttributes(path, attribute), 0) << path;
    return attribute;
  };
  EXPECT_EQ(attributes("C:\\W\\PLAIN.TXT"), 0);
  EXPECT_EQ(attributes("C:\\W\\.toplain"), attrHidden);
  EXPECT_EQ(attributes("C:\\W\\.dotfile"), attrHidden);
  EXPECT_EQ(attributes("C:\\W\\.stored"), attrHidden | attrSystem);
  ASSERT_EQ(setFileAttributes("C:\\W\\.toplain", attrHidden | attrReadOnly), 0);
  EXPECT_EQ(attributes("C:\\W\\PLAIN.TXT"), attrReadOnly);
  EXPECT_EQ(walk("C:\\W\\*.*", attrArchive).names, std::vector<std::string>{"PLAIN.TXT"});
  ASSERT_EQ(setFileAttributes("C:\\W\\.stored", attrSystem), 0);
  ASSERT_EQ(setFileAttributes("C:\\W\\.stored", attrHidden | attrSystem), 0);
  EXPECT_EQ(attributes("C:\\W\\.stored"), attrHidden | attrSystem) << "still hidden by its name";
}

}  // namespace
}  // namespace platform
