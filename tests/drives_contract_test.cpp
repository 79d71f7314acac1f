// Drives, paths and text files under the installed tracker: drives not ready
// or pointing nowhere, paths in any spelling and through links, host names as
// DOS sees them, a read-only file deleted, and text files read with Linux line
// ends, overlong lines or a Ctrl-Z.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/contract_support.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int saveDirNotCreated = 3;

// ---- Drives and paths ----

TEST(Drives, NotReadyDriveIsAskedAboutAndRetried) {
  Settings settings;
  settings.dirLists.push_back({"D:\\APPS", "APPDIR"});
  Pc pc(settings);
  const std::string later = pc.root + "/later";
  fs::create_directory_symlink(later, pc.root + "/prefix/dosdevices/d:");  // points nowhere yet

  Session session = pc.start("VELTRANE");
  session.type(firstRunKeys("Late drive"));
  Screen asked = session.waitFor("Abort, Retry, Fail?");
  EXPECT_TRUE(asked.shows("Not ready reading drive D")) << asked.text();
  EXPECT_FALSE(pc.exists(saved("WIN.001"))) << "the listing comes before the configuration files";

  // The diskette goes in; Retry finds it.
  fs::create_directories(later + "/APPS");
  std::ofstream(later + "/APPS/TOOL.EXE") << "MZ tool";
  session.type("R");
  session.waitFor(line(pressKeyAfterFirst));
  session.type("<Esc>");
  RunResult result = session.finish();

  EXPECT_EQ(pc.lines(saved("APPDIR.001")), Lines{"TOOL.EXE"});
  EXPECT_EQ(pc.read(saved("WIN.001")), originalWinIni());
  EXPECT_EQ(result.exitStatus, statusNotDone) << "the input ran out before the second run";
}

TEST(Drives, AbortAtTheNotReadyQuestionEndsTheProgram) {
  for (bool linkExists : {true, false}) {
    SCOPED_TRACE(linkExists ? "d: points nowhere" : "no d: at all");
    Settings settings;
    settings.dirLists.push_back({"D:\\APPS", "APPDIR"});
    Pc pc(settings);
    if (linkExists) fs::create_directory_symlink(pc.root + "/nowhere", pc.root + "/prefix/dosdevices/d:");
    RunResult result = pc.run("VELTRANE", firstRunKeys("No drive") + "A");
    int asked = result.screenShowing("Abort, Retry, Fail?");
    ASSERT_GE(asked, 0) << result.output;
    EXPECT_TRUE(result.screens[asked].shows("Not ready reading drive D"));
    EXPECT_LT(result.screenShowing(line(pressKeyAfterFirst)), 0);
    EXPECT_FALSE(pc.exists(saved("WIN.001")));
    EXPECT_EQ(result.last().event, "exit");
    EXPECT_EQ(result.exitStatus, statusError);
  }
}

TEST(Drives, SavingsDirectoryOnADriveThatPointsNowhere) {
  Settings settings;
  settings.saveDir = "D:\\SAVE";
  Pc pc(settings);
  fs::create_directory_symlink(pc.root + "/nowhere", pc.root + "/prefix/dosdevices/d:");
  RunResult result = pc.run("VELTRANE", "");
  int failed = result.screenShowing(line(saveDirNotCreated));
  ASSERT_GE(failed, 0) << result.output;
  EXPECT_TRUE(result.screens[failed].shows("\"D:\\SAVE\""));
  EXPECT_FALSE(fs::exists(pc.root + "/nowhere"));
  EXPECT_EQ(result.exitStatus, statusNotDone) << "the input ran out at the question that follows";
}

TEST(Drives, DriveCThatPointsNowhere) {
  Pc pc;
  // The suite itself stays where it is; only the drive's link goes astray.
  fs::remove(pc.root + "/prefix/dosdevices/c:");
  fs::create_directory_symlink(pc.root + "/nowhere", pc.root + "/prefix/dosdevices/c:");
  RunResult result = pc.run("VELTRANE", firstRunKeys("No C"));
  EXPECT_TRUE(result.shows(line(saveDirNotCreated))) << result.output;
  EXPECT_FALSE(pc.exists(saved("TEMP.DAT")));
  EXPECT_EQ(result.last().event, "exit");
  EXPECT_EQ(result.exitStatus, statusNotDone) << "the input ran out at the question that follows";
}

TEST(Paths, WatchedDirectoryInAnySpelling) {
  const std::vector<std::string> spellings = {
      "C:\\WINDOWS\\SYSTEM", "c:\\windows\\system", "C:/Windows/System", "C:\\WINDOWS\\.\\SYSTEM",
      "C:\\VELTRANE\\..\\WINDOWS\\SYSTEM\\",
  };
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    Settings settings;
    settings.dirLists = {{spelling, "SYSDIR"}};
    Pc pc(settings);
    RunResult result = pc.run("VELTRANE", firstRunKeys("Spelled"));
    EXPECT_EQ(pc.lines(saved("SYSDIR.001")), (Lines{"GDI.EXE", "KRNL386.EXE", "VGA.DRV"})) << result.output;
  }
}

