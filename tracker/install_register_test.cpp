#include "tracker/install_register.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tracker/step_test_pc.h"

namespace tracker {
namespace {

using common::config;

TEST(InstallRegister, WithoutRegisterTheNumbersStartAtOne) {
  struct Case {
    bool secondRun;
    int16_t number;
    const char* text;
  } cases[] = {{false, 1, "1"}, {true, 2, "2"}};
  for (const Case& c : cases) {
    StepTestPc pc;
    config.nameAsked = c.secondRun;
    readInstallRegister();
    EXPECT_EQ(currentNumber, c.number);
    EXPECT_EQ(numberText, c.text);
    EXPECT_FALSE(common::stopRequested);
    EXPECT_EQ(StepTestPc::screen(), std::string(25, '\n')) << "no dialogue";
  }
}

TEST(InstallRegister, TheLastLineGivesTheNextNumbers) {
  struct Case {
    const char* content;
    int16_t firstRun;  // the second run is one more
  } cases[] = {
      {"7 Word Pad\r\n", 10},
      {"1 First\r\n7 Third one\r\n", 10},
      {"1 First\r\n4 Second", 7},  // no line end after the last line
      {" 4 name\r\n", 7},           // a blank in front is passed over
      {"4  two blanks\r\n", 7},
      {"10 \r\n", 13},              // an empty name
      {"004 zeros\r\n", 7},
      {"994 last fitting\r\n", 997},  // 997, 998, 999
      // A number the tracker never gives, by a hand edit: the next of its own.
      {"2 Hand edited\r\n", 4},
      {"3 Hand edited\r\n", 4},
      {"0 Hand edited\r\n", 1},
      {"995 Hand edited\r\n", 997},
  };
  for (const Case& c : cases) {
    for (bool second : {false, true}) {
      StepTestPc pc;
      pc.pc.write("C:\\SAVE\\NOMEINST.DAT", c.content);
      config.nameAsked = second;
      offerNoRegisterDialogue = true;
      readInstallRegister();
      int16_t expected = static_cast<int16_t>(c.firstRun + (second ? 1 : 0));
      EXPECT_FALSE(common::stopRequested) << c.content;
      EXPECT_EQ(currentNumber, expected) << c.content;
      EXPECT_EQ(numberText, std::to_string(expected)) << c.content;
    }
  }
}

TEST(InstallRegister, ARegisterWithoutANumberToFollowStops) {
  struct Case {
    const char* content;
    const char* report;  // the start of the first English report line
  } cases[] = {
      {"", "The installation register NOMEINST.DAT is empty."},
      {"nameonly\r\n", "The last line of the register"},
      {"7\r\n", "The last line of the register"},
      {"7name\r\n", "The last line of the register"},
      {"x7 name\r\n", "The last line of the register"},
      {"  4 two blanks in front\r\n", "The last line of the register"},
      {"1 First\r\n\r\n", "The last line of the register"},
      {"997 one too many\r\n", "The register is full"},
      {"99999999 far beyond\r\n", "The register is full"},
  };
  for (const Case& c : cases) {
    StepTestPc pc;
    pc.pc.write("C:\\SAVE\\NomeInst.dat", c.content);
    currentNumber = 0;
    readInstallRegister();
    EXPECT_TRUE(common::stopRequested) << c.content;
    EXPECT_EQ(currentNumber, 0) << c.content;
    int row = StepTestPc::rowWith(c.report);
    ASSERT_NE(row, 0) << c.content << StepTestPc::screen();
    EXPECT_EQ(platform::cellAttribute(1, row) & 0x0F, 4) << "red";
    EXPECT_EQ(platform::textAttribute() & 0x0F, 15) << "white afterwards";
  }
}

TEST(InstallRegister, ReportsInItalianForItalian) {
  StepTestPc pc;
  config.language = "italian";
  pc.pc.write("C:\\SAVE\\NOMEINST.DAT", "997 x\r\n");
  readInstallRegister();
  EXPECT_TRUE(common::stopRequested);
  EXPECT_NE(StepTestPc::rowWith("Il registro \u00e8 pieno"), 0) << StepTestPc::screen();
}

TEST(InstallRegister, NoRegisterDialogueAnswers) {
  struct Case {
    const char* keys;
    bool stops;
  } cases[] = {
      {"A", false},
      {"a", false},              // the key is upper-cased
      {"x<Enter>;A", false},      // other keys wait again
      {"<Esc>", true},
      {"S", true},
      {"s", true},
      {"<Del>", true},            // the second byte of Delete is the code of "S"
      {"<0:30>A", false},         // Alt-A's second byte is no letter of the line
  };
  for (const Case& c : cases) {
    StepTestPc pc;
    offerNoRegisterDialogue = true;
    platform::feedKeysForTests(c.keys);
    readInstallRegister();
    EXPECT_EQ(common::stopRequested, c.stops) << c.keys;
    EXPECT_EQ(currentNumber, 1) << c.keys;
    EXPECT_EQ(numberText, c.stops ? "" : "1") << c.keys;
    EXPECT_FALSE(saveDirChanged) << c.keys;
    EXPECT_EQ(platform::screenRowText(1), "M5");
    EXPECT_EQ(platform::screenRowText(2), "(C:\\SAVE)");
    EXPECT_EQ(platform::screenRowText(3), "M6");
    EXPECT_EQ(platform::screenRowText(4), "M7");
  }
}

TEST(InstallRegister, TheSecondLetterTakesAnotherSavingsDirectory) {
  StepTestPc pc;
  pc.pc.makeFolder("C:\\OTHER");
  offerNoRegisterDialogue = true;
  platform::feedKeysForTests("oC:\\OTHER<Enter>");
  readInstallRegister();
  EXPECT_FALSE(common::stopRequested);
  EXPECT_TRUE(saveDirChanged);
  EXPECT_EQ(config.saveDir, "C:\\OTHER");
  EXPECT_EQ(platform::screenRowText(5), "M9C:\\OTHER");

  // The driver reads the register again: one in the new directory counts.
  pc.pc.write("C:\\OTHER\\NOMEINST.DAT", "4 There\r\n");
  offerNoRegisterDialogue = false;
  readInstallRegister();
  EXPECT_FALSE(saveDirChanged);
  EXPECT_EQ(currentNumber, 7);
}

TEST(InstallRegister, AMissingSavingsDirectoryIsMadeFirst) {
  StepTestPc pc;
  config.saveDir = "C:\\NEWSAVE";
  readInstallRegister();
  EXPECT_TRUE(pc.pc.exists("C:\\NEWSAVE"));
  EXPECT_EQ(currentNumber, 1);
}

TEST(InstallRegister, AppendWritesNumberBlankAndName) {
  struct Case {
    const char* before;  // nullptr: no register yet
    const char* after;
  } cases[] = {
      {nullptr, "10 My App 2.0\r\n"},
      {"1 First\r\n", "1 First\r\n10 My App 2.0\r\n"},
      // A last line without its line end gets one: the new line stands alone.
      {"1 First", "1 First\r\n10 My App 2.0\r\n"},
      {"1 First\n", "1 First\n10 My App 2.0\r\n"},
      {"1 First\r", "1 First\r10 My App 2.0\r\n"},
      // The new line goes before the Ctrl-Z where every reader stops, however
      // far from the end it is; what follows it is kept behind it.
      {"1 First\r\n\x1a", "1 First\r\n10 My App 2.0\r\n\x1a"},
      {"1 First\x1a", "1 First\r\n10 My App 2.0\r\n\x1a"},
      {"1 First\r\n\x1a" "old bytes", "1 First\r\n10 My App 2.0\r\n\x1a" "old bytes"},
  };
  for (const Case& c : cases) {
    StepTestPc pc;
    if (c.before) pc.pc.write("C:\\SAVE\\nomeinst.dat", c.before);
    numberText = "10";
    pendingName = "My App 2.0";
    appendInstallRegister();
    const char* file = c.before ? "C:\\SAVE\\nomeinst.dat" : "C:\\SAVE\\NOMEINST.DAT";
    EXPECT_EQ(pc.pc.read(file), c.after);
    EXPECT_FALSE(pc.pc.exists("C:\\SAVE\\NOMEINST.$$$"));
  }
  // Far behind the last 128 bytes as well.
  StepTestPc pc;
  const std::string tail(300, 'x');
  pc.pc.write("C:\\SAVE\\NOMEINST.DAT", "1 First\r\n\x1a" + tail);
  numberText = "4";
  pendingName = "Next";
  appendInstallRegister();
  EXPECT_EQ(pc.pc.read("C:\\SAVE\\NOMEINST.DAT"), "1 First\r\n4 Next\r\n\x1a" + tail);
}

TEST(InstallRegister, AppendLeavesALinkedRegisterALink) {
  StepTestPc pc;
  pc.pc.write("C:\\ELSEWHERE\\REG.DAT", "1 First\r\n");
  std::filesystem::create_symlink(pc.pc.hostPath("C:\\ELSEWHERE\\REG.DAT"),
                                  pc.pc.hostPath("C:\\SAVE\\NOMEINST.DAT"));
  numberText = "4";
  pendingName = "Next";
  appendInstallRegister();
  EXPECT_TRUE(std::filesystem::is_symlink(pc.pc.hostPath("C:\\SAVE\\NOMEINST.DAT")));
  EXPECT_EQ(pc.pc.read("C:\\ELSEWHERE\\REG.DAT"), "1 First\r\n4 Next\r\n");
}

TEST(InstallRegister, ALineBelowTheLastNumberGoesBeforeTheFirstHigher) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"1 A\r\n7 C\r\n", "1 A\r\n4 P\r\n7 C\r\n"},
      {"7 C\r\n", "4 P\r\n7 C\r\n"},
      {"1 A\r\n10 D\r\n7 C\r\n", "1 A\r\n4 P\r\n10 D\r\n7 C\r\n"},
      {"1 A\r\nnoise\r\n7 C", "1 A\r\nnoise\r\n4 P\r\n7 C"},
      {"1 A\n7 C\n", "1 A\n4 P\r\n7 C\n"},
      {"1 A\r\n7 C\r\n\x1a" "old", "1 A\r\n4 P\r\n7 C\r\n\x1a" "old"},
      // The last line lower, or no number in it: at the end, as always.
      {"7 C\r\n1 A\r\n", "7 C\r\n1 A\r\n4 P\r\n"},
      {"7 C\r\nnoise\r\n", "7 C\r\nnoise\r\n4 P\r\n"},
      {"1 A\r\n4 B\r\n", "1 A\r\n4 B\r\n4 P\r\n"},
      // A lone CR ends a line for the reader, and so here: the last line is
      // the one after it.
      {"7 C\r1 A\r\n", "7 C\r1 A\r\n4 P\r\n"},
      {"1 A\r7 C\r\n", "1 A\r4 P\r\n7 C\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    StepTestPc pc;
    pc.pc.write("C:\\SAVE\\NOMEINST.DAT", c.before);
    numberText = "4";
    pendingName = "P";
    appendInstallRegister();
    EXPECT_EQ(pc.pc.read("C:\\SAVE\\NOMEINST.DAT"), c.after);
  }
}

