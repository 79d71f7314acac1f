#include "consolidator/driver.h"

#include <gtest/gtest.h>

#include <string>

#include "common/message_catalogue.h"
#include "consolidator/state.h"
#include "platform/console.h"
#include "platform/io_status.h"
#include "platform/test_pc.h"

namespace consolidator {
namespace {

/// Drive C: with a catalogue whose line N reads "MN" and the two folders
/// C:\SAVE and C:\BACKUP.
struct DriverPc {
  platform::TestPc pc;

  DriverPc() {
    platform::resetConsoleForTests();
    platform::resetIoStatus();
    resetConsolidatorState();
    common::programDir = "C:\\VELTRANE";
    std::string catalogue;
    for (int line = 1; line <= common::catalogueLines; ++line) catalogue += "M" + std::to_string(line) + "\r\n";
    pc.write("C:\\VELTRANE\\UNINSTAL.INI", "[Lingua]\r\ntest\r\n[SaveDir]\r\nC:\\SAVE\r\n");
    pc.write("C:\\VELTRANE\\test.MES", catalogue);
    common::loadMessageCatalogue();
    pc.makeFolder("C:\\SAVE");
    pc.makeFolder("C:\\BACKUP");
  }

  ~DriverPc() { common::clearCatalogue(); }

  /// The rows up to the last one that is not blank.
  static std::string shown() {
    std::string all;
    int last = 0;
    for (int row = 1; row <= 25; ++row)
      if (!platform::screenRowText(row).empty()) last = row;
    for (int row = 1; row <= last; ++row) all += platform::screenRowText(row) + "\n";
    return all;
  }
};

TEST(ConsolidatorDriver, DirectoriesAreShownInLightRedAndChecked) {
  struct Case {
    const char* source;
    const char* dest;
    bool stop;
    std::string messages;  ///< the rows after the directories and an empty one
  } cases[] = {
      {"C:\\SAVE", "C:\\BACKUP", false, ""},
      {"C:\\SAVE", "C:\\NOWHERE", true, "M60\n"},
      {"C:\\NOWHERE", "C:\\BACKUP", true, "M59\n"},
      {"C:\\NOWHERE", "C:\\NEITHER", true, "M59\nM60\n"},
      {"C:\\SAVE", "c:\\backup\\..\\SAVE\\", true,
       "ERRORE: origine e destinazione sono la stessa directory: nulla \xC3\xA8 stato copiato.\n"
       "ERROR: source and destination are the same directory: nothing was copied.\n"},
  };
  for (const Case& c : cases) {
    DriverPc pc;
    sourceDir = c.source;
    destDir = c.dest;
    checkDirectories();
    EXPECT_EQ(common::stopRequested, c.stop) << c.dest;
    const std::string directories = "\nM65" + std::string(c.source) + "\n\nM66" + c.dest + "\n";
    EXPECT_EQ(DriverPc::shown(), directories + (c.messages.empty() ? "" : "\n" + c.messages)) << c.dest;
    EXPECT_EQ(platform::cellAttribute(3, 2) & 0x0F, 7) << "the label";
    EXPECT_EQ(platform::cellAttribute(4, 2) & 0x0F, 12) << "the source";
    EXPECT_EQ(platform::cellAttribute(4, 4) & 0x0F, 12) << "the destination";
    EXPECT_EQ(platform::textAttribute() & 0x0F, 7);
  }
}

}  // namespace
}  // namespace consolidator
