// A watched directory marked as a tree (" /S" in UNINSTAL.INI), end to end:
// its lists hold every plain file with its folder part and every folder, in
// tree order, and the record of an installation is what it added anywhere in
// the tree. Links, the savings directory and paths too long for a list line
// stay out.
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/contract_support.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

/// C:\WINDOWS watched as before, and C:\Program Files as a tree.
Settings treeSettings(const std::string& tree = "C:\\Program Files /S") {
  Settings settings;
  settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {tree, "PROGDIR"}};
  return settings;
}

/// What C:\Program Files holds before the installation.
void writeProgramFiles(const Pc& pc) {
  pc.write("C:\\Program Files\\desktop.ini", "x");
  pc.write("C:\\Program Files\\Common Files\\System\\ole.dll", "x");
  pc.write("C:\\Program Files\\Other\\other.exe", "x");
  pc.makeFolder("C:\\Program Files\\Empty");
}

const Lines programFilesBefore = {
    "desktop.ini",        "Common Files\\", "Common Files\\System\\", "Common Files\\System\\ole.dll",
    "Empty\\",            "Other\\",        "Other\\other.exe",
};

/// The installation: a vendor's folders with files at every depth, a file
/// into a folder that was there, one that is hidden, an empty folder, and a
/// read-only file; other.exe changed, the same name.
void installIntoProgramFiles(const Pc& pc) {
  for (const char* path : {"C:\\Program Files\\Vendor\\App\\app.exe", "C:\\Program Files\\Vendor\\App\\readme.txt",
                           "C:\\Program Files\\Vendor\\App\\data\\table.bin",
                           "C:\\Program Files\\Vendor\\App\\data\\fonts\\font.ttf",
                           "C:\\Program Files\\Common Files\\System\\vendor.dll",
                           "C:\\Program Files\\Vendor\\App\\.state"})
    pc.write(path, std::string("added ") + path);
  pc.makeFolder("C:\\Program Files\\Vendor\\App\\logs");
  pc.write("C:\\Program Files\\Vendor\\App\\licence.txt", "read-only");
  pc.setReadOnly("C:\\Program Files\\Vendor\\App\\licence.txt");
  pc.write("C:\\Program Files\\Other\\other.exe", "changed");
}

const Lines programFilesAdded = {
    "Common Files\\System\\vendor.dll",
    "Vendor\\",
    "Vendor\\App\\",
    "Vendor\\App\\app.exe",
    "Vendor\\App\\licence.txt",
    "Vendor\\App\\readme.txt",
    "Vendor\\App\\data\\",
    "Vendor\\App\\data\\table.bin",
    "Vendor\\App\\data\\fonts\\",
    "Vendor\\App\\data\\fonts\\font.ttf",
    "Vendor\\App\\logs\\",
};

TEST(TrackerTrees, ATreeIsListedWithItsFoldersAndTheRecordIsWhatTheInstallationAddedAnywhereInIt) {
  Pc pc(treeSettings());
  writeProgramFiles(pc);
  RunResult first = pc.run("VELTRANE", firstRunKeys("Vendor App"));
  EXPECT_TRUE(first.shows("C:\\Program Files....")) << first.output;
  EXPECT_EQ(pc.lines(saved("PROGDIR.001")), programFilesBefore);
  EXPECT_EQ(pc.lines(saved("WINDIR.001")), (Lines{"NOTEPAD.EXE", "SYSTEM.INI", "WIN.COM", "WIN.INI"}))
      << "a plain directory keeps its own files only";

  installIntoProgramFiles(pc);
  playInstaller(pc);
  pc.run("VELTRANE", "<Enter>");

  EXPECT_EQ(pc.lines(saved("PROGDIR.003")), programFilesAdded);
  EXPECT_EQ(pc.lines(saved("WINDIR.003")), addedToWindows);
  EXPECT_FALSE(pc.exists(saved("PROGDIR.001")));
  EXPECT_FALSE(pc.exists(saved("PROGDIR.002")));
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Vendor App\r\n");
}

TEST(TrackerTrees, ATreeTheInstallationLeftAloneLeavesNoList) {
  Pc pc(treeSettings());
  writeProgramFiles(pc);
  pc.run("VELTRANE", firstRunKeys("Elsewhere"));
  playInstaller(pc);
  pc.run("VELTRANE", "<Enter>");
  EXPECT_EQ(pc.lines(saved("WINDIR.003")), addedToWindows);
  for (const char* suffix : {"001", "002", "003"})
    EXPECT_FALSE(pc.exists(saved(std::string("PROGDIR.") + suffix))) << suffix;
}