TEST(Paths, ConfiguredNamesMatchAnyCaseAndNewFilesKeepTheirs) {
  Settings settings;
  settings.saveDir = "c:\\veltrane\\save";
  settings.winDir = "c:\\windows";
  settings.iniNames = {"win", "System"};
  settings.dirLists = {{"c:\\windows", "WinDir"}};
  Pc pc(settings);
  RunResult result = pc.run("VELTRANE", firstRunKeys("Cased"));

  EXPECT_EQ(pc.names(saveDir), (Lines{"System.001", "TEMP.DAT", "WinDir.001", "win.001"})) << result.output;
  EXPECT_EQ(pc.read(saved("win.001")), originalWinIni());
  EXPECT_EQ(pc.lines(saved("WinDir.001")), (Lines{"NOTEPAD.EXE", "SYSTEM.INI", "WIN.COM", "WIN.INI"}));
}

TEST(Paths, LinksInsideADriveAreFollowed) {
  Settings settings;
  settings.dirLists = {{"C:\\LINKED", "LNKDIR"},
                       {"C:\\WINDOWS\\VIA\\SYSTEM", "VIADIR"},
                       {"C:\\LINKED\\..\\WINDOWS\\SYSTEM", "UPDIR"}};
  Pc pc(settings);
  // One link leaves the drive for a host folder; the other stays inside it.
  const std::string elsewhere = pc.root + "/elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere + "/FAR.EXE") << "MZ far";
  fs::create_directory_symlink(elsewhere, pc.host("C:\\LINKED"));
  fs::create_directory_symlink(pc.host("C:\\WINDOWS"), pc.host("C:\\WINDOWS") + "/VIA");
  pc.run("VELTRANE", firstRunKeys("Linked"));
  EXPECT_EQ(pc.lines(saved("LNKDIR.001")), Lines{"FAR.EXE"});
  EXPECT_EQ(pc.lines(saved("VIADIR.001")), (Lines{"GDI.EXE", "KRNL386.EXE", "VGA.DRV"}));
  EXPECT_EQ(pc.lines(saved("UPDIR.001")), (Lines{"GDI.EXE", "KRNL386.EXE", "VGA.DRV"}))
      << ".. after a link goes back along the path named, not from the link's target";
}

TEST(Paths, AnExactMatchComesFirst) {
  Pc pc;
  // The tracker names the copy's source WIN.ini; the folder holds WIN.INI too.
  std::ofstream(pc.host("C:\\WINDOWS") + "/WIN.ini", std::ios::binary) << "[exact]\r\n";
  pc.run("VELTRANE", firstRunKeys("Exact"));
  EXPECT_EQ(pc.read(saved("WIN.001")), "[exact]\r\n");
}

TEST(Paths, HostNamesAsDosSeesThem) {
  Settings settings;
  settings.dirLists = {{"C:\\NAMES", "NAMDIR"}};
  Pc pc(settings);
  const std::string folder = pc.host("C:\\NAMES");
  fs::create_directories(folder);
  for (const char* name : {"b.txt", "A.TXT", "C.txt", "NODOT", "_UNDER.TXT", "\xC3\x89T\xC3\x89.TXT",  // ÉTÉ
                           "BACK\\SL.TXT", "CTRL\x01.TXT", "BAD\xFF.TXT", "\xE6\x97\xA5.TXT"})  // 日
    std::ofstream(folder + "/" + name) << "x";
  std::ofstream(folder + "/.DOTTED") << "hidden by its name";
  fs::create_directories(folder + "/SUBDIR");
  pc.setReadOnly("C:\\NAMES\\C.txt");
  pc.run("VELTRANE", firstRunKeys("Names"));
  // Case kept, the order of the upper-case forms, code page 437 in the list,
  // read-only files too; names DOS cannot express, dot names (hidden) and
  // folders are left out.
  EXPECT_EQ(pc.lines(saved("NAMDIR.001")),
            (Lines{"A.TXT", "b.txt", "C.txt", "NODOT", "_UNDER.TXT", "\x90T\x90.TXT"}))
      << pc.read(saved("NAMDIR.001"));
}

TEST(Files, DeletingAReadOnlyFileIsAccessDeniedAsRootToo) {
  Pc pc;
  pc.run("VELTRANE", firstRunKeys("Kept"));
  playInstaller(pc);
  pc.setReadOnly(saved("TEMP.DAT"));
  RunResult second = pc.run("VELTRANE", "<Enter>");
  EXPECT_TRUE(pc.exists(saved("TEMP.DAT")));
  EXPECT_GE(second.screenShowing("Code: 5; Address: "), 0) << second.output;
  // The installation is in the register before TEMP.DAT goes: the refused
  // deletion is reported and the run closes as recorded.
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Kept\r\n");
  EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
  EXPECT_EQ(second.exitStatus, 0);
}

