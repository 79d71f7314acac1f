/*
 * Checks markRegistryText on registry files built in memory, without touching a disk. Each case
 * gives a text from before and one from after, and compares both results: the marked copy,
 * character for character, and the changed flag. The two are checked apart because they can
 * differ: an entry taken away leaves no line to mark, yet the file has changed. The cases cover
 * matching by name whatever the place or letter case, repeated names, and a file with no copy from
 * before.
 */
#include "tracker/registry_marking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tracker {
namespace {

/// Lines joined with LF ends, as Wine writes its registry files.
std::string wineText(const std::vector<std::string>& lines) {
  // The last line gets its LF too, and an empty string in the list becomes a blank line.
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const std::vector<std::string> head = {"WINE REGISTRY Version 2", ";; All keys relative to \\\\Machine", "",
                                       "#arch=win64", ""};

// The list is taken by value, so the head goes into a copy of its own. Being the same before and
// after, the head's lines stay unmarked in the cases that use it.
std::vector<std::string> withHead(std::vector<std::string> lines) {
  lines.insert(lines.begin(), head.begin(), head.end());
  return lines;
}

TEST(RegistryMarking, MarksWhatTheInstallationAddedOrChanged) {
  // The two long values have the same length and differ only in their 300th character, so a
  // comparison cut at 255 characters would find them equal.
  const std::string longValue = "\"" + std::string(300, 'v') + "\"";
  const std::string longChanged = "\"" + std::string(299, 'v') + "w\"";
  // "Bin" runs over two lines, the first ending in a backslash, and counts as one entry: when 04
  // becomes 05 on its second line, both lines must get the "!".
  const std::vector<std::string> before = withHead({
      "[Software\\\\Acme] 1700000000",
      "#time=1d9c0a1b2c3d4e5",
      "\"Path\"=\"C:\\\\Acme\"",
      "\"Size\"=dword:00000010",
      "",
      "[Software\\\\Other] 1700000001",
      "#time=1d9c0a1b2c3d4e6",
      "\"Kept\"=\"same\"",
      "\"Long\"=" + longValue,
      "\"Bin\"=hex:01,02,\\",
      "  03,04",
      "",
  });
  // In the third case the new key's header and its "@" value are marked, but its "#time=" line is
  // not. In the last case "Size", the Other header and its three values find no partner in the
  // file after; these five entries left over are what sets the flag, with no line marked.
  struct Case {
    const char* what;
    std::vector<std::string> after;
    std::vector<std::string> marked;
    bool changed;
  } cases[] = {
      {"only new timestamps: nothing marked, no change",
       withHead({"[Software\\\\Acme] 1800000000", "#time=1dafffffffffff0", "\"Path\"=\"C:\\\\Acme\"",
                 "\"Size\"=dword:00000010", "", "[Software\\\\Other] 1800000001", "#time=1dafffffffffff1",
                 "\"Kept\"=\"same\"", "\"Long\"=" + longValue, "\"Bin\"=hex:01,02,\\", "  03,04", ""}),
       withHead({"[Software\\\\Acme] 1800000000", "#time=1dafffffffffff0", "\"Path\"=\"C:\\\\Acme\"",
                 "\"Size\"=dword:00000010", "", "[Software\\\\Other] 1800000001", "#time=1dafffffffffff1",
                 "\"Kept\"=\"same\"", "\"Long\"=" + longValue, "\"Bin\"=hex:01,02,\\", "  03,04", ""}),
       false},
      {"a key moved and its values reordered, key paths in another case: nothing marked",
       withHead({"[software\\\\other] 1800000001", "#time=1", "\"Bin\"=hex:01,02,\\", "  03,04",
                 "\"Long\"=" + longValue, "\"KEPT\"=\"same\"", "", "[Software\\\\Acme] 1800000000", "#time=2",
                 "\"Size\"=dword:00000010", "\"Path\"=\"C:\\\\Acme\"", ""}),
       withHead({"[software\\\\other] 1800000001", "#time=1", "\"Bin\"=hex:01,02,\\", "  03,04",
                 "\"Long\"=" + longValue, "\"KEPT\"=\"same\"", "", "[Software\\\\Acme] 1800000000", "#time=2",
                 "\"Size\"=dword:00000010", "\"Path\"=\"C:\\\\Acme\"", ""}),
       false},
      {"a new key with values, a changed value, a change past 255 characters, a changed continued line",
       withHead({"[Software\\\\Acme] 1800000000", "#time=3", "\"Path\"=\"C:\\\\Acme\"",
                 "\"Size\"=dword:00000020", "\"Added\"=\"yes\"", "", "[Software\\\\Acme\\\\Tool] 1800000002",
                 "#time=4", "@=\"default\"", "", "[Software\\\\Other] 1800000001", "#time=5", "\"Kept\"=\"same\"",
                 "\"Long\"=" + longChanged, "\"Bin\"=hex:01,02,\\", "  03,05", ""}),
       withHead({"[Software\\\\Acme] 1800000000", "#time=3", "\"Path\"=\"C:\\\\Acme\"",
                 "!\"Size\"=dword:00000020", "!\"Added\"=\"yes\"", "", "![Software\\\\Acme\\\\Tool] 1800000002",
                 "#time=4", "!@=\"default\"", "", "[Software\\\\Other] 1800000001", "#time=5", "\"Kept\"=\"same\"",
                 "!\"Long\"=" + longChanged, "!\"Bin\"=hex:01,02,\\", "!  03,05", ""}),
       true},
      {"a value and a key taken away: nothing to mark, but changed",
       withHead({"[Software\\\\Acme] 1700000000", "#time=1d9c0a1b2c3d4e5", "\"Path\"=\"C:\\\\Acme\"", ""}),
       withHead({"[Software\\\\Acme] 1700000000", "#time=1d9c0a1b2c3d4e5", "\"Path\"=\"C:\\\\Acme\"", ""}),
       true},
  };
  const std::string beforeText = wineText(before);
  for (const Case& c : cases) {
    // The text after is a temporary that lives to the end of this statement. That is enough,
    // because the marked copy is a string of its own and not a view into it.
    const RegistryMarking marking = markRegistryText(&beforeText, wineText(c.after));
    EXPECT_EQ(marking.text, wineText(c.marked)) << c.what;
    EXPECT_EQ(marking.changed, c.changed) << c.what;
  }
}

// Names match without regard to case, so "a" and "A" are two occurrences of one name, paired in
// file order. In the first case 1 meets 1 and stays plain, while 3 meets 2 and is marked. In the
// second, the third "#class" finds both earlier ones taken and counts as added. In the last, "ab"
// with "c" and "a" with "bc" join to the same letters but must stay two different names.
TEST(RegistryMarking, RepeatedNamesMeetTheirOwnOccurrence) {
  struct Case {
    const char* what;
    std::string before, after, marked;
    bool changed;
  } cases[] = {
      {"a repeated value: the second copy changed, the first kept",
       "[K] 1\n\"a\"=\"1\"\n\"A\"=\"2\"\n", "[K] 2\n\"a\"=\"1\"\n\"a\"=\"3\"\n",
       "[K] 2\n\"a\"=\"1\"\n!\"a\"=\"3\"\n", true},
      {"a third copy added", "[K] 1\n#class=\"c\"\n#class=\"c\"\n",
       "[K] 1\n#class=\"c\"\n#class=\"c\"\n#class=\"c\"\n", "[K] 1\n#class=\"c\"\n#class=\"c\"\n!#class=\"c\"\n",
       true},
      {"a repeated key's copies, both kept", "[K] 1\n@=\"x\"\n[k] 1\n@=\"y\"\n",
       "[k] 2\n@=\"x\"\n[K] 2\n@=\"y\"\n", "[k] 2\n@=\"x\"\n[K] 2\n@=\"y\"\n", false},
      {"a key path and a value name never run into another pair's", "[ab] 1\n\"c\"=\"x\"\n",
       "[a] 1\n\"bc\"=\"x\"\n", "![a] 1\n!\"bc\"=\"x\"\n", true},
  };
  for (const Case& c : cases) {
    const RegistryMarking marking = markRegistryText(&c.before, c.after);
    EXPECT_EQ(marking.text, c.marked) << c.what;
    EXPECT_EQ(marking.changed, c.changed) << c.what;
  }
}

TEST(RegistryMarking, ACreatedFileIsMarkedWholeAndKeepsItsLineEnds) {
  // The last line has no line end, and the marked copy must not gain one; the CR LF pairs of the
  // others stay as they are.
  const std::string after = "WINE REGISTRY Version 2\r\n\r\n[K] 1\r\n#time=2\r\n\"v\"=\"x\"";
  // A null pointer means that no file existed before, so even the version line, which stays plain
  // when both files have it, is marked here.
  const RegistryMarking marking = markRegistryText(nullptr, after);
  EXPECT_EQ(marking.text, "!WINE REGISTRY Version 2\r\n\r\n![K] 1\r\n#time=2\r\n!\"v\"=\"x\"");
  EXPECT_TRUE(marking.changed);
  const std::string empty;
  // Null and an empty text differ: without a file before, the result is changed even with no entry
  // to mark, while two empty texts have nothing added and nothing left over.
  EXPECT_TRUE(markRegistryText(nullptr, empty).changed);
  EXPECT_FALSE(markRegistryText(&empty, empty).changed);
}

}  // namespace
}  // namespace tracker
