// The configuration files put back by a removal, end to end: with
// [Ripristina] si the remover undoes what the installation changed in WIN.INI
// (the copies from the tracker's own runs), keeps what the user changed
// since and names it, and leaves a record of it on A: beside the copies;
// without the setting WIN.INI stays as the installation left it. A file that
// cannot be put back stops the removal before anything moves.
#include <gtest/gtest.h>

#include <string>

#include "tests/remover_store.h"
#include "tests/support/contract_support.h"

namespace e2e {
namespace {

/// The installation recorded by the tracker's two runs: its files, WIN.INI
/// changed ([windows] load=, the new section [MyApp]), WIN.001 and WIN.003.
Pc& installed(Pc& pc) {
  firstRunAndInstallation(pc, "My App");
  pc.run("VELTRANE", "<Enter>");
  EXPECT_EQ(pc.read(saved("WIN.003")), markedWinIni());
  return pc;
}

Settings puttingBack(bool putBack) {
  Settings settings;
  settings.putBack = putBack;
  return settings;
}

/// WIN.INI as the user has it at the removal: the installation's value of
/// [MyApp] edited, and a line added to [windows].
const std::string editedSince = dosText({"[windows]", "load=myapp.exe", "run=", "Beep=yes", "Mine=1", "",
                                         "[Desktop]", "Wallpaper=(None)", "TileWallpaper=0", "", "[MyApp]",
                                         "Path=D:\\MYAPP"});

TEST(RemoverConfigRestore, WinIniPutBackWithTheUsersChangesSinceKeptAndNamed) {
  Pc pc(puttingBack(true));
  installed(pc);
  pc.write("C:\\WINDOWS\\WIN.INI", editedSince);
  // The key after the names of what stays as it is.
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + "<Enter>" + quit());

  EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"),
            dosText({"[windows]", "load=", "run=", "Beep=yes", "Mine=1", "", "[Desktop]", "Wallpaper=(None)",
                     "TileWallpaper=0", "", "[MyApp]", "Path=D:\\MYAPP"}))
      << result.output;
  const int question = result.screenShowing(line(removalQuestion));
  ASSERT_GE(question, 0) << result.output;
  EXPECT_TRUE(result.screens[question].shows("First the configuration files are put back:"));
  EXPECT_TRUE(result.screens[question].shows("C:\\WINDOWS\\WIN.INI"));
  const int named = result.screenShowing("left as it is, changed since:");
  ASSERT_GE(named, 0) << result.output;
  EXPECT_TRUE(result.screens[named].shows("[MyApp] Path=D:\\MYAPP")) << result.screens[named].text();
  EXPECT_TRUE(result.screens[named].shows("[windows] Mine=1")) << result.screens[named].text();
  EXPECT_TRUE(result.screens[named].shows("Put back: C:\\WINDOWS\\WIN.INI"));

  // The copies on A: as before, and the record beside them.
  EXPECT_EQ(pc.read("A:\\WIN.001"), originalWinIni());
  EXPECT_EQ(pc.read("A:\\WIN.003"), markedWinIni());
  EXPECT_EQ(pc.read("A:\\WIN.001.TXT"),
            dosText({"Ripulo18: put back C:\\WINDOWS\\WIN.INI from WIN.001 and WIN.003",
                     "old text back: [windows] load=", "left as it is, changed since: [MyApp] Path=D:\\MYAPP",
                     "left as it is, changed since: [windows] Mine=1"}));
  EXPECT_EQ(pc.names(saveDir), Lines{}) << "the installation has left the store";
  for (const std::string& name : pc.names("C:\\WINDOWS")) EXPECT_FALSE(name.ends_with(".~PARTIAL")) << name;
}

TEST(RemoverConfigRestore, WithoutTheSettingWinIniStaysAsTheInstallationLeftIt) {
  for (const bool putBack : {false, true}) {
    SCOPED_TRACE(putBack);
    Pc pc(puttingBack(putBack));
    installed(pc);
    RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());
    EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"), putBack ? originalWinIni() : installedWinIni()) << result.output;
    EXPECT_EQ(pc.exists("A:\\WIN.001.TXT"), putBack);
    EXPECT_EQ(result.shows("First the configuration files are put back:"), putBack);
    EXPECT_FALSE(result.shows("left as it is")) << "nothing changed since";
    EXPECT_EQ(pc.read("A:\\WIN.001"), originalWinIni());
    EXPECT_EQ(pc.read("A:\\WIN.003"), markedWinIni());
    EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT")));
  }
}

TEST(RemoverConfigRestore, AReadOnlyWinIniStopsTheRemovalBeforeAnyMove) {
  Pc pc(puttingBack(true));
  installed(pc);
  pc.setReadOnly("C:\\WINDOWS\\WIN.INI");
  const std::string store = pc.read(saved("NOMEINST.DAT"));
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());

  EXPECT_TRUE(result.shows("Not put back: C:\\WINDOWS\\WIN.INI")) << result.output;
  EXPECT_TRUE(result.shows("The file is read-only."));
  EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"), installedWinIni());
  EXPECT_EQ(pc.names("A:\\"), Lines{}) << "nothing moved, no record";
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), store) << "the installation stays recorded";
  for (const std::string& name : addedToWindows) EXPECT_TRUE(pc.exists("C:\\WINDOWS\\" + name)) << name;
}

TEST(RemoverConfigRestore, AWinIniThatDoesNotFitStopsTheRemovalWithTheFileAsItWas) {
  // A WIN.INI larger than a process may write: its put-back is a short write.
  Lines big;
  for (int k = 0; k < 800; ++k) big.push_back("Font" + std::to_string(k) + "=" + std::string(40, 'f'));
  big.insert(big.begin(), "[Fonts]");
  big.push_back("");
  const std::string fonts = dosText(big);
  Pc pc(puttingBack(true));
  record(pc, {1, "My App", {"MYAPP.HLP"}, {}, {}});
  pc.write(saved("WIN.001"), fonts + originalWinIni());
  pc.write(saved("WIN.003"), fonts + markedWinIni());
  pc.write("C:\\WINDOWS\\WIN.INI", fonts + installedWinIni());
  Launch launch;
  launch.executable = "/bin/sh";
  launch.workingDir = pc.host("C:\\VELTRANE");
  // 40 blocks are 20 or 40 KiB, as the shell counts them: less than WIN.INI.
  launch.arguments = {"-c", "ulimit -f 40 && exec \"$0\"", pc.host("C:\\VELTRANE\\Ripulo18")};
  RunResult result = runLaunch(pc, launch, chooseKeys() + removeKeys() + quit());

  EXPECT_TRUE(result.shows("Not put back: C:\\WINDOWS\\WIN.INI")) << result.output;
  EXPECT_TRUE(result.shows(errorTextOf(101))) << result.output;
  EXPECT_EQ(pc.read("C:\\WINDOWS\\WIN.INI"), fonts + installedWinIni());
  EXPECT_EQ(pc.names("C:\\WINDOWS"), (Lines{"MYAPP.HLP", "NOTEPAD.EXE", "SYSTEM", "SYSTEM.INI", "WIN.COM", "WIN.INI"}))
      << "no scratch file stays";
  EXPECT_EQ(pc.names("A:\\"), Lines{});
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 My App\r\n");
}

}  // namespace
}  // namespace e2e
