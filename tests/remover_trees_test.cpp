// The removal of an installation from a watched tree, end to end: its list
// holds the files with their folder part and the folders the installation
// made; the remover lists them, moves the files into the same folders on A:
// and erases the installation's folders that are empty then, the deepest
// first. A folder that still holds something stays and is named; a folder
// that was there before is never erased; nothing outside the tree is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/remover_store.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

/// What the installation added below C:\Program Files, by path below it.
const std::map<std::string, std::string> addedFiles = {
    {"Common Files\\System\\vendor.dll", "a library into a folder that was there"},
    {"Shared\\vendor.cfg", "into an empty folder that was there"},
    {"Vendor\\App\\app.exe", std::string(70000, 'x')},
    {"Vendor\\App\\readme.txt", "read me"},
    {"Vendor\\App\\data\\table.bin", "table"},
    {"Vendor\\App\\data\\fonts\\font.ttf", "font"},
};

/// The list the tracker writes for it, in tree order.
const Lines treeList = {
    "Common Files\\System\\vendor.dll",
    "Shared\\vendor.cfg",
    "Vendor\\",
    "Vendor\\App\\",
    "Vendor\\App\\app.exe",
    "Vendor\\App\\readme.txt",
    "Vendor\\App\\data\\",
    "Vendor\\App\\data\\table.bin",
    "Vendor\\App\\data\\fonts\\",
    "Vendor\\App\\data\\fonts\\font.ttf",
    "Vendor\\App\\logs\\",
};

/// A PC whose C:\Program Files held desktop.ini, Common Files\System\ole.dll
/// and an empty Shared, and to which the installation "Vendor App" added the
/// files above (readme.txt read-only) and an empty Vendor\App\logs; one file
/// into C:\WINDOWS too, and the two saved copies.
struct TreePc : Pc {
  TreePc() : Pc(treeSettings()) {
    write(inTree("desktop.ini"), "x");
    write(inTree("Common Files\\System\\ole.dll"), "there before");
    makeFolder(inTree("Shared"));
    for (const auto& [path, bytes] : addedFiles) write(inTree(path), bytes);
    makeFolder(inTree("Vendor\\App\\logs"));
    setReadOnly(inTree("Vendor\\App\\readme.txt"));
    record(*this, {1, "Vendor App", {"VENDOR.INI"}, {}, {"WIN.001", "WIN.003"}});
    write(saved("PROGDIR.003"), dosText(treeList));
  }
};

bool readOnly(const Pc& pc, const std::string& dosPath) {
  return (fs::status(pc.host(dosPath)).permissions() & fs::perms::owner_write) == fs::perms::none;
}