struct RelativeCase {
  std::string saveDir;     ///< as UNINSTAL.INI gives it
  std::string currentDir;  ///< the DOS folder the tracker starts in
  std::string meant;       ///< the folder it names
};

TEST(Paths, PathsWithoutDriveOrRootStartAtTheCurrentFolder) {
  const std::vector<RelativeCase> cases = {
      {"SAVE2", "C:\\VELTRANE", "C:\\VELTRANE\\SAVE2"},
      {"SAVE2", "A:\\", "A:\\SAVE2"},
      {"\\SAVE3", "C:\\WINDOWS\\SYSTEM", "C:\\SAVE3"},
      {"..\\SAVE4", "C:\\VELTRANE\\SAVE", "C:\\VELTRANE\\SAVE4"},
      {"A:\\DISK\\SAVE", "C:\\VELTRANE", "A:\\DISK\\SAVE"},
  };
  for (const RelativeCase& c : cases) {
    SCOPED_TRACE(c.saveDir + " from " + c.currentDir);
    Settings settings;
    settings.saveDir = c.saveDir;
    Pc pc(settings);
    pc.makeFolder(c.meant);
    RunResult result = runLaunch(
        pc, {pc.host("C:\\VELTRANE\\VELTRANE"), pc.host(c.currentDir), {}, {}, false}, firstRunKeys("Here"));
    EXPECT_EQ(pc.read(c.meant + "\\TEMP.DAT"), "Here\r\n1\r\n") << result.output;
  }
}

TEST(Paths, DotDotAboveTheDriveRootFindsNothing) {
  Settings settings;
  settings.dirLists = {{"C:\\..\\drive_c\\WINDOWS", "UPDIR"}};
  Pc pc(settings);
  RunResult result = pc.run("VELTRANE", firstRunKeys("Jail"));
  EXPECT_TRUE(pc.lines(saved("UPDIR.001")).empty()) << "C:\\.. is no path: " << pc.read(saved("UPDIR.001"));
  EXPECT_EQ(result.exitStatus, statusNotDone) << "the input ran out before the second run";
}

// ---- Text files ----

TEST(TextFiles, OverlongLineIsCutAndItsRestSkipped) {
  Pc pc;
  // Were the rest of the long line read as a line of its own, it would be
  // the first [RichiestaNome] of the file and make this a second run.
  std::string text = ";" + std::string(1000, 'x') + "[RichiestaNome]\r\nchiesto\r\n" + configText(Settings());
  pc.write("C:\\VELTRANE\\UNINSTAL.INI", text);
  RunResult result = pc.run("VELTRANE", stop());
  EXPECT_TRUE(result.shows(line(noRegisterDialogue))) << result.output;
  EXPECT_FALSE(result.shows(line(secondRunPrompt)));
}

TEST(TextFiles, ConfigurationWithLinuxLineEndsIsReadAndWrittenBackWithCrLf) {
  Pc pc;
  std::string text = configText(Settings());
  std::string linuxText;
  for (char c : text)
    if (c != '\r') linuxText += c;
  pc.write("C:\\VELTRANE\\UNINSTAL.INI", linuxText);

  RunResult result = pc.run("VELTRANE", firstRunKeys("Linux"));

  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Linux\r\n1\r\n") << result.output;
  const std::string written = pc.read("C:\\VELTRANE\\UNINSTAL.INI");
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\n') {
      ASSERT_TRUE(i > 0 && written[i - 1] == '\r') << "a line written without CR: " << written;
    }
  }
}

TEST(TextFiles, CatalogueEditedOnLinuxReadsTheSame) {
  Pc pc;
  std::string linuxText;
  for (char c : pc.read("C:\\VELTRANE\\english.MES"))
    if (c != '\r') linuxText += c;
  pc.write("C:\\VELTRANE\\english.MES", linuxText);
  RunResult result = pc.run("VELTRANE", accept());
  EXPECT_TRUE(result.shows(line(noRegisterDialogue))) << result.output;
  EXPECT_TRUE(result.shows(line(firstRunPrompt)));
  EXPECT_FALSE(result.shows("\u266A")) << "no CR left in a line";  // ♪, the glyph of CR
}

TEST(TextFiles, CtrlZEndsTheConfiguration) {
  Pc pc;
  // The language section stands only after the Ctrl-Z, where nothing reads.
  std::string text = configText(Settings());
  text.erase(text.find("[Lingua]\r\nenglish\r\n"), 19);
  pc.write("C:\\VELTRANE\\UNINSTAL.INI", text + "\x1A" + "[Lingua]\r\nenglish\r\n");
  RunResult result = pc.run("VELTRANE", stop());
  EXPECT_TRUE(result.shows("Sezione [Lingua] non presente.")) << result.output;
  EXPECT_FALSE(result.shows(line(noRegisterDialogue)));
  EXPECT_EQ(result.exitStatus, statusError);
}

}  // namespace
}  // namespace e2e
