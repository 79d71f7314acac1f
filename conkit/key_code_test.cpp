/*
 * Scripted keys go through the console into readKeyCode, and the tests compare the code and
 * character it leaves in its two globals; the counters are checked on plain values. Those globals
 * outlive a test, so each key test first presets them or reads a letter.
 */
#include "conkit/key_code.h"

#include <gtest/gtest.h>

#include "platform/console/console.h"

namespace conkit {
namespace {

// The same number means different keys by position: 27 after a 0 byte is not Esc, and 72 without
// that 0 is the letter H, not Up.
TEST(ReadKeyCode, DecodesKeysAndKeepsTheLastCharacter) {
  const struct {
    const char* keys;
    uint8_t code;
    char keyChar;  // 'q': left as it was
  } cases[] = {
      {"<Up>", keyUp, 'q'},          {"<Down>", keyDown, 'q'},
      {"<Right>", keyRight, 'q'},    {"<Left>", keyLeft, 'q'},
      {"<PgUp>", keyPageUp, 'q'},    {"<PgDn>", keyPageDown, 'q'},
      {"<F1>", keyF1, 'q'},          {"<Home>", keyOther, 'q'},
      {"<0:71>", keyOther, 'q'},     {"<F2>", keyOther, 'q'},
      {"<Del>", keyOther, 'q'},      {"<0:27>", keyOther, 'q'},
      {"<Esc>", keyEsc, 27},         {"a", keyOther, 'a'},
      {"S", keyOther, 'S'},          {"<Enter>", keyOther, 13},
      {"<#72>", keyOther, 'H'},      {"<#255>", keyOther, '\xFF'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    platform::resetConsoleForTests();
    platform::feedKeysForTests(c.keys);
    lastKeyChar = 'q';
    // keyUp differs from keyOther, so a row expecting keyOther fails if readKeyCode leaves the
    // code unset.
    lastKeyCode = keyUp;
    readKeyCode();
    EXPECT_EQ(lastKeyCode, c.code);
    EXPECT_EQ(lastKeyChar, c.keyChar);
    // Both bytes of an extended key were taken: the next key is the next one fed.
    platform::feedKeysForTests("z");
    EXPECT_EQ(platform::readKeyByte(), 'z');
  }
}

TEST(ReadKeyCode, ExtendedKeysKeepTheLetterTypedBefore) {
  platform::resetConsoleForTests();
  platform::feedKeysForTests("s<Down><Home>");
  readKeyCode();
  EXPECT_EQ(lastKeyChar, 's');
  readKeyCode();
  EXPECT_EQ(lastKeyCode, keyDown);
  // Home has no case of its own, so the code drops from keyDown to keyOther.
  readKeyCode();
  EXPECT_EQ(lastKeyCode, keyOther);
  EXPECT_EQ(lastKeyChar, 's');
}

// A value already below the floor is lifted to it: 0 with floor 1 steps to -1 and becomes 1.
TEST(StepCounters, StepDownStopsAtTheFloor) {
  const struct {
    int16_t value, floor, expected;
  } cases[] = {
      {1, 1, 1},   {2, 1, 1},   {5, 1, 4},     {0, 1, 1},
      {-1, -5, -2}, {0, -1, -1}, {-4, -5, -5}, {-32768, -32768, -32768},
  };
  for (const auto& c : cases) {
    int16_t value = c.value;
    stepDownTo(value, c.floor);
    EXPECT_EQ(value, c.expected) << c.value << " floor " << c.floor;
  }
}

// Likewise 10 with ceiling 9 steps to 11 and becomes 9.
TEST(StepCounters, StepUpStopsAtTheCeiling) {
  const struct {
    int16_t value, ceiling, expected;
  } cases[] = {
      {9, 9, 9},   {8, 9, 9},  {5, 9, 6},    {10, 9, 9},
      {-3, -2, -2}, {-1, 0, 0}, {-5, -1, -4}, {32767, 32767, 32767},
  };
  for (const auto& c : cases) {
    int16_t value = c.value;
    stepUpTo(value, c.ceiling);
    EXPECT_EQ(value, c.expected) << c.value << " ceiling " << c.ceiling;
  }
}

}  // namespace
}  // namespace conkit
