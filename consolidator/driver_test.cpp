/*
 * Checks the two steps before the copying by the screen text they leave: the display and check of
 * both directories, and the notice of what the destination holds. Every case builds its own
 * StepTestPc, sets up directories or files, runs one step and compares the screen. Message numbers
 * appear as M59, M60, M65 and M66 in the expected text.
 */
#include "consolidator/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consolidator/state.h"
#include "consolidator/step_test_pc.h"
#include "platform/console/console.h"

namespace consolidator {
namespace {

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
    StepTestPc pc;
    sourceDir = c.source;
    destDir = c.dest;
    checkDirectories();
    EXPECT_EQ(common::stopRequested, c.stop) << c.dest;
    // Row 1 is empty, the source is on row 2 and the destination on row 4. The labels M65 and M66
    // fill columns 1 to 3, so a path begins in column 4; the attribute checks below rest on this.
    const std::string directories = "\nM65" + std::string(c.source) + "\n\nM66" + c.dest + "\n";
    EXPECT_EQ(StepTestPc::shown(), directories + (c.messages.empty() ? "" : "\n" + c.messages)) << c.dest;
    EXPECT_EQ(platform::cellAttribute(3, 2) & 0x0F, 7) << "the label";
    EXPECT_EQ(platform::cellAttribute(4, 2) & 0x0F, 12) << "the source";
    EXPECT_EQ(platform::cellAttribute(4, 4) & 0x0F, 12) << "the destination";
    // The light red must not leak into whatever is written next.
    EXPECT_EQ(platform::textAttribute() & 0x0F, 7);
  }
}

TEST(ConsolidatorDriver, WhatTheDestinationHoldsAlreadyIsSaidBeforeThePrompt) {
  struct Case {
    const char* registerText;  ///< nullptr: no register
    std::vector<const char*> files;
    std::string shown;
  } cases[] = {
      {nullptr, {"README.TXT", "WIN.04"}, ""},
      {"99 keep me\r\n4 Two\r\n", {},
       "C:\\BACKUP already holds a register (NOMEINST.DAT, 2 lines).\n"
       "The register will be replaced by that of the installations copied.\n"},
      {nullptr, {"WIN.004"},
       "C:\\BACKUP already holds 1 savings file.\n"
       "The files stay: none is overwritten, and an installation that meets a file of\n"
       "other content there is not copied.\n"},
      {"", {"WIN.004", "SYSDIR.006", "WIN.1000"},
       "C:\\BACKUP already holds a register (NOMEINST.DAT, 0 lines) and 2 savings files.\n"
       "The register will be replaced by that of the installations copied.\n"
       "The files stay: none is overwritten, and an installation that meets a file of\n"
       "other content there is not copied.\n"},
  };
  for (const Case& c : cases) {
    StepTestPc pc;
    // An empty text still makes a register, reported with 0 lines; only nullptr leaves it out.
    if (c.registerText) pc.pc.write("C:\\BACKUP\\nomeinst.dat", c.registerText);
    for (const char* name : c.files) pc.pc.write(std::string("C:\\BACKUP\\") + name, "x");
    // The folder's suffix has three digits, so a count that took folders would be one too high in
    // every case, and the first case would no longer stay silent.
    pc.pc.makeFolder("C:\\BACKUP\\FOLDER.007");
    announceDestinationContents();
    EXPECT_EQ(StepTestPc::shown(), c.shown);
  }
}

}  // namespace
}  // namespace consolidator
