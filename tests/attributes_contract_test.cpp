// The DOS attributes of the installed tracker's files, kept in extended
// attributes as Wine and Samba keep them: the archive bit and its stamp, the
// bits other tools store, and read-only as the owner's write permission.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "tests/support/contract_support.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// ---- DOS attributes in extended attributes ----

const char* const dosAttrib = "user.DOSATTRIB";
// The tests look only at whether the stamp is there; its text is copied but never interpreted.
const char* const dosAttribStamp = "user.DOSATTRIB.stamp";

/// The attribute byte stored for a file; -1 when none is stored.
int storedAttributes(const Pc& pc, const std::string& dosPath) {
  std::optional<std::string> text = extendedAttribute(pc.host(dosPath), dosAttrib);
  // -1 has every bit set, so a file without a stored byte fails the checks that bit 0x20 is clear
  // instead of passing for a cleared one.
  return text ? dosAttributeByte(*text) : -1;
}

TEST(Attributes, FirstRunStoresTheArchiveBitClearedAndAStamp) {
  Pc pc;
  if (!keepsExtendedAttributes(pc.root)) GTEST_SKIP() << "no user extended attributes here";
  pc.run("VELTRANE", firstRunKeys("Attributes"));

  for (const char* file : {"C:\\WINDOWS\\WIN.INI", "C:\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\NOTEPAD.EXE",
                           "C:\\WINDOWS\\SYSTEM\\GDI.EXE", "C:\\WINDOWS\\SYSTEM\\VGA.DRV"}) {
    SCOPED_TRACE(file);
    std::optional<std::string> text = extendedAttribute(pc.host(file), dosAttrib);
    ASSERT_TRUE(text.has_value()) << "the watched files are marked";
    EXPECT_TRUE(std::regex_match(*text, std::regex("0x[0-9a-fA-F]{1,2}")))
        << "the text 0x and the byte in hexadecimal, as Wine reads it: " << *text;
    int byte = dosAttributeByte(*text);
    // 0x20 is the archive bit. It alone is checked, so other bits in the byte do not fail the
    // test.
    EXPECT_EQ(byte & 0x20, 0) << *text;
    EXPECT_TRUE(extendedAttribute(pc.host(file), dosAttribStamp).has_value());
  }
  // What the platform writes itself carries the archive bit.
  for (const std::string& file : {saved("WIN.001"), saved("TEMP.DAT"), saved("WINDIR.001")}) {
    SCOPED_TRACE(file);
    int byte = storedAttributes(pc, file);
    // A file with no stored byte counts as having the archive bit, so -1 passes like a byte with
    // 0x20; a stored byte without that bit fails.
    EXPECT_TRUE(byte < 0 || (byte & 0x20) != 0) << byte;
  }
}

/// How another program changes WIN.INI between the tracker's runs, keeping
/// its size and its extended attributes.
enum class OutsideChange { inPlaceLater, replacedSameTime, stampDropped };

struct OutsideChangeCase {
  const char* what;
  OutsideChange change;
};

