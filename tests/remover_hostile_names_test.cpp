// An old added-files list that still names an entry the remover cannot take
// back as its line names it, end to end: a "?", "*" or ":" in the name, a
// path over 255 characters, a name the folder holds in more than one letter
// case. Such an entry that is there is listed as kept with its reason, left
// in place and named after the moves, and the installation stays in the
// register with its lists; such a line that names nothing there holds
// nothing back.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/remover_store.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string longName = std::string(251, 'L') + ".TXT";

/// The host path of `path` below the DOS folder, its names exactly as given.
std::string hostExactly(const Pc& pc, const std::string& dosFolder, std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return pc.host(dosFolder) + "/" + path;
}

/// Makes a file under its host name exactly, content "host " + its path.
void makeExactly(const Pc& pc, const std::string& dosFolder, const std::string& path) {
  fs::create_directories(fs::path(hostExactly(pc, dosFolder, path)).parent_path());
  std::ofstream(hostExactly(pc, dosFolder, path)) << "host " << path;
}

/// From the start prompt through a whole removal of the first installation
/// to the quit letter, in the language's letters, a key for each notice.
std::string removalKeys(const std::string& language) {
  auto letterOf = [&](int catalogueLine, int k) { return std::string(1, answerLetter(language, catalogueLine, k)); };
  const std::string yes = letterOf(11, 1);
  return chooseKeys() + times(3, "<PgDn>") + letterOf(37, 2) + yes + yes + times(5, "<Enter>") + letterOf(44, 2);
}

