#include "remover/kept_entries.h"

#include <string>

#include <gtest/gtest.h>

#include "common/program_state.h"
#include "remover/added_files.h"
#include "remover/step_test_pc.h"

namespace remover {
namespace {

TEST(KeptEntries, AnUnreadableLineNamesOnlyTheEntryOfItsOwnName) {
  StepTestPc pc;
  // Lines of at most 255 characters, as a list holds them, whose paths pass 255.
  const std::string longName = std::string(251, 'L') + ".TXT";
  const std::string deep = std::string(20, 'D') + "\\" + std::string(230, 'F');
  for (const std::string& path : {std::string("what?.txt"), std::string("whatX.txt"), std::string("a:b.txt"),
                                  std::string("SUB\\star*"), longName, deep})
    pc.pc.write("C:\\WINDOWS\\" + path, path);
  struct Case {
    std::string entry;
    bool names;
  } cases[] = {
      {"what?.txt", true},
      {"WHAT?.TXT", true},
      {"who?.txt", false},
      {"*.*", false},  // it finds every entry, and none of that name
      {"what*", false},
      {"a:b.txt", true},
      {"SUB\\star*", true},
      {"sub\\STAR*", true},
      {"SUB\\st?r*", false},
      {longName, true},
      {std::string(251, 'l') + ".txt", true},
      {std::string(251, 'M') + ".TXT", false},
      {deep, true},
      {std::string(20, 'D') + "\\", true},  // a folder's line
      {std::string(20, 'D') + "\\" + std::string(230, 'G'), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(namesAnEntry("C:\\WINDOWS", c.entry), c.names) << c.entry.substr(0, 40);
}

// The list window is 49 columns wide inside its frame: the path column of 30
// leaves 19 for the field, or the line wraps and pushes the list's title off
// its page.
TEST(KeptEntries, EachFieldFitsBesideThePathColumn) {
  StepTestPc pc;
  for (const char* language : {"english", "italian"}) {
    common::config.language = language;
    for (KeptReason reason : {KeptReason::notPlainFile, KeptReason::notDosCharacter, KeptReason::sharedDosName,
                              KeptReason::pathTooLong}) {
      const Text255 field = keptField(reason);
      EXPECT_GT(field.length(), 2u) << language;
      EXPECT_LE(entryLine("C:\\WINDOWS\\A.TXT", field).length(), 49u) << language << ": " << field.view();
      EXPECT_FALSE(keptReasonText(reason).view().empty()) << language;
    }
  }
}

}  // namespace
}  // namespace remover