// Each case starts from a first run that cleared the bit, changes WIN.INI so that its size and
// stored byte stay the same, and runs the tracker again. Each leaves a different trace: a later
// time, another file under the same name, or a missing stamp.
TEST(Attributes, OutsideChangeOfTheSameSizeSetsTheArchiveBitAgain) {
  const std::vector<OutsideChangeCase> cases = {
      {"rewritten in place, a later time", OutsideChange::inPlaceLater},
      {"replaced by another file of the same size and time, attributes copied", OutsideChange::replacedSameTime},
      {"rewritten in place, the time put back, the stamp dropped as Wine leaves it",
       OutsideChange::stampDropped},
  };
  for (const OutsideChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    if (!keepsExtendedAttributes(pc.root)) GTEST_SKIP() << "no user extended attributes here";
    pc.run("VELTRANE", firstRunKeys("Rewrite"));
    const std::string winIni = pc.host("C:\\WINDOWS\\WIN.INI");
    ASSERT_EQ(storedAttributes(pc, "C:\\WINDOWS\\WIN.INI") & 0x20, 0);
    const fs::file_time_type before = fs::last_write_time(winIni);

    std::string edited = originalWinIni();
    // Both texts are 8 characters long, so the size cannot give the change away.
    edited.replace(edited.find("Beep=yes"), 8, "Beep=off");
    switch (c.change) {
      case OutsideChange::inPlaceLater:
        pc.write("C:\\WINDOWS\\WIN.INI", edited);
        pc.touch("C:\\WINDOWS\\WIN.INI");
        break;
      case OutsideChange::replacedSameTime: {
        const std::string fresh = winIni + ".new";
        // The stream is a temporary, closed at the end of this statement: the bytes are in the
        // file before its time is set below, and no later write moves that time.
        std::ofstream(fresh, std::ios::binary) << edited;
        for (const char* name : {dosAttrib, dosAttribStamp})
          ASSERT_TRUE(setExtendedAttribute(fresh, name, extendedAttribute(winIni, name).value_or("")));
        fs::last_write_time(fresh, before);
        // The rename puts a new file under the old name and keeps the new file's time and
        // attributes.
        fs::rename(fresh, winIni);
        break;
      }
      case OutsideChange::stampDropped:
        pc.write("C:\\WINDOWS\\WIN.INI", edited);
        // The time is put back after the write, which would otherwise have set a new one.
        fs::last_write_time(winIni, before);
        ASSERT_TRUE(removeExtendedAttribute(winIni, dosAttribStamp));
        break;
    }
    // The stored byte alone would say unchanged in all three cases, so the second run has to find
    // the change by other means.
    ASSERT_EQ(storedAttributes(pc, "C:\\WINDOWS\\WIN.INI") & 0x20, 0) << "the stored text still says clear";

    RunResult second = pc.run("VELTRANE", "<Enter>");

    EXPECT_EQ(pc.read(saved("WIN.001")), originalWinIni()) << second.output;
    std::string marked = edited;
    // The saved copy marks the changed line with a ! in front, so 9 characters take the place of
    // 8.
    marked.replace(marked.find("Beep=off"), 8, "!Beep=off");
    EXPECT_EQ(pc.read(saved("WIN.003")), marked) << "WIN.INI read as changed";
    EXPECT_FALSE(pc.exists(saved("SYSTEM.003"))) << "SYSTEM.INI was not touched";
  }
}

struct OtherToolCase {
  const char* what;
  std::string stored;  ///< user.DOSATTRIB as another tool left it, without a stamp
  bool listed;         ///< an ordinary entry, found by the tracker's listing
};

// 0x2 is hidden and 0x4 is system, so 0x22 is hidden with archive and 0X6 is both; either bit
// keeps a file out of the listing, while archive does not. The length 4 keeps the trailing NUL, at
// which a plain literal would end.
TEST(Attributes, HiddenAndSystemStoredByOtherToolsAreHonoured) {
  const std::vector<OtherToolCase> cases = {
      {"hidden, as Wine stores it", "0x2", false},
      {"system", "0x4", false},
      {"hidden and archive", "0x22", false},
      {"upper-case digits, Samba's trailing NUL", std::string("0X6\0", 4), false},
      {"archive only", "0x20", true},
      {"nothing set", "0x0", true},
  };
  for (const OtherToolCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    if (!keepsExtendedAttributes(pc.root)) GTEST_SKIP() << "no user extended attributes here";
    pc.write("C:\\WINDOWS\\OTHER.DAT", "from another tool");
    ASSERT_TRUE(setExtendedAttribute(pc.host("C:\\WINDOWS\\OTHER.DAT"), dosAttrib, c.stored));
    pc.run("VELTRANE", firstRunKeys("Others"));
    Lines listed = pc.lines(saved("WINDIR.001"));
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "OTHER.DAT") != listed.end(), c.listed)
        << pc.read(saved("WINDIR.001"));
  }
}

TEST(Attributes, ReadOnlyFileIsListedAndKeepsItsPermission) {
  Pc pc;
  pc.setReadOnly("C:\\WINDOWS\\NOTEPAD.EXE");
  pc.run("VELTRANE", firstRunKeys("Read only"));
  EXPECT_EQ(pc.lines(saved("WINDIR.001")), (Lines{"NOTEPAD.EXE", "SYSTEM.INI", "WIN.COM", "WIN.INI"}));
  // The owner's write permission stands for read-only, so it must still be missing after the run
  // has handled the file.
  EXPECT_EQ(fs::status(pc.host("C:\\WINDOWS\\NOTEPAD.EXE")).permissions() & fs::perms::owner_write,
            fs::perms::none)
      << "clearing the archive bit leaves read-only as it was";
}

}  // namespace
}  // namespace e2e
