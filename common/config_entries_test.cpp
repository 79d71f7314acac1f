/*
 * Checks the reading of configuration texts from the choice of kind to the matching of entries
 * between two readings. Tables of cases give input bytes and expected entries, and entriesOf turns
 * each reading into plain strings, so that a failure shows section, name, value and lines at once.
 * Every text in the main table is read twice, as a copy and in place, and both must give the same
 * entries and lines. The last tests cover line ends, entry identities and the comparing and
 * hashing of names.
 */
#include "common/config_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common {
namespace {

/// An entry as "section|name|value|firstLine+lineCount".
std::vector<std::string> entriesOf(const ConfigText& text) {
  std::vector<std::string> shown;
  for (const ConfigEntry& e : text.entries)
    shown.push_back(e.section + "|" + e.name + "|" + e.value + "|" + std::to_string(e.firstLine) + "+" +
                    std::to_string(e.lineCount));
  return shown;
}

// Writes the same form as the overload above, so that one expected list serves both readings.
std::vector<std::string> entriesOf(const ConfigTextView& text) {
  std::vector<std::string> shown;
  for (const ConfigEntryView& e : text.entries)
    shown.push_back(std::string(e.section) + "|" + std::string(e.name) + "|" + std::string(e.value) + "|" +
                    std::to_string(e.firstLine) + "+" + std::to_string(e.lineCount));
  return shown;
}

// "reg" is shorter than the suffix and fails on length alone, while ".reg" just fits. "SYSTEMREG"
// ends in "MREG", so the dot is needed too.
TEST(ConfigEntries, KindFollowsTheExtension) {
  struct Case {
    const char* path;
    ConfigKind kind;
  } cases[] = {{"C:\\WINDOWS\\WIN.INI", ConfigKind::iniFile},  {"C:\\windows\\system.reg", ConfigKind::registryFile},
               {"USER.REG", ConfigKind::registryFile},         {"x.Reg", ConfigKind::registryFile},
               {"reg", ConfigKind::iniFile},                   {".reg", ConfigKind::registryFile},
               {"system.reg.bak", ConfigKind::iniFile},        {"SYSTEMREG", ConfigKind::iniFile}};
  for (const Case& c : cases) EXPECT_EQ(configKindOf(c.path), c.kind) << c.path;
}

TEST(ConfigEntries, ReadsIniAndRegistryTexts) {
  const std::string longKey(300, 'k');
  const std::string longHex = "hex:" + std::string(400, '0');
  // `what` is printed when a check fails, to tell which row of the table it was.
  struct Case {
    const char* what;
    ConfigKind kind;
    std::string bytes;
    std::vector<std::string> entries;
  } cases[] = {
      {"ini sections and keys, CR LF", ConfigKind::iniFile, "top=1\r\n[Boot]\r\nshell=progman.exe\r\n\r\n[Fonts] \r\n",
       {"|top|1|0+1", "Boot|||1+1", "Boot|shell|progman.exe|2+1", "Fonts|||4+1"}},
      {"ini blanks around the name, the value kept whole", ConfigKind::iniFile, "[ A ]\n  key  = v =w \n",
       {"A|||0+1", "A|key| v =w |1+1"}},
      {"ini lines without =, comments", ConfigKind::iniFile, "[x]\nplain line\n; note=1\n",
       {"x|||0+1", "x|plain line||1+1", "x|; note=1||2+1"}},
      {"ini repeated keys and sections", ConfigKind::iniFile, "[s]\na=1\nA=2\n[S]\na=3\n",
       {"s|||0+1", "s|a|1|1+1", "s|A|2|2+1", "S|||3+1", "S|a|3|4+1"}},
      {"ini last line without an end", ConfigKind::iniFile, "[s]\r\nk=v", {"s|||0+1", "s|k|v|1+1"}},
      {"ini line longer than 255", ConfigKind::iniFile, "[s]\n" + longKey + "=" + longKey + "\n",
       {"s|||0+1", "s|" + longKey + "|" + longKey + "|1+1"}},
      {"registry header, timestamp and #time= left out", ConfigKind::registryFile,
       "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
       "[Software\\\\Acme] 1700000000\n#time=1d9c0a1b2c3d4e5\n\"Path\"=\"C:\\\\Acme\"\n@=\"default\"\n",
       {"|WINE REGISTRY Version 2||0+1", "|#arch=win64||3+1", "Software\\\\Acme|||5+1",
        "Software\\\\Acme|Path|\"C:\\\\Acme\"|7+1", "Software\\\\Acme|@|\"default\"|8+1"}},
      {"registry hex value continued over lines, CR LF", ConfigKind::registryFile,
       "[K] 1\r\n\"Bin\"=hex:01,02,\\\r\n  03,04,\\\r\n  05\r\n\"Next\"=dword:00000001\r\n",
       {"K|||0+1", "K|Bin|hex:01,02,03,04,05|1+3", "K|Next|dword:00000001|4+1"}},
      {"registry escaped quote and bracket", ConfigKind::registryFile,
       "[A\\]B\\\\C] 5\n\"say \\\"hi\\\"\"=\"x\"\n",
       {"A\\]B\\\\C|||0+1", "A\\]B\\\\C|say \\\"hi\\\"|\"x\"|1+1"}},
      {"registry #class and other lines are entries of their own", ConfigKind::registryFile,
       "[K] 1\n#class=\"c\"\nodd line\n", {"K|||0+1", "K|#class=\"c\"||1+1", "K|odd line||2+1"}},
      {"registry continued value at the end without an end", ConfigKind::registryFile, "[K] 1\n\"v\"=hex:01,\\",
       {"K|||0+1", "K|v|hex:01,|1+1"}},
      {"registry line longer than 255", ConfigKind::registryFile, "[K] 1\n\"v\"=" + longHex,
       {"K|||0+1", "K|v|" + longHex + "|1+1"}},
      {"registry header without its close", ConfigKind::registryFile, "[K\\] 1\n@=\"x\"\n",
       {"K\\] 1|||0+1", "K\\] 1|@|\"x\"|1+1"}},
      {"registry @ not a value", ConfigKind::registryFile, "@home\n", {"|@home||0+1"}},
  };
  for (const Case& c : cases) {
    const ConfigText text = readConfigText(c.bytes, c.kind);
    EXPECT_EQ(entriesOf(text), c.entries) << c.what;
    // Lines that belong to no entry, such as blank and "#time=" lines, must come back too, so the
    // whole text is compared and not just its entries.
    EXPECT_EQ(configTextBytes(text), c.bytes) << c.what;
    // Read in place, and moved: its joined values stay where its views point.
    ConfigTextView view = readConfigTextView(c.bytes, c.kind);
    // A short string may hold its characters within itself, so the views survive only if the move
    // hands over the deque's storage and leaves the strings where they are. The row with
    // "hex:01,02,03,04,05" has such a joined value.
    const ConfigTextView moved = std::move(view);
    EXPECT_EQ(entriesOf(moved), c.entries) << c.what << ", in place";
    // The in-place lines are views into c.bytes, which lives as long as the loop's table, so they
    // can still be compared here.
    EXPECT_EQ(moved.lines, std::vector<std::string_view>(text.lines.begin(), text.lines.end())) << c.what;
  }
}

// The text mixes all three endings, so each line must keep its own and none is made uniform.
TEST(ConfigEntries, LinesKeepTheirEnds) {
  const ConfigText text = readConfigText("a\r\nb\nc", ConfigKind::iniFile);
  EXPECT_EQ(text.lines, (std::vector<std::string>{"a\r\n", "b\n", "c"}));
  EXPECT_EQ(lineWithoutEnd(text.lines[0]), "a");
  EXPECT_EQ(lineWithoutEnd(text.lines[1]), "b");
  EXPECT_EQ(lineWithoutEnd(text.lines[2]), "c");
  EXPECT_EQ(lineEndOf(text), "\r\n");
  // The first line that has an end decides, even though a later one ends in "\r\n".
  EXPECT_EQ(lineEndOf(readConfigText("x\ny\r\n", ConfigKind::iniFile)), "\n");
  EXPECT_EQ(lineEndOf(readConfigText("x", ConfigKind::iniFile)), "\r\n");
  // An empty file has no lines at all, not one empty line.
  EXPECT_TRUE(readConfigText("", ConfigKind::registryFile).lines.empty());
}

TEST(ConfigEntries, IdentitiesIgnoreCaseAndCountRepeats) {
  // The identities are "3:SEC:1", "3:SECKEY:1", "3:SECKEY:2", "5:OTHER:1" and "5:OTHERKEY:1".
  const ConfigText before = readConfigText("[Sec]\nKey=1\nkey=2\n[Other]\nKey=1\n", ConfigKind::iniFile);
  // The second "[sec]" header becomes "3:SEC:2", and the key under it "3:SECKEY:2", since
  // occurrences are counted over the whole text and not within one block.
  const ConfigText after = readConfigText("[SEC]\nKEY=9\n[other]\nkey=1\n[sec]\nkey=3\n", ConfigKind::iniFile);
  const std::vector<std::string> b = entryIdentities(before), a = entryIdentities(after);
  // The sizes are asserted, not just expected, because the checks below index into both lists.
  ASSERT_EQ(b.size(), 5u);
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0], b[0]);  // [SEC] is [Sec]
  EXPECT_EQ(a[1], b[1]);  // the first Key of the section
  EXPECT_NE(b[1], b[2]);  // the second is another entry
  EXPECT_EQ(a[5], b[2]);  // the second key of sec, in a repeated section
  EXPECT_EQ(a[3], b[4]);
  EXPECT_NE(b[1], b[4]);  // one name in two sections
  // A section and a name never run into another pair's.
  const ConfigText split = readConfigText("[ab]\nc=1\n[a]\nbc=1\n", ConfigKind::iniFile);
  // Indices 1 and 3 are the keys, as the headers take 0 and 2. Both pairs join to "ABC", and only
  // the lengths in front tell "2:ABC:1" from "1:ABC:1".
  EXPECT_NE(entryIdentities(split)[1], entryIdentities(split)[3]);
  EXPECT_TRUE(sameConfigName("Software\\\\Acme", "SOFTWARE\\\\acme"));
  EXPECT_FALSE(sameConfigName("a", "ab"));
  // Both calls pass the same seed; with different ones the hashes need not match.
  EXPECT_EQ(configNameHash("Software\\Acme", 3), configNameHash("SOFTWARE\\acme", 3));
  // Names that differ only in their last letter cannot collide: the hash up to there is the same,
  // and the final xor and odd multiplication keep different bytes apart.
  EXPECT_NE(configNameHash("Software\\Acme"), configNameHash("Software\\Acmf"));
}

}  // namespace
}  // namespace common
