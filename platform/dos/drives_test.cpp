#include "platform/dos/drives.h"

#include <sys/mount.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/dos/file_handles.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

TEST(Drives, ResolvesDosPaths) {
  TestPc pc;
  pc.write("C:\\Windows\\System.ini", "x");
  pc.write("C:\\Windows\\system.INI", "y");  // an exact spelling wins
  pc.write("C:\\Windows\\Win.ini", "z");
  pc.write("C:\\gi\xC3\xA0\\f", "");          // già on the host
  pc.makeFolder("C:\\Data\\Sub");
  std::string c = pc.hostOf('C');
  std::filesystem::current_path(c + "/Data");

  struct Case {
    std::string_view path;
    uint16_t error;
    const char* host;  // relative to C:'s folder
    bool exists;
  } cases[] = {
      {"C:\\WINDOWS\\WIN.INI", 0, "/Windows/Win.ini", true},
      {"c:/windows/win.ini", 0, "/Windows/Win.ini", true},
      {"C:\\Windows\\system.INI", 0, "/Windows/system.INI", true},
      {"C:\\Windows\\System.ini", 0, "/Windows/System.ini", true},
      {"C:\\WINDOWS\\NOMEINST.DAT", 0, "/Windows/NOMEINST.DAT", false},
      {"C:\\GI\x85\\F", 0, "/gi\xC3\xA0/f", true},  // già
      {"C:\\Windows\\..\\Data\\.\\Sub", 0, "/Data/Sub", true},
      {"Sub", 0, "/Data/Sub", true},
      {"..\\Windows\\Win.ini", 0, "/Windows/Win.ini", true},
      {"\\Windows", 0, "/Windows", true},
      {"C:\\..", errPathNotFound, "", false},
      {"C:\\Data\\..\\..\\Windows", errPathNotFound, "", false},
      {"C:\\Missing\\File", errPathNotFound, "", false},
      {"C:\\Windows\\Win.ini\\X", errPathNotFound, "", false},
      {"Q:\\FILE", errDriveNotReady, "", false},
      // A path ends at its first NUL byte, as DOS reads it.
      {std::string_view("C:\\..\0x", 7), errPathNotFound, "", false},
      {std::string_view("C:\\WINDOWS\\WIN.INI\0\\..\\..", 25), 0, "/Windows/Win.ini", true},
  };
  for (const Case& t : cases) {
    ResolvedPath r = resolvePath(t.path);
    EXPECT_EQ(r.error, t.error) << t.path;
    if (t.error == 0) {
      EXPECT_EQ(r.host, c + t.host) << t.path;
      EXPECT_EQ(r.exists, t.exists) << t.path;
    }
  }
  ResolvedPath root = resolvePath("C:\\Data\\..");
  EXPECT_TRUE(root.isRoot);
  EXPECT_EQ(root.host, c);
  EXPECT_EQ(resolvePath("a:\\x").drive, 'A');
}

// What a resolution saw of the entry stands for a stat only where it is one.
TEST(Drives, TheEntryAsTheResolutionSawIt) {
  TestPc pc;
  pc.write("C:\\D\\FILE", "abcd");
  std::filesystem::create_symlink(pc.hostPath("C:\\D\\FILE"), pc.hostPath("C:\\D\\LINK"));
  struct Case {
    const char* path;
    bool known;
  } cases[] = {
      {"C:\\D\\FILE", true}, {"C:\\D", true},        {"C:\\D\\LINK", false},  // a link is followed by a stat
      {"c:\\d\\file", false},  // a match in another case is no stat of its own
      {"C:\\D\\NONE", false}, {"C:\\", false},     {"C:\\D\\.", false},
  };
  for (const Case& c : cases) {
    ResolvedPath resolved = resolvePath(c.path);
    ASSERT_EQ(resolved.error, 0) << c.path;
    EXPECT_EQ(resolved.entryKnown, c.known) << c.path;
    if (!resolved.entryKnown) continue;
    struct stat st;
    ASSERT_EQ(stat(resolved.host.c_str(), &st), 0) << c.path;
    EXPECT_EQ(resolved.entry.st_ino, st.st_ino) << c.path;
    EXPECT_EQ(resolved.entry.st_mode, st.st_mode) << c.path;
    EXPECT_EQ(resolved.entry.st_size, st.st_size) << c.path;
  }
}

