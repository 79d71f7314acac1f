#include "platform/dos/tree_search.h"

#include <sys/mount.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The count and the code go to locals first, so a test may pass null for whichever it does not
// check.
Lines treeNames(std::string_view directory, const NameSet* known = nullptr, std::size_t longest = 255,
                uint32_t* leftOut = nullptr, uint16_t* code = nullptr) {
  Lines lines;
  uint32_t left = 0;
  uint16_t result = findAllTreeNames(directory, longest, [&](std::string_view path) { lines.emplace_back(path); },
                                     known, left);
  if (leftOut) *leftOut = left;
  if (code) *code = result;
  return lines;
}

// The walk of findTreeChanges with `known` as the earlier listing's lines:
// the lines it lists, and into `added` those it was told are not known.
Lines treeChanges(std::string_view directory, const Lines& known, Lines& added, bool& inOrder) {
  Lines lines;
  added.clear();
  std::size_t next = 0;
  uint32_t leftOut = 0;
  findTreeChanges(
      directory, 255,
      [&](std::string& line) {
        if (next == known.size()) return false;
        line = known[next++];
        return true;
      },
      [&](std::string_view path, bool isKnown) {
        lines.emplace_back(path);
        if (!isKnown) added.emplace_back(path);
      },
      leftOut, inOrder);
  return lines;
}

// The names go in as given, unsorted, so a test can build a set that is out of tree order;
// sealNames comes after the last addName.
NameSet setOf(const Lines& lines) {
  NameSet set;
  for (const std::string& line : lines) addName(set, line);
  sealNames(set);
  return set;
}