TEST(InstallRegister, ASecondRunTakesTheNumberTempDatKept) {
  // Whatever the register holds, even one no number could be read from.
  for (const char* content : {static_cast<const char*>(nullptr), "1 One\r\n", "10 Later\r\n", "nameonly\r\n",
                              "", "997 full\r\n"}) {
    SCOPED_TRACE(content ? content : "no register");
    StepTestPc pc;
    if (content) pc.pc.write("C:\\SAVE\\NOMEINST.DAT", content);
    config.nameAsked = true;
    pendingFirstNumber = 4;
    readInstallRegister();
    EXPECT_FALSE(common::stopRequested);
    EXPECT_EQ(currentNumber, 5);
    EXPECT_EQ(numberText, "5");
  }
  // A first run chooses its number from the register alone.
  StepTestPc pc;
  pc.pc.write("C:\\SAVE\\NOMEINST.DAT", "1 One\r\n");
  config.nameAsked = false;
  pendingFirstNumber = 10;
  readInstallRegister();
  EXPECT_EQ(currentNumber, 4);
}

TEST(InstallRegister, TheHolderOfANumber) {
  struct Case {
    const char* content;  // nullptr: no register
    NumberHolder holder;
    const char* line;
  } cases[] = {
      {nullptr, NumberHolder::nobody, ""},
      {"1 One\r\n", NumberHolder::nobody, ""},
      {"1 One\r\n4 Pending\r\n", NumberHolder::pendingInstallation, "4 Pending"},
      {"4 Pending\r\n7 Later\r\n", NumberHolder::pendingInstallation, "4 Pending"},
      {"1 One\r\n4 Other\r\n4 Pending\r\n", NumberHolder::anotherInstallation, "4 Other"},
      {"4 pending\r\n", NumberHolder::anotherInstallation, "4 pending"},  // the name exactly
      {"04 Pending\r\n", NumberHolder::anotherInstallation, "04 Pending"},
      {"40 Pending\r\nnoise\r\n", NumberHolder::nobody, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "no register");
    StepTestPc pc;
    if (c.content) pc.pc.write("C:\\SAVE\\NOMEINST.DAT", c.content);
    pendingName = "Pending";
    Text255 line;
    EXPECT_EQ(holderOfNumber(4, line), c.holder);
    EXPECT_EQ(line, c.line);
  }
}

}  // namespace
}  // namespace tracker