TEST(Drives, ReadinessAndTheZDrive) {
  TestPc pc;
  EXPECT_EQ(driveRoot('Z'), "/");
  EXPECT_EQ(driveRoot('c'), std::filesystem::canonical(pc.hostOf('C')).string());
  pc.addDrive('A', pc.root + "/nowhere", false);  // a link that points nowhere
  EXPECT_EQ(driveRoot('A'), "");
  EXPECT_EQ(resolvePath("A:\\FILE").error, errDriveNotReady);
  pc.removeDrive('A');
  EXPECT_EQ(resolvePath("A:\\FILE").error, errDriveNotReady);
  pc.addDrive('Z', pc.hostOf('C'));
  EXPECT_EQ(driveRoot('Z'), driveRoot('C'));
}

// Points the link `link` at `target` instead of where it pointed.
void pointLink(const std::string& link, const std::string& target) {
  std::filesystem::remove(link);
  std::filesystem::create_directory_symlink(target, link);
}

// The roots are remembered between resolutions; a drive's link changed by
// another program, or its folder moved away, is seen at the next one.
TEST(Drives, ADriveLinkChangedBehindTheProgramsBackIsFollowed) {
  namespace fs = std::filesystem;
  TestPc pc;
  pc.write("C:\\FILE.TXT", "c");
  pc.write("A:\\OTHER.TXT", "a");
  const std::string link = pc.root + "/prefix/dosdevices/c:";
  const std::string base = fs::canonical(pc.root).string();
  EXPECT_EQ(resolvePath("C:\\FILE.TXT").host, base + "/c/FILE.TXT");

  struct Case {
    const char* what;
    std::function<void()> change;
    uint16_t error;
    const char* path;
    const char* host;  // below the PC's folder
  } cases[] = {
      {"the link replaced", [&] { pointLink(link, pc.hostOf('A')); }, 0, "C:\\OTHER.TXT", "/a/OTHER.TXT"},
      {"the folder moved and the link after it",
       [&] {
         fs::rename(pc.hostOf('A'), pc.root + "/moved");
         pointLink(link, pc.root + "/moved");
       },
       0, "C:\\OTHER.TXT", "/moved/OTHER.TXT"},
      {"through a link to a link",
       [&] {
         fs::create_directory_symlink(pc.root + "/moved", pc.root + "/via");
         pointLink(link, pc.root + "/via");
       },
       0, "C:\\OTHER.TXT", "/moved/OTHER.TXT"},
      {"the folder moved, the link's link after it, another folder in the old place",
       [&] {
         fs::rename(pc.root + "/moved", pc.root + "/moved2");
         pointLink(pc.root + "/via", pc.root + "/moved2");
         fs::create_directories(pc.root + "/moved");
       },
       0, "C:\\OTHER.TXT", "/moved2/OTHER.TXT"},
      {"the link's link turned to C's folder", [&] { pointLink(pc.root + "/via", pc.hostOf('C')); }, 0,
       "C:\\FILE.TXT", "/c/FILE.TXT"},
      {"the link pointing nowhere", [&] { fs::remove(pc.root + "/via"); }, errDriveNotReady, "C:\\FILE.TXT", ""},
  };
  for (const Case& t : cases) {
    t.change();
    ResolvedPath r = resolvePath(t.path);
    EXPECT_EQ(r.error, t.error) << t.what;
    if (t.error == 0) {
      EXPECT_EQ(r.host, base + t.host) << t.what;
      EXPECT_TRUE(r.exists) << t.what;
    }
  }
}

// The folders of absolute paths are remembered between resolutions too; a
// folder renamed, replaced, removed or reached through another drive link,
// and an exact spelling that appears beside a match in another case, are
// seen at the next one.
TEST(Drives, AFolderChangedBehindTheProgramsBackIsSeen) {
  namespace fs = std::filesystem;
  TestPc pc;
  pc.write("C:\\SUB\\F.TXT", "c");
  pc.write("A:\\SUB\\F.TXT", "a");
  const std::string link = pc.root + "/prefix/dosdevices/c:";
  const std::string base = fs::canonical(pc.root).string();

  struct Case {
    const char* what;
    std::function<void()> change;
    const char* path;
    uint16_t error;
    const char* host;  // below the PC's folder
    bool exists;
  } cases[] = {
      {"the folder renamed, another in its place",
       [&] {
         fs::rename(pc.hostOf('C') + "/SUB", pc.hostOf('C') + "/OLD");
         fs::create_directories(pc.hostOf('C') + "/SUB");
       },
       "C:\\SUB\\F.TXT", 0, "/c/SUB/F.TXT", false},
      {"the folder replaced by a link to another",
       [&] {
         fs::remove(pc.hostOf('C') + "/SUB");
         fs::create_directory_symlink(pc.hostOf('A') + "/SUB", pc.hostOf('C') + "/SUB");
       },
       "C:\\SUB\\F.TXT", 0, "/c/SUB/F.TXT", true},
      {"the drive's link replaced", [&] { pointLink(link, pc.hostOf('A')); }, "C:\\SUB\\F.TXT", 0, "/a/SUB/F.TXT", true},
      {"the drive's folder moved and the link after it",
       [&] {
         fs::rename(pc.hostOf('A'), pc.root + "/moved");
         pointLink(link, pc.root + "/moved");
       },
       "C:\\SUB\\F.TXT", 0, "/moved/SUB/F.TXT", true},
      {"an exact spelling beside a match in another case",
       [&] {
         fs::create_directories(pc.root + "/moved/sub");
         std::ofstream(pc.root + "/moved/sub/F.TXT") << "x";
       },
       "C:\\sub\\F.TXT", 0, "/moved/sub/F.TXT", true},
      {"the folder removed, and its other spelling",
       [&] {
         fs::remove_all(pc.root + "/moved/SUB");
         fs::remove_all(pc.root + "/moved/sub");
       },
       "C:\\SUB\\F.TXT", errPathNotFound, "", false},
  };
  for (const Case& t : cases) {
    resolvePath(t.path);  // remembered, as far as it may be
    t.change();
    ResolvedPath r = resolvePath(t.path);
    EXPECT_EQ(r.error, t.error) << t.what;
    if (t.error != 0) continue;
    EXPECT_EQ(r.host, base + t.host) << t.what;
    EXPECT_EQ(r.exists, t.exists) << t.what;
    EXPECT_EQ(r.exists, fs::exists(r.host)) << t.what;
  }
}

