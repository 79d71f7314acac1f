/*
 * Checks the put-back of configuration files and the removal of marks with tables of small texts.
 * A row of a put-back table holds one file at three moments (before the installation, as
 * installed, as it is now), then the bytes and the notes the put-back must give. The runner parses
 * the three texts as one kind, compares bytes and notes, then feeds the result in again as the
 * current file to see that a second run changes nothing. Rows for .ini files and for registry
 * files share that runner, while the marks have a table and loop of their own.
 */
#include "remover/config_restore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace remover {
namespace {

using common::ConfigKind;

/// A note as "step section|line".
std::vector<std::string> shown(const std::vector<PutBackNote>& notes) {
  // Indexed by the number of the PutBackStep, so the words must stand in the order of the
  // enumerators: takenOut is 0 and gives "out", leftAsItIs is 4 and gives "left". A step put into
  // the enum without a word here would shift the later words, and one added at its end would read
  // past the array.
  static const char* const steps[] = {"out", "old", "in", "section out", "left"};
  std::vector<std::string> lines;
  // A takenOut note for acme=1 in [windows] becomes "out windows|acme=1". An entry before the
  // first header has an empty section, so nothing stands between the space and the bar.
  for (const PutBackNote& n : notes) lines.push_back(std::string(steps[static_cast<int>(n.step)]) + " " + n.section + "|" + n.line);
  return lines;
}

// One row of a put-back table. Rows are filled by position, and the four texts have the same type,
// so two of them swapped would still compile.
struct Case {
  const char* what;
  std::string old, installed, now;
  std::string expected;
  // Compared element by element, so the order of the notes is part of what a row expects.
  std::vector<std::string> notes;
};

void runCases(const std::vector<Case>& cases, ConfigKind kind) {
  for (const Case& c : cases) {
    // The checks below stand on the same lines for all rows, so this name is what tells which row
    // failed.
    SCOPED_TRACE(c.what);
    // The kind handed to putBackText must be the one the three texts were read as, so a single
    // parameter serves all four calls.
    const PutBack result = putBackText(common::readConfigText(c.old, kind), common::readConfigText(c.installed, kind),
                                       common::readConfigText(c.now, kind), kind);
    // The whole text is compared, so a lost blank line or a changed line end fails the row too.
    EXPECT_EQ(result.bytes, c.expected);
    EXPECT_EQ(shown(result.notes), c.notes);
    // Put back once more, the file is as it was and only the changes since
    // are named again.
    const PutBack again = putBackText(common::readConfigText(c.old, kind), common::readConfigText(c.installed, kind),
                                      common::readConfigText(result.bytes, kind), kind);
    // The old and installed texts are the same as in the first run. With acme=1 already out, for
    // instance, the second run must find nothing more to take out.
    EXPECT_EQ(again.bytes, result.bytes);
    // An entry edited since, such as load=myapp.exe other.exe, still differs from the installed
    // text and is named again. Another step here would mean that the first run left work undone.
    for (const PutBackNote& n : again.notes) EXPECT_EQ(n.step, PutBackStep::leftAsItIs) << n.line;
  }
}

// Ends right after its last line, without a blank one. Rows that append "\r\n[AcmeTool]" therefore
// add the blank line themselves, and it has to go again with the section.
const std::string winIni = "[windows]\r\nload=\r\nrun=\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n";

TEST(ConfigRestore, IniThreeWay) {
  const std::string acme = winIni + "\r\n[AcmeTool]\r\nPath=C:\\Acme\r\nVer=1\r\n";
  // The added key is the last of its section and stands before the blank line, so taking it out
  // must leave that blank line in place.
  const std::string addedKey = "[windows]\r\nload=\r\nrun=\r\nacme=1\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n";
  // The key is the same in both texts and only its value differs, from empty to myapp.exe, which
  // makes this a change and not a removal plus an addition.
  const std::string changed = "[windows]\r\nload=myapp.exe\r\nrun=\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n";
  const std::string removed = "[windows]\r\nload=\r\nrun=\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\n";
  // The same content as winIni with LF ends. Tile=0 must come back with "\n", as its bytes are
  // taken from the old text.
  const std::string lf = "[windows]\nload=\nrun=\n\n[Desktop]\nWallpaper=(None)\nTile=0\n";
  // The line in a note comes from whichever text still shows the entry best: load=myapp.exe
  // other.exe from the current file, load=myapp.exe from the installed text when the key is gone
  // since, Tile=0 from the old text when its section is gone. A removed section that comes back
  // whole gives one note for its header, while an added one gives a note per key and then one for
  // itself. In the row with b=2, neither a=1 nor b=2 had a line end, and both have one in the
  // result.
  const std::vector<Case> cases = {
      {"a key added, still its text: out", winIni, addedKey, addedKey, winIni, {"out windows|acme=1"}},
      {"a key changed, still its new text: the old text back", winIni, changed, changed, winIni,
       {"old windows|load="}},
      {"a key removed: back where it stood", winIni, removed, removed, winIni, {"in Desktop|Tile=0"}},
      {"a section added, emptied: out with the blank line before it", winIni, acme, acme, winIni,
       {"out AcmeTool|Path=C:\\Acme", "out AcmeTool|Ver=1", "section out AcmeTool|[AcmeTool]"}},
      {"a section added in the middle: out, the blank lines as they were", winIni,
       "[windows]\r\nload=\r\nrun=\r\n\r\n[AcmeTool]\r\nPath=C:\\Acme\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n",
       "[windows]\r\nload=\r\nrun=\r\n\r\n[AcmeTool]\r\nPath=C:\\Acme\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n",
       winIni, {"out AcmeTool|Path=C:\\Acme", "section out AcmeTool|[AcmeTool]"}},
      {"a whole section removed: back after the section before it", winIni, "[windows]\r\nload=\r\nrun=\r\n\r\n",
       "[windows]\r\nload=\r\nrun=\r\n\r\n", winIni, {"in Desktop|[Desktop]"}},
      {"a key changed and edited since: left as it is", winIni, changed,
       "[windows]\r\nload=myapp.exe other.exe\r\nrun=\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n",
       "[windows]\r\nload=myapp.exe other.exe\r\nrun=\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n",
       {"left windows|load=myapp.exe other.exe"}},
      {"a key added and edited since: left, and so its section", winIni, acme,
       winIni + "\r\n[AcmeTool]\r\nPath=D:\\Mine\r\nVer=1\r\n", winIni + "\r\n[AcmeTool]\r\nPath=D:\\Mine\r\n",
       {"left AcmeTool|Path=D:\\Mine", "out AcmeTool|Ver=1"}},
      {"a line added since to the same section: it stays, named", winIni, addedKey,
       "[windows]\r\nload=\r\nrun=\r\nacme=1\r\nmine=2\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n",
       "[windows]\r\nload=\r\nrun=\r\nmine=2\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n",
       {"out windows|acme=1", "left windows|mine=2"}},
      {"a line added since to a section added: the section stays", winIni, acme,
       acme + "Mine=2\r\n", winIni + "\r\n[AcmeTool]\r\nMine=2\r\n",
       {"out AcmeTool|Path=C:\\Acme", "out AcmeTool|Ver=1", "left AcmeTool|Mine=2"}},
      {"a change since outside the sections touched is not named", winIni, addedKey,
       "[windows]\r\nload=\r\nrun=\r\nacme=1\r\n\r\n[Desktop]\r\nWallpaper=sky.bmp\r\nTile=0\r\n",
       "[windows]\r\nload=\r\nrun=\r\n\r\n[Desktop]\r\nWallpaper=sky.bmp\r\nTile=0\r\n", {"out windows|acme=1"}},
      {"a key taken out since that the installation changed: named", winIni, changed,
       "[windows]\r\nrun=\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n",
       "[windows]\r\nrun=\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTile=0\r\n", {"left windows|load=myapp.exe"}},
      {"a key removed whose section is gone since: left", winIni, removed, "[windows]\r\nload=\r\nrun=\r\n",
       "[windows]\r\nload=\r\nrun=\r\n", {"left Desktop|Tile=0"}},
      {"a repeated key: the copy it added goes, the first stays", "[s]\r\nx=1\r\n", "[s]\r\nx=1\r\nX=2\r\n",
       "[s]\r\nx=1\r\nX=2\r\n", "[s]\r\nx=1\r\n", {"out s|X=2"}},
      {"a repeated key it added twice: both copies go", "[386Enh]\r\ndevice=a\r\n",
       "[386Enh]\r\ndevice=a\r\ndevice=b\r\ndevice=c\r\n", "[386Enh]\r\ndevice=a\r\ndevice=b\r\ndevice=c\r\n",
       "[386Enh]\r\ndevice=a\r\n", {"out 386Enh|device=b", "out 386Enh|device=c"}},
      {"a repeated key it removed: back after the first", "[s]\r\nx=1\r\nx=2\r\ny=3\r\n", "[s]\r\nx=1\r\ny=3\r\n",
       "[s]\r\nx=1\r\ny=3\r\n", "[s]\r\nx=1\r\nx=2\r\ny=3\r\n", {"in s|x=2"}},
      {"LF ends kept", lf,
       "[windows]\nload=\nrun=\n\n[Desktop]\nWallpaper=(None)\n", "[windows]\nload=\nrun=\n\n[Desktop]\nWallpaper=(None)\n", lf,
       {"in Desktop|Tile=0"}},
      {"a last line without its end gets one before a line after it", "[s]\r\na=1\r\nb=2", "[s]\r\na=1", "[s]\r\na=1",
       "[s]\r\na=1\r\nb=2\r\n", {"in s|b=2"}},
      {"a file put back already: as it is, nothing named", winIni, acme, winIni, winIni, {}},
  };
  runCases(cases, ConfigKind::iniFile);
}

// The doubled backslashes in key names are in the file itself; the C++ literal doubles them once
// more. "Bin" is one entry over two lines, since its first line ends in a backslash.
const std::string systemReg =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
    "[Software\\\\Wine] 1700000000\n#time=1d0\n\"Version\"=\"win10\"\n\"Bin\"=hex:01,\\\n  02\n";

TEST(ConfigRestore, RegistryThreeWay) {
  // The key Software\\Acme holds no value, just its #time= line, and must still count as empty and
  // go. Its subkey has two values, one of them continued over a second line.
  const std::string acme = systemReg +
                           "\n[Software\\\\Acme] 1700000100\n#time=1d1\n\n[Software\\\\Acme\\\\Tool] 1700000100\n#time=1d1\n"
                           "\"Path\"=\"C:\\\\Acme\"\n\"Data\"=hex:01,02,\\\n  03,04\n";
  // Wine has written the keys again since: their times changed, nothing else.
  const std::string acmeLater = systemReg +
                                "\n[Software\\\\Acme] 1700009999\n#time=1d9\n\n[Software\\\\Acme\\\\Tool] 1700009999\n"
                                "#time=1d9\n\"Path\"=\"C:\\\\Acme\"\n\"Data\"=hex:01,02,\\\n  03,04\n";
  // "Bin" grows from two lines to three, so putting it back has to replace three lines with two.
  // The key's times differ from the old text as well, and the expected result keeps the newer
  // ones.
  const std::string changedBin = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
                                 "[Software\\\\Wine] 1700000200\n#time=1d2\n\"Version\"=\"win10\"\n"
                                 "\"Bin\"=hex:01,\\\n  03,04,\\\n  05\n";
  // "Version" was the first value of its key, so no earlier value is there to put it after. It
  // goes below the #time= line and before "Bin".
  const std::string removedVersion = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
                                     "[Software\\\\Wine] 1700000200\n#time=1d2\n\"Bin\"=hex:01,\\\n  02\n";
  // Notes for what is taken out quote the installed text: the header reads 1700000100 though the
  // current file says 1700009999, and "Path" keeps its capital where the file has "path". A
  // continued value is named by its first line alone, and the notes for emptied keys follow those
  // for the values taken out. In the row with D:\\Other, "Data" is already gone from the file and
  // gets no note.
  const std::vector<Case> cases = {
      {"keys and values added, times changed since: out", systemReg, acme, acmeLater, systemReg,
       {"out Software\\\\Acme\\\\Tool|\"Path\"=\"C:\\\\Acme\"", "out Software\\\\Acme\\\\Tool|\"Data\"=hex:01,02,\\",
        "section out Software\\\\Acme|[Software\\\\Acme] 1700000100",
        "section out Software\\\\Acme\\\\Tool|[Software\\\\Acme\\\\Tool] 1700000100"}},
      {"a value continued over lines changed: its old lines back", systemReg, changedBin, changedBin,
       "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
       "[Software\\\\Wine] 1700000200\n#time=1d2\n\"Version\"=\"win10\"\n\"Bin\"=hex:01,\\\n  02\n",
       {"old Software\\\\Wine|\"Bin\"=hex:01,\\"}},
      {"a value removed: back after the key's #time= line", systemReg, removedVersion, removedVersion,
       "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
       "[Software\\\\Wine] 1700000200\n#time=1d2\n\"Version\"=\"win10\"\n\"Bin\"=hex:01,\\\n  02\n",
       {"in Software\\\\Wine|\"Version\"=\"win10\""}},
      {"a value added and edited since: left, and so its key", systemReg, acme,
       systemReg + "\n[Software\\\\Acme] 1\n#time=1\n\n[Software\\\\Acme\\\\Tool] 1\n#time=1\n\"Path\"=\"D:\\\\Other\"\n",
       systemReg + "\n[Software\\\\Acme\\\\Tool] 1\n#time=1\n\"Path\"=\"D:\\\\Other\"\n",
       {"left Software\\\\Acme\\\\Tool|\"Path\"=\"D:\\\\Other\"",
        "section out Software\\\\Acme|[Software\\\\Acme] 1700000100"}},
      {"a value added since to a key the installation added: named", systemReg, acme,
       acme + "\"Mine\"=dword:00000001\n", systemReg + "\n[Software\\\\Acme\\\\Tool] 1700000100\n#time=1d1\n\"Mine\"=dword:00000001\n",
       {"out Software\\\\Acme\\\\Tool|\"Path\"=\"C:\\\\Acme\"", "out Software\\\\Acme\\\\Tool|\"Data\"=hex:01,02,\\",
        "section out Software\\\\Acme|[Software\\\\Acme] 1700000100",
        "left Software\\\\Acme\\\\Tool|\"Mine\"=dword:00000001"}},
      {"key names in another case are the same key", systemReg, acme,
       systemReg + "\n[software\\\\acme] 1\n#time=1\n\n[SOFTWARE\\\\ACME\\\\TOOL] 1\n#time=1\n"
                   "\"path\"=\"C:\\\\Acme\"\n\"Data\"=hex:01,02,\\\n  03,04\n",
       systemReg,
       {"out Software\\\\Acme\\\\Tool|\"Path\"=\"C:\\\\Acme\"", "out Software\\\\Acme\\\\Tool|\"Data\"=hex:01,02,\\",
        "section out Software\\\\Acme|[Software\\\\Acme] 1700000100",
        "section out Software\\\\Acme\\\\Tool|[Software\\\\Acme\\\\Tool] 1700000100"}},
      {"a key added last in a file that ends in a blank line: the blank lines as they were", systemReg + "\n",
       systemReg + "\n[Software\\\\Acme] 2\n#time=2\n@=\"x\"\n\n", systemReg + "\n[Software\\\\Acme] 3\n#time=3\n@=\"x\"\n\n",
       systemReg + "\n", {"out Software\\\\Acme|@=\"x\"", "section out Software\\\\Acme|[Software\\\\Acme] 2"}},
      {"a file put back already: as it is, nothing named", systemReg, acme, systemReg, systemReg, {}},
  };
  runCases(cases, ConfigKind::registryFile);
}

// The old text decides what a leading "!" means in an .ini file. "!keep" is one of its lines and
// stays, while "!add=1" is not and becomes "add=1". One mark is taken off per line, so "!!new"
// becomes "!new". In a registry file the continued line "!  02" must lose its mark too, or the
// value would not join up again.
TEST(ConfigRestore, MarksTakenOff) {
  struct MarkCase {
    const char* what;
    ConfigKind kind;
    std::string old, marked, expected;
  } cases[] = {
      {"ini: marked lines lose their mark, others stay", ConfigKind::iniFile, "[s]\r\nk=1\r\n",
       "[s]\r\n!k=2\r\n!!new\r\n", "[s]\r\nk=2\r\n!new\r\n"},
      {"ini: a line of the old text that begins with ! is no mark", ConfigKind::iniFile, "[s]\r\n!keep\r\n",
       "[s]\r\n!keep\r\n!add=1\r\n", "[s]\r\n!keep\r\nadd=1\r\n"},
      {"ini: LF ends", ConfigKind::iniFile, "[s]\n", "[s]\n!k=1\n", "[s]\nk=1\n"},
      {"registry: every leading ! is a mark, continued lines too", ConfigKind::registryFile,
       "[K] 1\n\"a\"=\"1\"\n", "[K] 2\n\"a\"=\"1\"\n!\"b\"=hex:01,\\\n!  02\n", "[K] 2\n\"a\"=\"1\"\n\"b\"=hex:01,\\\n  02\n"},
  };
  // The kind used to read the old text is also the one that picks the rule for marks, so both
  // calls take it from the row.
  for (const MarkCase& c : cases)
    EXPECT_EQ(unmarkedText(c.marked, common::readConfigText(c.old, c.kind), c.kind), c.expected) << c.what;
}

}  // namespace
}  // namespace remover