/// Every file and folder below a host folder, by path below it (folders with
/// a backslash at the end), sorted.
Lines everythingIn(const std::string& hostFolder) {
  Lines paths;
  for (const auto& entry : fs::recursive_directory_iterator(hostFolder)) {
    std::string path = entry.path().lexically_relative(hostFolder).string();
    for (char& c : path)
      if (c == '/') c = '\\';
    paths.push_back(path + (entry.is_directory() && !entry.is_symlink() ? "\\" : ""));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

const std::string keptNotEmpty = "Folder left in place, not empty:";

TEST(RemoverTrees, TheListShowsFilesWithTheirFoldersAndTheFoldersTheInstallationMade) {
  TreePc pc;
  pc.remove(inTree("Vendor\\App\\readme.txt"));
  fs::remove(pc.host(inTree("Vendor\\App\\logs")));
  RunResult result = pc.run("Ripulo18", chooseKeys() + times(3, "<PgDn>") + no() + quit());

  for (const std::string& text : {
           // A path keeps its blanks; one too long keeps its drive and its name.
           listed("C:\\Program Files...\\vendor.dll", sizeField("38")),
           listed("C:\\Program Files...\\vendor.cfg", sizeField("35")),
           listed("C:\\Program Files\\Vendor\\", "(dir)"),
           listed("C:\\Program Files\\Vendor\\App\\", "(dir)"),
           listed("C:\\Program Files\\Ve...\\app.exe", sizeField("70.000")),
           listed("C:\\Program Files...\\readme.txt", " (del)"),
           // A folder's line keeps its backslash.
           listed("C:\\Program Files\\Vend...\\data\\", "(dir)"),
           listed("C:\\Program Files\\...\\table.bin", sizeField("5")),
           listed("C:\\Program Files\\Ven...\\fonts\\", "(dir)"),
           listed("C:\\Program Files\\V...\\font.ttf", sizeField("4")),
           listed("C:\\Program Files\\Vend...\\logs\\", " (del)"),
           std::string("TOT:      70.098 bytes."),  // VENDOR.INI's 16 bytes too
       })
    EXPECT_TRUE(result.shows(text)) << text << "\n" << result.output;
  EXPECT_TRUE(pc.exists(inTree("Vendor\\App\\app.exe"))) << "leaving the list removes nothing";
  EXPECT_EQ(pc.names("A:\\"), Lines{});
}

TEST(RemoverTrees, TheFilesGoIntoTheSameFoldersOnAAndTheInstallationsFoldersAreErased) {
  TreePc pc;
  pc.makeFolder("A:\\Vendor");  // there on the diskette already: used as it is
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());

  // The list window is 49 columns wide: the header wraps.
  EXPECT_TRUE(result.shows("Moving file C:\\Program Files\\Vendor\\App\\data\\font")) << result.output;
  EXPECT_FALSE(result.shows(keptNotEmpty)) << result.output;
  EXPECT_FALSE(result.shows(line(errorLabel)));
  for (const auto& [path, bytes] : addedFiles) EXPECT_EQ(pc.read("A:\\" + path), bytes) << path;
  EXPECT_TRUE(readOnly(pc, "A:\\Vendor\\App\\readme.txt")) << "it keeps its read-only bit";
  EXPECT_EQ(everythingIn(pc.host("A:\\")),
            (Lines{"Common Files\\", "Common Files\\System\\", "Common Files\\System\\vendor.dll", "Shared\\",
                   "Shared\\vendor.cfg", "VENDOR.INI", "Vendor\\", "Vendor\\App\\", "Vendor\\App\\app.exe",
                   "Vendor\\App\\data\\", "Vendor\\App\\data\\fonts\\", "Vendor\\App\\data\\fonts\\font.ttf",
                   "Vendor\\App\\data\\table.bin", "Vendor\\App\\readme.txt", "WIN.001", "WIN.003"}))
      << "no scratch copy stays, and no folder the installation left empty is made";
  // The folders that were there before stay, also one the removal left empty.
  EXPECT_EQ(everythingIn(pc.host(tree)),
            (Lines{"Common Files\\", "Common Files\\System\\", "Common Files\\System\\ole.dll", "Shared\\",
                   "desktop.ini"}));
  EXPECT_FALSE(pc.exists("C:\\WINDOWS\\VENDOR.INI"));
  EXPECT_EQ(pc.names(saveDir), Lines{}) << "lists, copies and the register with its only line gone";
}

TEST(RemoverTrees, AFolderThatStillHoldsSomethingStaysAndIsNamed) {
  TreePc pc;
  pc.write(inTree("Vendor\\App\\logs\\today.log"), "made since");
  pc.write(inTree("Vendor\\App\\data\\.cache"), "hidden, so never listed");
  Session session = pc.start("Ripulo18");
  session.type(chooseKeys() + removeKeys());
  const Screen kept = session.waitFor(keptNotEmpty);
  session.type(quit());
  RunResult result = session.finish();

  // The deepest first; each that stays keeps those above it.
  Lines named;
  for (std::size_t row = 1; row < kept.rows.size(); ++row) {
    const std::string& text = kept.rows[row];
    const std::size_t at = text.find(std::string(tree) + "\\");
    if (at != std::string::npos && kept.rows[row - 1].find(keptNotEmpty) != std::string::npos)
      named.push_back(text.substr(at, text.rfind('\\') - at + 1));
  }
  EXPECT_EQ(named, (Lines{"C:\\Program Files\\Vendor\\App\\logs\\", "C:\\Program Files\\Vendor\\App\\data\\",
                          "C:\\Program Files\\Vendor\\App\\", "C:\\Program Files\\Vendor\\"}))
      << kept.text();
  EXPECT_TRUE(kept.shows(line(directoryNotice + 3))) << "a key goes on";
  EXPECT_GE(result.screenShowing(line(finalPrompt)), 0) << result.output;

  EXPECT_EQ(everythingIn(pc.host(inTree("Vendor"))),
            (Lines{"App\\", "App\\data\\", "App\\data\\.cache", "App\\logs\\", "App\\logs\\today.log"}))
      << "every file of the list has gone, and the empty fonts folder";
  EXPECT_EQ(pc.read("A:\\Vendor\\App\\data\\fonts\\font.ttf"), "font");
  EXPECT_EQ(pc.names(saveDir), Lines{}) << "the installation is removed all the same";
}

// A folder of the list that has become a link since leads out of the tree:
// what lies behind it is neither moved nor erased, and nor is an entry whose
// path leaves the tree.
TEST(RemoverTrees, NothingOutsideTheTreeIsTouched) {
  TreePc pc;
  pc.write("C:\\ELSEWHERE\\table.bin", "not the installation's");
  pc.write("C:\\ELSEWHERE\\fonts\\font.ttf", "not the installation's either");
  fs::remove_all(pc.host(inTree("Vendor\\App\\data")));
  fs::create_directory_symlink(pc.host("C:\\ELSEWHERE"), pc.host(tree) + "/Vendor/App/data");
  pc.write("C:\\OUTSIDE.TXT", "outside");
  Lines list = treeList;
  list.insert(list.begin(), {"..\\OUTSIDE.TXT", "Vendor\\..\\..\\OUTSIDE.TXT"});
  pc.write(saved("PROGDIR.003"), dosText(list));
  RunResult result = pc.run("Ripulo18", chooseKeys() + times(3, "<PgDn>") + removeKeys() + "<Enter>" + quit());

  for (const std::string& text : {listed("C:\\Program File...\\OUTSIDE.TXT", " (outside, kept)"),
                                  listed("C:\\Program Files\\Vend...\\data\\", " (outside, kept)"),
                                  listed("C:\\Program Files\\...\\table.bin", " (outside, kept)"),
                                  listed("C:\\Program Files\\V...\\font.ttf", " (outside, kept)")})
    EXPECT_TRUE(result.shows(text)) << text << "\n" << result.output;
  EXPECT_EQ(pc.read("C:\\ELSEWHERE\\table.bin"), "not the installation's");
  EXPECT_EQ(pc.read("C:\\ELSEWHERE\\fonts\\font.ttf"), "not the installation's either");
  EXPECT_EQ(pc.read("C:\\OUTSIDE.TXT"), "outside");
  EXPECT_TRUE(fs::is_symlink(pc.host(tree) + "/Vendor/App/data"));
  EXPECT_FALSE(pc.exists("A:\\Vendor\\App\\data"));
  EXPECT_FALSE(pc.exists("A:\\OUTSIDE.TXT"));
  EXPECT_EQ(pc.read("A:\\Vendor\\App\\app.exe"), addedFiles.at("Vendor\\App\\app.exe"));
  EXPECT_TRUE(result.shows("C:\\Program Files\\Vendor\\App\\")) << "App holds the link, and stays";
  EXPECT_EQ(everythingIn(pc.host(inTree("Vendor"))), (Lines{"App\\", "App\\data"}));
}

}  // namespace
}  // namespace e2e