TEST(RemoverHostileNames, AnEntryTheRemoverCannotNameStaysNamedWithItsReasonAndKeepsTheInstallationRecorded) {
  struct Case {
    const char* what;
    std::string language;
    Lines windows;  ///< listed in C:\WINDOWS and there, beside MYAPP.HLP
    Lines tree;     ///< listed in the tree and there
    Lines listed;   ///< the list's lines of the kept entries, as the list shows them
    Lines named;    ///< the lines that name them after the moves
    std::string summary = "The installation stays";  ///< in the closing lines
  } cases[] = {
      {"a wildcard",
       "english",
       {"what?.txt"},
       {},
       {listed("C:\\WINDOWS\\what?.txt", " (?*: name, kept)")},
       {"wildcard or colon in name: C:\\WINDOWS\\what?.txt"}},
      {"a path over 255 characters",
       "english",
       {longName},
       {},
       {"C:\\...\\" + std::string(23, 'L') + " (too long, kept)"},
       {"path over 255 characters: C:\\WINDOWS\\LLLL"},
       // Cut to the column, so that its closing line stays on the screen.
       "C:\\...\\" + std::string(13, 'L') + "..."},
      {"three letter cases of one name",
       "english",
       {"Case.txt", "CASE.TXT", "case.txt"},
       {},
       {listed("C:\\WINDOWS\\Case.txt", " (same DOS name)"), listed("C:\\WINDOWS\\CASE.TXT", " (same DOS name)"),
        listed("C:\\WINDOWS\\case.txt", " (same DOS name)")},
       {"same DOS name as another: C:\\WINDOWS\\Case.txt", "same DOS name as another: C:\\WINDOWS\\CASE.TXT",
        "same DOS name as another: C:\\WINDOWS\\case.txt"}},
      {"two letter cases of one name in a tree",
       "english",
       {},
       {"App\\Twin.dll", "App\\TWIN.DLL"},
       {listed("C:\\Program Files\\App\\Twin.dll", " (same DOS name)"),
        listed("C:\\Program Files\\App\\TWIN.DLL", " (same DOS name)")},
       {"same DOS name as another: C:\\Program Files\\App\\Tw", "same DOS name as another: C:\\Program Files\\App\\TW"}},
      {"each reason in Italian",
       "italian",
       {"ab:c.txt", "Twin.txt", "TWIN.txt", longName},
       {},
       {listed("C:\\WINDOWS\\ab:c.txt", " (?*: nel nome)"), listed("C:\\WINDOWS\\Twin.txt", " (stesso nome DOS)"),
        listed("C:\\WINDOWS\\TWIN.txt", " (stesso nome DOS)"), "C:\\...\\" + std::string(23, 'L') + " (troppo lungo)"},
       {"Lasciate al loro posto, ognuna per un motivo:", "jolly o due punti nel nome: C:\\WINDOWS\\ab:c.txt",
        "nome DOS di un'altra voce: C:\\WINDOWS\\Twin.txt", "nome DOS di un'altra voce: C:\\WINDOWS\\TWIN.txt",
        "percorso oltre 255 caratteri: C:\\WINDOWS\\LLL"},
       "L'installazione resta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings settings = treeSettings();
    settings.language = c.language;
    Pc pc(settings);
    Lines windows = c.windows;
    windows.insert(windows.begin(), "MYAPP.HLP");
    record(pc, {1, "Hostile", windows, {}, {"WIN.001"}, false});
    for (const std::string& name : windows) makeExactly(pc, "C:\\WINDOWS", name);
    if (!c.tree.empty()) {
      Lines treeLines = c.tree;
      treeLines.insert(treeLines.begin(), "App\\");
      pc.write(saved("PROGDIR.003"), dosText(treeLines));
      for (const std::string& path : c.tree) makeExactly(pc, tree, path);
    }

    RunResult result = pc.run("Ripulo18", removalKeys(c.language));

    for (const std::string& text : c.listed) EXPECT_TRUE(result.shows(text)) << text << "\n" << result.output;
    const int named = result.screenShowing(c.named.front());
    ASSERT_GE(named, 0) << result.output;
    for (const std::string& text : c.named)
      EXPECT_TRUE(result.screens[named].shows(text)) << text << "\n" << result.screens[named].text();
    if (c.language == "english") {
      EXPECT_TRUE(result.screens[named].shows("Left in place, each for a reason:")) << result.screens[named].text();
    }
    EXPECT_GE(result.screenShowing(c.summary, named), 0) << c.summary << "\n" << result.output;
    EXPECT_EQ(result.exitStatus, statusNotDone) << "not wholly done";

    EXPECT_FALSE(pc.exists("C:\\WINDOWS\\MYAPP.HLP")) << "a plain entry is still moved";
    for (const std::string& name : c.windows)
      EXPECT_EQ(hostBytes(hostExactly(pc, "C:\\WINDOWS", name)), "host " + name) << name.substr(0, 20);
    for (const std::string& path : c.tree) EXPECT_EQ(hostBytes(hostExactly(pc, tree, path)), "host " + path);
    EXPECT_EQ(pc.names("A:\\"), (Lines{"MYAPP.HLP", "WIN.001"})) << "none of them is on A:";
    EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Hostile\r\n") << "the register keeps the installation";
    EXPECT_TRUE(pc.exists(saved("WINDIR.003"))) << "with the list that names what stayed";
  }
}

// A line that names nothing on the disk holds nothing back: a pattern that
// finds only other names, a long path that is not there; nor does a second
// spelling of a name the folder holds once (the entry is moved once).
TEST(RemoverHostileNames, ALineThatNamesNothingThereLetsTheInstallationGo) {
  Pc pc(treeSettings());
  record(pc, {1, "Hostile", {"MYAPP.HLP", "what?.txt", "*.*", longName, "Twin.txt", "TWIN.TXT"}, {}, {"WIN.001"},
              false});
  for (const char* name : {"MYAPP.HLP", "whatX.txt", "Twin.txt"}) makeExactly(pc, "C:\\WINDOWS", name);

  RunResult result = pc.run("Ripulo18", removalKeys("english"));

  for (const std::string& text :
       {listed("C:\\WINDOWS\\what?.txt", " (del)"), listed("C:\\WINDOWS\\*.*", " (del)"),
        "C:\\...\\" + std::string(23, 'L') + " (del)"})
    EXPECT_TRUE(result.shows(text)) << text << "\n" << result.output;
  EXPECT_FALSE(result.shows("Left in place")) << result.output;
  EXPECT_EQ(pc.names("A:\\"), (Lines{"MYAPP.HLP", "Twin.txt", "WIN.001"}));
  EXPECT_TRUE(fs::exists(pc.host("C:\\WINDOWS") + "/whatX.txt")) << "not the installation's";
  EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << "the installation has left the register";
  EXPECT_FALSE(pc.exists(saved("WINDIR.003")));
}

}  // namespace
}  // namespace e2e
