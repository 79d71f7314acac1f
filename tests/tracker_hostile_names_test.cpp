// Names a Linux disk holds and DOS reads otherwise or not at all, end to end:
// the tracker's added-files lists hold only entries the remover can take back
// to A: exactly as a line names them, and the second run names every entry
// it left out, with the reason.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

/// C:\WINDOWS watched as a plain directory, C:\Program Files as a tree.
Settings hostileSettings() {
  Settings settings;
  settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {"C:\\Program Files /S", "PROGDIR"}};
  return settings;
}

/// Writes a file with the host name `name`, byte for byte, into the host
/// folder of the DOS folder `folder`.
void writeHostFile(const Pc& pc, const std::string& folder, const std::string& name) {
  std::ofstream(pc.host(folder) + "/" + name) << "hostile " << name.size();
}

/// The second run after an installation that added `names` (host names) to
/// C:\WINDOWS and to C:\Program Files\App, with one plain file in each.
RunResult secondRunAfterAdding(const Pc& pc, const std::vector<std::string>& names) {
  pc.makeFolder("C:\\Program Files");
  pc.run("VELTRANE", firstRunKeys("Hostile"));
  pc.write("C:\\WINDOWS\\GOOD.DLL", "good");
  pc.write("C:\\Program Files\\App\\good.exe", "good");
  for (const std::string& name : names) {
    writeHostFile(pc, "C:\\WINDOWS", name);
    writeHostFile(pc, "C:\\Program Files\\App", name);
  }
  return pc.run("VELTRANE", "<Enter>");
}

TEST(TrackerHostileNames, ANameWithAWildcardOrAColonIsLeftOutAndNamed) {
  Pc pc(hostileSettings());
  RunResult run = secondRunAfterAdding(pc, {"what?.txt", "star*.txt", "a:b.txt"});
  EXPECT_EQ(pc.lines(saved("WINDIR.003")), Lines{"GOOD.DLL"});
  EXPECT_EQ(pc.lines(saved("PROGDIR.003")), (Lines{"App\\", "App\\good.exe"}));
  EXPECT_TRUE(run.shows("3 entries not listed, left where they are:")) << run.output;
  for (const char* shown : {"\"?\", \"*\" or \":\" in the name: C:\\WINDOWS\\what?.txt",
                            "\"?\", \"*\" or \":\" in the name: C:\\Program Files\\App\\a:b.txt"})
    EXPECT_TRUE(run.shows(shown)) << shown << "\n" << run.output;
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Hostile\r\n");
}

TEST(TrackerHostileNames, NamesThatDifferInLetterCaseOnlyAreLeftOutAndNamed) {
  Pc pc(hostileSettings());
  RunResult run = secondRunAfterAdding(pc, {"Case.txt", "CASE.TXT", "case.txt"});
  EXPECT_EQ(pc.lines(saved("WINDIR.003")), Lines{"GOOD.DLL"});
  EXPECT_EQ(pc.lines(saved("PROGDIR.003")), (Lines{"App\\", "App\\good.exe"}));
  for (const char* shown : {"same DOS name as another entry: C:\\WINDOWS\\Case.txt",
                            "same DOS name as another entry: C:\\WINDOWS\\CASE.TXT",
                            "same DOS name as another entry: C:\\Program Files\\App\\case.txt"})
    EXPECT_TRUE(run.shows(shown)) << shown << "\n" << run.output;
}

TEST(TrackerHostileNames, AFileWhosePathWouldPassTwoHundredFiftyFiveCharactersIsLeftOutAndNamed) {
  Pc pc(hostileSettings());
  const std::string longName = std::string(251, 'L') + ".TXT";
  RunResult run = secondRunAfterAdding(pc, {longName});
  EXPECT_EQ(pc.lines(saved("WINDIR.003")), Lines{"GOOD.DLL"});
  EXPECT_TRUE(run.shows("path longer than 255 characters: C:\\WINDOWS\\LLLL")) << run.output;
  EXPECT_TRUE(run.shows("entries not listed")) << run.output;
}

TEST(TrackerHostileNames, ANameWithNoDosFormIsNamedVisibly) {
  Pc pc(hostileSettings());
  RunResult run = secondRunAfterAdding(pc, {"caf\xe9.txt", "back\\slash.txt", "cr\r.txt", "lf\n.txt", "z\x1a.txt"});
  EXPECT_EQ(pc.lines(saved("WINDIR.003")), Lines{"GOOD.DLL"});
  EXPECT_EQ(pc.lines(saved("PROGDIR.003")), (Lines{"App\\", "App\\good.exe"}));
  for (const char* shown :
       {"name with no DOS form: C:\\WINDOWS\\caf<E9>.txt", "name with no DOS form: C:\\WINDOWS\\back<5C>slash.txt",
        "name with no DOS form: C:\\WINDOWS\\cr<0D>.txt", "name with no DOS form: C:\\WINDOWS\\lf<0A>.txt",
        "name with no DOS form: C:\\Program Files\\App\\z<1A>.txt"})
    EXPECT_TRUE(run.shows(shown)) << shown << "\n" << run.output;
}

// What the second run leaves out is no part of the installation for the
// remover: a removal takes every listed file to A:, leaves the hostile ones
// where they are, and the installation leaves the register.
TEST(TrackerHostileNames, TheRemovalOfSuchAnInstallationTakesWhatItsListsNameAndLetsItGo) {
  Pc pc(hostileSettings());
  const std::string longName = std::string(251, 'L') + ".TXT";
  const std::vector<std::string> hostile = {"what?.txt", "Case.txt", "CASE.TXT", longName, "caf\xe9.txt"};
  secondRunAfterAdding(pc, hostile);

  const std::string yes(1, answerLetter("english", 11, 1));
  RunResult removal = pc.run("Ripulo18", "<Enter><Enter>" + std::string(1, answerLetter("english", 37, 2)) + yes +
                                             yes + "<Enter><Enter>" + std::string(1, answerLetter("english", 44, 2)));

  EXPECT_FALSE(removal.shows("Left in place")) << removal.output;
  EXPECT_EQ(pc.read("A:\\GOOD.DLL"), "good") << removal.output;
  EXPECT_EQ(pc.read("A:\\App\\good.exe"), "good");
  for (const std::string& name : hostile) {
    EXPECT_EQ(hostBytes(pc.host("C:\\WINDOWS") + "/" + name), "hostile " + std::to_string(name.size()));
    EXPECT_EQ(hostBytes(pc.host("C:\\Program Files\\App") + "/" + name), "hostile " + std::to_string(name.size()));
  }
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << "the installation has left the register";
}

}  // namespace
}  // namespace e2e
