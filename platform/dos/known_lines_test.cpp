#include "platform/dos/known_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Lines = std::vector<std::string>;

// A cursor over a list of lines.
struct Lister {
  Lines lines;
  std::size_t at = 0;
  std::function<bool(std::string&)> next = [this](std::string& line) {
    if (at == lines.size()) return false;
    line = lines[at++];
    return true;
  };
  KnownCursor cursor{next, {}, false, {}, true};
  explicit Lister(Lines given) : lines(std::move(given)) { advance(cursor); }
};

Lines namesOf(const NameSet& set) {
  Lines names;
  for (uint32_t i = 0; i < nameCount(set); ++i) names.emplace_back(nameAt(set, i));
  return names;
}

// A walk passes the lines of entries gone since, finds those still there, and
// takes each folder's files as it reads the folder.
TEST(KnownLines, AWalkPassesWhatIsGoneAndFindsWhatIsThere) {
  Lister known({"A.TXT", "B.TXT", "GONE\\", "GONE\\X", "SUB\\", "SUB\\C.TXT", "SUB\\D.TXT", "SUB\\DEEP\\",
                "SUB\\DEEP\\E"});
  NameSet files;
  takeKnownFiles(known.cursor, "", files);
  EXPECT_EQ(namesOf(files), (Lines{"A.TXT", "B.TXT"}));
  EXPECT_FALSE(passKnownUpTo(known.cursor, "NEW\\")) << "a folder new since";
  takeKnownFiles(known.cursor, "NEW\\", files);
  EXPECT_EQ(namesOf(files), Lines{});
  EXPECT_TRUE(passKnownUpTo(known.cursor, "SUB\\"));
  takeKnownFiles(known.cursor, "SUB\\", files);
  EXPECT_EQ(namesOf(files), (Lines{"C.TXT", "D.TXT"}));
  EXPECT_FALSE(passKnownUpTo(known.cursor, "SUB\\AAA\\"));
  EXPECT_TRUE(passKnownUpTo(known.cursor, "SUB\\DEEP\\"));
  takeKnownFiles(known.cursor, "SUB\\DEEP\\", files);
  EXPECT_EQ(namesOf(files), Lines{"E"});
  EXPECT_FALSE(known.cursor.have);
  EXPECT_TRUE(known.cursor.inOrder);
}

// Lines out of tree order, or a line twice, end the lines with inOrder false.
TEST(KnownLines, LinesOutOfOrderEndTheLines) {
  for (const Lines& lines : {Lines{"B", "A"}, Lines{"A\\X", "A\\"}, Lines{"A", "A"}, Lines{"X\\", "Y"}}) {
    Lister known(lines);
    EXPECT_TRUE(known.cursor.have);
    advance(known.cursor);
    EXPECT_FALSE(known.cursor.have) << lines[0] << " then " << lines[1];
    EXPECT_FALSE(known.cursor.inOrder) << lines[0] << " then " << lines[1];
  }
}

}  // namespace
}  // namespace platform