// A drive on a file system mounted read-only is write-protected. Made
// writable, the next resolution sees it (a retry after the user's fix goes
// through); made read-only again after it was found writable, the write
// itself is refused as write-protected.
TEST(Drives, AReadOnlyMountIsAskedAgainAndARemountedOneRefusesTheWrite) {
  TestPc pc;
  const std::string folder = pc.root + "/drive_d";
  std::filesystem::create_directories(folder);
  if (mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  struct Unmount {
    const std::string& folder;
    ~Unmount() { umount2(folder.c_str(), MNT_DETACH); }
  } unmount{folder};
  pc.addDrive('D', folder);
  EXPECT_TRUE(resolvePath("D:\\FILE").writeProtected);
  uint16_t handle = 0;
  EXPECT_EQ(dosCreateNew("D:\\FILE", attrArchive, handle), errWriteProtected);

  ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT, "size=64k"), 0);
  EXPECT_FALSE(resolvePath("D:\\FILE").writeProtected);
  ASSERT_EQ(dosCreateNew("D:\\FILE", attrArchive, handle), 0);
  EXPECT_EQ(dosClose(handle), 0);

  ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  EXPECT_EQ(dosCreateNew("D:\\OTHER", attrArchive, handle), errWriteProtected);
  EXPECT_EQ(dosOpen("D:\\FILE", openForWriting, handle), errWriteProtected);
}

TEST(Drives, LinksInsideADriveAreFollowedButTheJailIsTheDosPath) {
  TestPc pc;
  pc.write("A:\\outside.txt", "o");
  std::filesystem::create_directory_symlink(pc.hostOf('A'), pc.hostOf('C') + "/Link");
  ResolvedPath r = resolvePath("C:\\LINK\\OUTSIDE.TXT");
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(r.exists);
  // ".." goes back along the DOS path, not to the link target's parent.
  EXPECT_EQ(resolvePath("C:\\Link\\..").host, pc.hostOf('C'));
  EXPECT_EQ(resolvePath("C:\\Link\\..\\..").error, errPathNotFound);
}

TEST(Drives, ReverseMapPicksTheLongestRoot) {
  TestPc pc;
  pc.write("C:\\VELTRANE\\VELTRANE", "");
  pc.addDrive('D', pc.hostOf('C') + "/VELTRANE");
  std::string c = std::filesystem::canonical(pc.hostOf('C')).string();
  EXPECT_EQ(dosPathOf(c), "C:\\");
  EXPECT_EQ(dosPathOf(c + "/VELTRANE/VELTRANE"), "D:\\VELTRANE");
  pc.removeDrive('D');
  EXPECT_EQ(dosPathOf(c + "/VELTRANE/VELTRANE"), "C:\\VELTRANE\\VELTRANE");
  EXPECT_EQ(dosPathOf("/"), "Z:\\");
  EXPECT_EQ(dosPathOf(pc.root + "/prefix").substr(0, 3), "Z:\\");  // outside every other drive
  std::filesystem::current_path(pc.hostOf('C') + "/VELTRANE");
  EXPECT_EQ(currentDirectory(), "C:\\VELTRANE");
  EXPECT_EQ(currentDrive(), 'C');
}

}  // namespace
}  // namespace platform
