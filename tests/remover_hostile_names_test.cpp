// An old added-files list that still names an entry the remover cannot take
// back as its line names it (a "?", "*" or ":" in the name, a path over 255
// characters), end to end: the entry is listed as kept, left in place, and
// the installation stays in the register with its lists.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/remover_store.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(RemoverHostileNames, AnEntryTheRemoverCannotNameStaysAndKeepsTheInstallationRecorded) {
  Pc pc(treeSettings());
  const std::string longName = std::string(251, 'L') + ".TXT";
  record(pc, {1, "Hostile", {"MYAPP.HLP", "what?.txt", longName}, {}, {"WIN.001"}, false});
  pc.write("C:\\WINDOWS\\MYAPP.HLP", "help");
  std::ofstream(pc.host("C:\\WINDOWS") + "/what?.txt") << "what";
  std::ofstream(pc.host("C:\\WINDOWS") + "/" + longName) << "long";

  RunResult result = pc.run("Ripulo18", chooseKeys() + times(3, "<PgDn>") + removeKeys() + times(4, "<Enter>") + quit());

  EXPECT_TRUE(result.shows(listed("C:\\WINDOWS\\what?.txt", " (outside, kept)"))) << result.output;
  EXPECT_TRUE(pc.exists("C:\\WINDOWS\\MYAPP.HLP") == false) << "a plain entry is still moved";
  EXPECT_TRUE(fs::exists(pc.host("C:\\WINDOWS") + "/what?.txt"));
  EXPECT_TRUE(fs::exists(pc.host("C:\\WINDOWS") + "/" + longName));
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Hostile\r\n") << "the register keeps the installation";
  EXPECT_TRUE(pc.exists(saved("WINDIR.003"))) << "with the list that names what stayed";
}

}  // namespace
}  // namespace e2e
