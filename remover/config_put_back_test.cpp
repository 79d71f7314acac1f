/*
 * Checks the choice of files to put back and one complete put-back, on the files of a test PC.
 * Each case builds a StepTestPc, lets configure write UNINSTAL.INI and fill the shared config and
 * installNumber, and then writes the files and copies. That setup must come first, because
 * filesToPutBack reads all of it when called, and putBackConfiguration starts from its list.
 */
#include "remover/config_put_back.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_state.h"
#include "platform/dos/dir_search.h"
#include "platform/io_status.h"
#include "remover/step_test_pc.h"

namespace remover {
namespace {

const std::string settingsOn = "[Lingua]\r\ntest\r\n[SaveDir]\r\nC:\\SAVE\r\n[WinDir]\r\nC:\\WINDOWS\r\n[Ripristina]\r\nsi\r\n";

/// The put-back of WIN (and whatever else the case names) for installation 1.
void configure(StepTestPc& pc, const std::string& settings, const std::vector<std::string>& names) {
  pc.pc.write("C:\\VELTRANE\\UNINSTAL.INI", settings);
  common::config.iniCount = static_cast<int>(names.size());
  // The names go straight into config because filesToPutBack reads only the put-back and [WinDir]
  // sections itself.
  for (std::size_t k = 0; k < names.size(); ++k) common::config.iniNames[k] = names[k];
  installNumber = 1;
}

TEST(ConfigPutBack, TheFilesPutBackAreThoseWithBothCopies) {
  struct Case {
    const char* what;
    std::string settings;
    std::vector<std::string> present;
    std::vector<std::string> expected;  ///< "path < old copy + marked copy"
  } cases[] = {
      {"both copies and the file", settingsOn, {"C:\\WINDOWS\\WIN.INI", "C:\\SAVE\\WIN.001", "C:\\SAVE\\WIN.003"},
       {"C:\\WINDOWS\\WIN.ini < C:\\SAVE\\WIN.001 + C:\\SAVE\\WIN.003"}},
      {"without [Ripristina]", "[WinDir]\r\nC:\\WINDOWS\r\n",
       {"C:\\WINDOWS\\WIN.INI", "C:\\SAVE\\WIN.001", "C:\\SAVE\\WIN.003"}, {}},
      {"[Ripristina] no", "[WinDir]\r\nC:\\WINDOWS\r\n[Ripristina]\r\nno\r\n",
       {"C:\\WINDOWS\\WIN.INI", "C:\\SAVE\\WIN.001", "C:\\SAVE\\WIN.003"}, {}},
      {"no marked copy (the file was not changed, or not readable)", settingsOn,
       {"C:\\WINDOWS\\WIN.INI", "C:\\SAVE\\WIN.001"}, {}},
      {"the file gone since", settingsOn, {"C:\\SAVE\\WIN.001", "C:\\SAVE\\WIN.003"}, {}},
      {"a registry file by its whole path", settingsOn,
       {"C:\\PREFIX\\system.reg", "C:\\SAVE\\system.reg.001", "C:\\SAVE\\system.reg.003"},
       {"C:\\PREFIX\\system.reg < C:\\SAVE\\system.reg.001 + C:\\SAVE\\system.reg.003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepTestPc pc;
    // Both names are configured in every case, so the files present decide the result: a name
    // without its copies drops out.
    configure(pc, c.settings, {"WIN", "C:\\PREFIX\\system.reg"});
    for (const std::string& path : c.present) pc.pc.write(path, "[s]\r\n");
    std::vector<std::string> found;
    for (const PutBackFile& file : filesToPutBack())
      found.push_back(file.path.str() + " < " + file.oldCopy.str() + " + " + file.markedCopy.str());
    EXPECT_EQ(found, c.expected);
    // A missing [Ripristina] must not leave a stop behind; filesToPutBack clears the flag only
    // after reading [WinDir].
    EXPECT_FALSE(common::stopRequested);
  }
}

TEST(ConfigPutBack, AFileKeepsItsHiddenAndSystemBitsAndItsRecordIsWrittenOnce) {
  StepTestPc pc;
  configure(pc, settingsOn, {"WIN"});
  pc.pc.write("C:\\SAVE\\WIN.001", "[windows]\r\nload=\r\n");
  // Unmarked, this line is load=app.exe, the value the current file still has, so the old empty
  // load= comes back.
  pc.pc.write("C:\\SAVE\\WIN.003", "[windows]\r\n!load=app.exe\r\n");
  pc.pc.write("C:\\WINDOWS\\WIN.INI", "[windows]\r\nload=app.exe\r\n");
  ASSERT_EQ(platform::setFileAttributes("C:\\WINDOWS\\WIN.INI", platform::attrHidden | platform::attrSystem), 0);

  // Nothing is left as it is here, so no key is awaited and none has to be fed.
  EXPECT_TRUE(putBackConfiguration());
  EXPECT_EQ(pc.pc.read("C:\\WINDOWS\\WIN.INI"), "[windows]\r\nload=\r\n");
  uint8_t attribute = 0;
  ASSERT_EQ(platform::getFileAttributes("C:\\WINDOWS\\WIN.INI", attribute), 0);
  // The archive bit was not set before; putBack adds it to the two bits it keeps.
  EXPECT_EQ(attribute, platform::attrHidden | platform::attrSystem | platform::attrArchive);
  EXPECT_EQ(putBackRecordOf("C:\\SAVE\\WIN.001"), "a:\\WIN.001.TXT");
  EXPECT_EQ(pc.pc.read("A:\\WIN.001.TXT"),
            "Ripulo18: put back C:\\WINDOWS\\WIN.ini from WIN.001 and WIN.003\r\nold text back: [windows] load=\r\n");

  // Started again (a removal killed after the put-back): the file is as it
  // is, and the record made with the first plan stays.
  pc.pc.write("A:\\WIN.001.TXT", "the first record");
  // Now load= already equals the old value, so the plan has no notes and the bytes do not change;
  // a record written now would say only that there was nothing to change.
  EXPECT_TRUE(putBackConfiguration());
  EXPECT_EQ(pc.pc.read("C:\\WINDOWS\\WIN.INI"), "[windows]\r\nload=\r\n");
  EXPECT_EQ(pc.pc.read("A:\\WIN.001.TXT"), "the first record");
  EXPECT_EQ(platform::ioStatus(), 0);
}

}  // namespace
}  // namespace remover