// A link to a folder is never followed: what the installation puts into
// C:\WINDOWS is recorded there, not below the tree through the link. A
// folder bound into the tree a second time is walked once.
TEST(TrackerTrees, ATreeIsNeverLeftThroughALinkNorWalkedTwice) {
  Pc pc(treeSettings());
  writeProgramFiles(pc);
  fs::create_directory_symlink(pc.host("C:\\WINDOWS"), pc.host("C:\\Program Files") + "/Windows link");
  fs::create_symlink(pc.host("C:\\WINDOWS\\WIN.INI"), pc.host("C:\\Program Files") + "/win.ini link");
  pc.makeFolder("C:\\Program Files\\Other again");
  const std::string bound = pc.host("C:\\Program Files\\Other again");
  const bool mounted = mount(pc.host("C:\\Program Files\\Other").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) == 0;
  struct Unmount {
    std::string folder;
    bool mounted;
    ~Unmount() {
      if (mounted) umount2(folder.c_str(), MNT_DETACH);
    }
  } unmount{bound, mounted};

  pc.run("VELTRANE", firstRunKeys("Links"));
  Lines before = programFilesBefore;
  before.insert(before.begin() + 1, "win.ini link");  // a link to a file is a file
  if (!mounted) before.insert(before.end(), "Other again\\");
  EXPECT_EQ(pc.lines(saved("PROGDIR.001")), before);

  playInstaller(pc);
  pc.write("C:\\Program Files\\Other\\plugin.dll", "x");
  pc.run("VELTRANE", "<Enter>");
  EXPECT_EQ(pc.lines(saved("WINDIR.003")), addedToWindows);
  EXPECT_EQ(pc.lines(saved("PROGDIR.003")), Lines{"Other\\plugin.dll"});
  if (!mounted) GTEST_SKIP() << "a bind mount was refused here (needs root): the second place was not tried";
}

// A tree that holds the savings directory would record the suite's own
// lists as the installation's, and the remover would take them to A:.
TEST(TrackerTrees, TheSavingsDirectoryIsNoPartOfATree) {
  Pc pc(treeSettings("C:\\ /S"));
  pc.run("VELTRANE", firstRunKeys("Whole drive"));
  const Lines before = pc.lines(saved("PROGDIR.001"));
  EXPECT_NE(std::find(before.begin(), before.end(), "VELTRANE\\UNINSTAL.INI"), before.end());
  EXPECT_NE(std::find(before.begin(), before.end(), "WINDOWS\\SYSTEM\\GDI.EXE"), before.end());
  for (const std::string& line : before) EXPECT_EQ(line.rfind("VELTRANE\\SAVE", 0), std::string::npos) << line;

  pc.write("C:\\NEWAPP\\NEWAPP.EXE", "x");
  pc.run("VELTRANE", "<Enter>");
  EXPECT_EQ(pc.lines(saved("PROGDIR.003")), (Lines{"NEWAPP\\", "NEWAPP\\NEWAPP.EXE"}));
}

// A list line is read by the remover with 255 characters, and joined to the
// directory with a backslash: a longer path would name another file. It is
// left out, and the second run's screen says how many were.
TEST(TrackerTrees, PathsTooLongForAListLineAreLeftOutAndCounted) {
  const std::string directory = "C:\\Program Files";
  Pc pc(treeSettings());
  writeProgramFiles(pc);
  pc.run("VELTRANE", firstRunKeys("Deep"));

  // directory + "\" + line: 17 + the line, at most 255.
  const std::string folder(100, 'F');
  const std::string fits = folder + "\\" + std::string(137, 'n');        // 238 characters
  const std::string tooLong = folder + "\\" + std::string(138, 'n');     // 239
  const std::string deepFolder = folder + "\\" + std::string(140, 'd');  // its line has 242
  pc.write(directory + "\\" + fits, "x");
  pc.write(directory + "\\" + tooLong, "x");
  pc.write(directory + "\\" + deepFolder + "\\X", "x");
  RunResult second = pc.run("VELTRANE", "<Enter>");

  EXPECT_EQ(pc.lines(saved("PROGDIR.003")), (Lines{folder + "\\", fits}));
  EXPECT_TRUE(second.shows("2 entries not listed, left where they are:")) << second.output;
}

// The first run counts the entries left out for their length; the second
// names each, the reason first, as it names the added entries the remover
// could not take, whether it was there before the installation or not.
TEST(TrackerTrees, EachPathTooLongIsNamedAtTheSecondRun) {
  const std::string directory = "C:\\Program Files\\";
  Pc pc(treeSettings());
  writeProgramFiles(pc);
  pc.write(directory + std::string(240, 'L'), "x");  // 240 characters: 17 + 240 > 255
  RunResult first = pc.run("VELTRANE", firstRunKeys("Long"));
  EXPECT_TRUE(first.shows("1 entries not listed: path longer than 255 characters.")) << first.output;

  pc.write(directory + std::string(239, 'M') + "\\X", "x");  // the folder's line alone has 240
  RunResult second = pc.run("VELTRANE", "<Enter>");
  EXPECT_TRUE(second.shows("2 entries not listed, left where they are:")) << second.output;
  EXPECT_TRUE(second.shows("path longer than 255 characters: C:\\Program Files\\LLLLLLLLLL")) << second.output;
  EXPECT_TRUE(second.shows("path longer than 255 characters: C:\\Program Files\\MMMMMMMMMM")) << second.output;
  EXPECT_FALSE(second.shows("entries not listed: path longer")) << second.output;
}

}  // namespace
}  // namespace e2e
