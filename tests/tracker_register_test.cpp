// The installation register across recorded installations, end to end: a
// register edited by hand, one that cannot take the new line, and one whose
// disk takes only part of it. The register is always the old one or the old
// one with the whole new line, and the pending name stays until the line is in.
#include <gtest/gtest.h>

#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"
#include "tests/support/wrapped_run.h"

namespace e2e {
namespace {

/// A first run and, after the installer has added the files, a second run.
void recordInstallation(const Pc& pc, const std::string& name, const std::vector<std::string>& added) {
  pc.run("VELTRANE", firstRunKeys(name, true));
  for (const std::string& file : added) pc.write("C:\\WINDOWS\\" + file, "added");
  pc.run("VELTRANE", "<Enter>");
}

TEST(TrackerRegister, ALastLineWithoutItsEndKeepsEveryInstallationApart) {
  const std::vector<std::string> registers = {
      "1 A",                                // edited by hand, no CR LF
      "1 A\r\n\x1a" + std::string(200, ' '),  // a Ctrl-Z far before the end
  };
  for (const std::string& before : registers) {
    Pc pc;
    pc.write(saved("NOMEINST.DAT"), before);
    recordInstallation(pc, "AppX", {"APPX.EXE"});
    recordInstallation(pc, "AppY", {"APPY.EXE"});

    EXPECT_EQ(pc.lines(saved("NOMEINST.DAT")).at(0), "1 A");
    EXPECT_EQ(pc.read(saved("NOMEINST.DAT")).substr(0, 21), "1 A\r\n4 AppX\r\n7 AppY\r\n");
    EXPECT_EQ(pc.lines(saved("WINDIR.006")), (Lines{"APPX.EXE"}));
    EXPECT_EQ(pc.lines(saved("WINDIR.009")), (Lines{"APPY.EXE"}));
  }
}

TEST(TrackerRegister, ARegisterThatRefusesTheLineKeepsThePendingName) {
  Pc pc;
  pc.write(saved("NOMEINST.DAT"), "1 Older\r\n");
  firstRunAndInstallation(pc, "Next", true);
  pc.setReadOnly(saved("NOMEINST.DAT"));

  RunResult second = pc.run("VELTRANE", "<Enter>");

  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Older\r\n");
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Next\r\n4\r\n") << "the name stays until its line is in";
  EXPECT_FALSE(pc.exists(saved("NOMEINST.$$$")));
  EXPECT_EQ(pc.section("[RichiestaNome]"), "chiesto");
  EXPECT_FALSE(second.shows("Running ")) << second.output;
}

TEST(TrackerRegister, AShortWriteLeavesTheOldRegister) {
  Pc pc;
  // 505 bytes: the new line "4 Next" and its CR LF pass the 512-byte limit,
  // which every other file of the run stays under.
  const std::string old = "1 " + std::string(501, 'O') + "\r\n";
  pc.write(saved("NOMEINST.DAT"), old);
  firstRunAndInstallation(pc, "Next", true);

  RunResult second = runUnder(pc, {"/usr/bin/prlimit", "--fsize=512", "--"}, "VELTRANE", "<Enter>");

  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), old);
  EXPECT_TRUE(second.last().shows("101")) << second.output;
  EXPECT_EQ(pc.read(saved("TEMP.DAT")), "Next\r\n4\r\n");
  EXPECT_FALSE(pc.exists(saved("NOMEINST.$$$")));
}

}  // namespace
}  // namespace e2e