// The length 3 stores the text without its closing zero byte. ASSERT_EQ returns from this helper
// alone, so after a failed setxattr the test is marked failed yet carries on.
void storeHidden(const std::string& host) { ASSERT_EQ(setxattr(host.c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0); }
void storeSystem(const std::string& host) { ASSERT_EQ(setxattr(host.c_str(), "user.DOSATTRIB", "0x4", 3, 0), 0); }

bool keepsExtendedAttributes(const std::string& host) {
  return setxattr(host.c_str(), "user.probe", "1", 1, 0) == 0;
}

// A tree with a bit of everything: files at every depth, an empty folder,
// names in mixed case, a hidden and a system file, a hidden folder, links.
struct SampleTree {
  TestPc pc;

  SampleTree() {
    for (const char* path : {"C:\\APPS\\ROOT.TXT", "C:\\APPS\\b.dll", "C:\\APPS\\Vendor\\App\\APP.EXE",
                             "C:\\APPS\\Vendor\\App\\Data\\LEVEL1.DAT", "C:\\APPS\\Vendor\\README",
                             "C:\\APPS\\Vendor\\App\\Data\\Deep\\er\\X", "C:\\APPS\\A-FILE",
                             "C:\\APPS\\Vendor\\HID.TXT", "C:\\APPS\\Vendor\\SYS.TXT",
                             "C:\\APPS\\Hidden\\IN.TXT", "C:\\OUTSIDE\\OUT.TXT", "C:\\OUTSIDE\\ONLY.TXT"})
      pc.write(path, "x");
    pc.makeFolder("C:\\APPS\\Empty");
    fs::create_directory_symlink(pc.hostPath("C:\\OUTSIDE"), pc.hostPath("C:\\APPS\\ToOutside"));
    fs::create_symlink(pc.hostPath("C:\\OUTSIDE\\OUT.TXT"), pc.hostPath("C:\\APPS\\LINKED.TXT"));
    fs::create_symlink(pc.hostPath("C:\\NOWHERE"), pc.hostPath("C:\\APPS\\DANGLING"));
  }

  // Returns false before storing any DOS attribute when the host has no user attributes; HID.TXT,
  // SYS.TXT and Hidden would then look ordinary and sampleLines would not match.
  bool hide() {
    if (!keepsExtendedAttributes(pc.hostPath("C:\\APPS\\ROOT.TXT"))) return false;
    storeHidden(pc.hostPath("C:\\APPS\\Vendor\\HID.TXT"));
    storeSystem(pc.hostPath("C:\\APPS\\Vendor\\SYS.TXT"));
    storeHidden(pc.hostPath("C:\\APPS\\Hidden"));
    return true;
  }
};

// What the sample tree lists, in tree order: a folder's line, its files in
// search order, then its folders in search order with all they hold.
const Lines sampleLines = {
    "A-FILE",
    "b.dll",
    "LINKED.TXT",  // a link to a file is a file
    "ROOT.TXT",
    "Empty\\",
    "Vendor\\",
    "Vendor\\README",
    "Vendor\\App\\",
    "Vendor\\App\\APP.EXE",
    "Vendor\\App\\Data\\",
    "Vendor\\App\\Data\\LEVEL1.DAT",
    "Vendor\\App\\Data\\Deep\\",
    "Vendor\\App\\Data\\Deep\\er\\",
    "Vendor\\App\\Data\\Deep\\er\\X",
};

TEST(TreeSearch, ATreeIsListedInTreeOrderWithoutHiddenSystemOrLinkedFolders) {
  SampleTree tree;
  if (!tree.hide()) GTEST_SKIP() << "no user extended attributes here";
  // Both start at 99 so that the zeros expected below prove that the search wrote them.
  uint16_t code = 99;
  uint32_t leftOut = 99;
  EXPECT_EQ(treeNames("C:\\APPS", nullptr, 255, &leftOut, &code), sampleLines);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(leftOut, 0u);
  for (const char* spelling : {"c:\\apps\\", "C:/APPS"})
    EXPECT_EQ(treeNames(spelling), sampleLines) << spelling;
}

// The folder to leave alone is given as a full path in another letter case than on disk, so the
// match has to ignore case. Skipping it on request does not add to the left-out count.
TEST(TreeSearch, AFolderLeftAloneIsNeitherNamedNorWalked) {
  SampleTree tree;
  if (!tree.hide()) GTEST_SKIP() << "no user extended attributes here";
  Lines expected;
  // rfind with position 0 is a prefix test. It drops the line "Vendor\App\" and the six below it,
  // seven of fourteen, and keeps "Vendor\" and "Vendor\README".
  for (const std::string& line : sampleLines)
    if (line.rfind("Vendor\\App\\", 0) != 0) expected.push_back(line);
  Lines lines;
  uint32_t leftOut = 0;
  findAllTreeNames("C:\\APPS", 255, [&](std::string_view path) { lines.emplace_back(path); }, nullptr, leftOut,
                   "c:\\apps\\vendor\\APP");
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(leftOut, 0u);
}

TEST(TreeSearch, AMissingOrEmptyRoot) {
  TestPc pc;
  pc.makeFolder("C:\\EMPTY");
  pc.write("C:\\FILE.TXT", "x");
  uint16_t code = 99;
  EXPECT_EQ(treeNames("C:\\EMPTY", nullptr, 255, nullptr, &code), Lines{});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(treeNames("C:\\MISSING", nullptr, 255, nullptr, &code), Lines{});
  EXPECT_EQ(code, errPathNotFound);
  EXPECT_EQ(treeNames("C:\\FILE.TXT", nullptr, 255, nullptr, &code), Lines{});
  EXPECT_EQ(code, errPathNotFound);
  pc.write("C:\\ROOTFILE", "x");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(treeNames("C:", nullptr, 255, nullptr, &code), (Lines{"FILE.TXT", "ROOTFILE", "EMPTY\\"}));
  EXPECT_EQ(code, 0);
}

TEST(TreeSearch, PathsLongerThanTheLimitAreLeftOutAndCounted) {
  SampleTree tree;
  tree.hide();
  struct Case {
    std::size_t longest;
    uint32_t leftOut;
  } cases[] = {
      {255, 0},
      {26, 0},  // the longest, "Vendor\App\Data\LEVEL1.DAT", has 26
      {25, 1},
      {24, 2},  // "...\Deep\er\X" (25) out, its folder's line (24) in
      {23, 2},  // "...\Deep\er\" out, and everything in it unseen: the folder alone counts
      {10, 2},  // "Vendor\App\" (11) and "Vendor\README" (13) out, "Vendor\" (7) in
      {6, 3},   // "Vendor\" (7), LINKED.TXT and ROOT.TXT out; A-FILE, b.dll and "Empty\" in
  };
  for (const Case& c : cases) {
    Lines expected;
    for (const std::string& line : sampleLines) {
      bool fits = line.size() <= c.longest;
      // What lies in a folder whose line is too long is never seen.
      for (std::size_t cut = line.find('\\'); cut != std::string::npos && cut + 1 < line.size();
           cut = line.find('\\', cut + 1))
        fits = fits && cut + 1 <= c.longest;
      if (fits) expected.push_back(line);
    }
    uint32_t leftOut = 0;
    EXPECT_EQ(treeNames("C:\\APPS", nullptr, c.longest, &leftOut), expected) << c.longest;
    EXPECT_EQ(leftOut, c.leftOut) << c.longest;
  }
  // Each entry counted is named, a folder by its line.
  Lines lines, tooLong;
  uint32_t leftOut = 0;
  findAllTreeNames("C:\\APPS", 10, [&](std::string_view path) { lines.emplace_back(path); }, nullptr, leftOut, {},
                   nullptr, &tooLong);
  EXPECT_EQ(tooLong, (Lines{"Vendor\\README", "Vendor\\App\\"}));
}

TEST(TreeSearch, AnEarlierListingGivesTheSameLines) {
  SampleTree tree;
  if (!tree.hide()) GTEST_SKIP() << "no user extended attributes here";
  // Since the earlier listing: files and folders added and gone, and one
  // file of the earlier listing that has become hidden, which is still listed.
  tree.pc.write("C:\\APPS\\Vendor\\App\\NEW.DLL", "x");
  tree.pc.write("C:\\APPS\\Vendor\\New\\Sub\\N.BIN", "x");
  tree.pc.write("C:\\APPS\\AAA", "x");
  fs::remove(tree.pc.hostPath("C:\\APPS\\b.dll"));
  storeHidden(tree.pc.hostPath("C:\\APPS\\Vendor\\README"));
  Lines now;
  for (const std::string& line : sampleLines) {
    if (line == "b.dll") continue;
    now.push_back(line);
    if (line == "A-FILE") now.push_back("AAA");  // "-" comes before "A"
    if (line == "Vendor\\App\\APP.EXE") now.push_back("Vendor\\App\\NEW.DLL");
  }
  for (const char* line : {"Vendor\\New\\", "Vendor\\New\\Sub\\", "Vendor\\New\\Sub\\N.BIN"}) now.push_back(line);

  NameSet ordered = setOf(sampleLines);
  EXPECT_EQ(treeNames("C:\\APPS", &ordered), now);
  Lines shuffled(sampleLines.rbegin(), sampleLines.rend());
  NameSet unordered = setOf(shuffled);
  EXPECT_EQ(treeNames("C:\\APPS", &unordered), now);

  Lines unknown = now;
  unknown.erase(std::find(unknown.begin(), unknown.end(), "Vendor\\README"));
  EXPECT_EQ(treeNames("C:\\APPS"), unknown) << "without the earlier listing the hidden file stays out";

  // Read line by line beside the walk, the earlier listing gives the same
  // lines, and tells the new ones; in another order it stops the walk.
  Lines added;
  bool inOrder = false;
  EXPECT_EQ(treeChanges("C:\\APPS", sampleLines, added, inOrder), now);
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(added, (Lines{"AAA", "Vendor\\App\\NEW.DLL", "Vendor\\New\\", "Vendor\\New\\Sub\\",
                          "Vendor\\New\\Sub\\N.BIN"}));
  treeChanges("C:\\APPS", shuffled, added, inOrder);
  EXPECT_FALSE(inOrder);
  Lines twice = sampleLines;
  twice.insert(twice.begin() + 3, sampleLines[2]);
  treeChanges("C:\\APPS", twice, added, inOrder);
  EXPECT_FALSE(inOrder) << "a line twice is out of order";
}

// Beside the walk, a folder of the earlier listing is walked whatever it has
// become, as its files are listed; a new folder that is hidden or system
// stays out with all it holds, and so does every line of a folder gone.
TEST(TreeSearch, AnEarlierListingReadBesideTheWalkKeepsItsFolders) {
  SampleTree tree;
  if (!tree.hide()) GTEST_SKIP() << "no user extended attributes here";
  storeHidden(tree.pc.hostPath("C:\\APPS\\Vendor\\App\\Data"));
  tree.pc.write("C:\\APPS\\Vendor\\Sys\\S.BIN", "x");
  storeSystem(tree.pc.hostPath("C:\\APPS\\Vendor\\Sys"));
  fs::remove_all(tree.pc.hostPath("C:\\APPS\\Empty"));
  Lines expected;
  for (const std::string& line : sampleLines)
    if (line != "Empty\\") expected.push_back(line);
  Lines added;
  bool inOrder = false;
  EXPECT_EQ(treeChanges("C:\\APPS", sampleLines, added, inOrder), expected);
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(added, Lines{});
}

// A folder bound into itself would be a walk without end, and one bound to a
// second place would be listed twice.
TEST(TreeSearch, AFolderIsWalkedOnceWhereverItIsBound) {
  TestPc pc;
  pc.write("C:\\APPS\\A\\F.TXT", "x");
  pc.makeFolder("C:\\APPS\\B\\LOOP");
  pc.makeFolder("C:\\APPS\\C");
  const std::string loop = pc.hostPath("C:\\APPS\\B\\LOOP");
  const std::string second = pc.hostPath("C:\\APPS\\C");
  if (mount(pc.hostPath("C:\\APPS").c_str(), loop.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "a bind mount was refused here (needs root)";
  // Declared after pc, so its destructor runs first and the mounts are detached before TestPc is
  // destroyed, also when the ASSERT below returns early. MNT_DETACH works even while a mount is in
  // use.
  struct Unmount {
    std::vector<std::string> folders;
    ~Unmount() {
      for (const std::string& folder : folders) umount2(folder.c_str(), MNT_DETACH);
    }
  } unmount{{loop}};
  ASSERT_EQ(mount(pc.hostPath("C:\\APPS\\A").c_str(), second.c_str(), nullptr, MS_BIND, nullptr), 0);
  unmount.folders.push_back(second);
  // LOOP is APPS itself and C is A again, so neither gets even a folder line.
  EXPECT_EQ(treeNames("C:\\APPS"), (Lines{"A\\", "A\\F.TXT", "B\\"}));
}

TEST(TreeSearch, TheMarkingClearsEveryArchiveBitOfTheTreeAndNoneOutsideIt) {
  SampleTree tree;
  if (!tree.hide()) GTEST_SKIP() << "no user extended attributes here";
  std::vector<std::pair<std::string, uint8_t>> handed;
  uint32_t leftOut = 99;
  uint16_t code = clearArchiveBitsInTree(
      "C:\\APPS", 255, [&](std::string_view path, uint8_t attribute) { handed.emplace_back(path, attribute); },
      leftOut);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(leftOut, 0u);
  auto attributes = [](const char* path) {
    uint8_t attribute = 0xFF;
    getFileAttributes(path, attribute);
    return attribute;
  };
  for (const char* file : {"C:\\APPS\\ROOT.TXT", "C:\\APPS\\Vendor\\App\\Data\\Deep\\er\\X"})
    EXPECT_EQ(attributes(file), 0) << file;
  // HID.TXT and SYS.TXT were stored without an archive bit, so these two checks show that the
  // other bits survive the clearing.
  EXPECT_EQ(attributes("C:\\APPS\\Vendor\\HID.TXT"), attrHidden);
  EXPECT_EQ(attributes("C:\\APPS\\Vendor\\SYS.TXT"), attrSystem);
  EXPECT_EQ(attributes("C:\\APPS\\Hidden\\IN.TXT"), attrArchive) << "a hidden folder is not walked";
  // ONLY.TXT can be reached from the tree through ToOutside alone, whereas OUT.TXT is also the
  // target of LINKED.TXT, which is handed over.
  EXPECT_EQ(attributes("C:\\OUTSIDE\\ONLY.TXT"), attrArchive) << "nor a link to a folder";
  std::vector<std::string> paths;
  for (const auto& [path, attribute] : handed) paths.push_back(path);
  // The marking hands over more than the listing does: hidden and system files, the hidden
  // folder's own line and the link to a folder appear as well.
  for (const char* path : {"Vendor\\HID.TXT", "Vendor\\SYS.TXT", "Hidden\\", "ToOutside\\", "LINKED.TXT",
                           "Vendor\\App\\Data\\Deep\\er\\X", "Empty\\"})
    EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "Hidden\\IN.TXT"), paths.end());
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "DANGLING"), paths.end());
}

}  // namespace
}  // namespace platform
