// The remover on bad input, end to end: a register and a list of added files
// damaged every way (random bytes, NUL bytes, a line of 10 MB, LF-only line
// ends, an early Ctrl-Z, 40,000 lines), catalogues shorter than the remover
// reads, and its help, error-text and catalogue files missing. Every run ends
// through the remover's own closing, never by a signal or with a sanitizer's
// report, says what it cannot do, and changes no file but its own: the
// store, drive A: and the files of the installation it removes.
#include <gtest/gtest.h>

#include <map>

#include "tests/remover_store.h"
#include "tests/support/bad_input.h"

namespace e2e {
namespace {

/// The keys that look at the first installation's list and quit.
std::string browseKeys() { return chooseKeys() + "<PgDn><PgDn>" + no() + quit(); }

/// A look at the first installation's list, which changes nothing: the run
/// ends as the remover ends.
RunResult browseChangingNothing(const Pc& pc, int status = statusDone) {
  const auto before = filesNotOwned(pc);
  RunResult result = pc.run("Ripulo18", browseKeys());
  expectOwnEnd(result, "Ripulo18", {status});
  EXPECT_EQ(differences(before, filesNotOwned(pc)), "") << "looking changes nothing";
  return result;
}

/// The installation's files, which a removal owns besides the store and A:.
const Lines installationFiles = {"C:\\WINDOWS\\MYAPP.HLP", "C:\\WINDOWS\\SETUP.LOG", "C:\\WINDOWS\\SYSTEM\\MYAPP.DLL"};

/// What a register damaged one way shows on the choice screen.
struct Choice {
  Lines shown;
  Lines notShown;
};

TEST(RemoverBadInput, ADamagedRegisterIsListedAsItReadsAndChangesNothing) {
  const std::map<std::string, Choice> choices = {
      {"random bytes", {}},
      {"NUL bytes", {{"My App", "Other"}, {}}},
      {"a line of 10 MB", {{"1 My App", std::string(40, 'x'), "4 Other"}, {std::string(41, 'x')}}},
      {"LF-only line ends", {{"1 My App", "4 Other"}, {}}},
      {"an early Ctrl-Z", {{"1 My App"}, {"4 Other"}}},
      {"40,000 lines", {{"1 My App", "4 Other"}, {}}},
  };
  for (const DamagedText& damaged : damagedTexts({"1 My App", "4 Other"})) {
    SCOPED_TRACE(damaged.what);
    Pc pc;
    record(pc, {});
    pc.write(saved("NOMEINST.DAT"), damaged.bytes);
    // A register that records nothing it can list leaves nothing to do.
    RunResult result = browseChangingNothing(pc, damaged.what == "random bytes" ? statusNotDone : statusDone);

    const int choice = result.screenShowing(line(choiceHeading));
    ASSERT_GE(choice, 0) << result.output.substr(0, 4000);
    for (const std::string& text : choices.at(damaged.what).shown)
      EXPECT_TRUE(result.screens[choice].shows(text)) << text << "\n" << result.screens[choice].text();
    for (const std::string& text : choices.at(damaged.what).notShown)
      EXPECT_FALSE(result.screens[choice].shows(text)) << text << "\n" << result.screens[choice].text();
    EXPECT_GE(result.screenShowing(line(normalEnd)), 0) << result.last().text();
  }
}

TEST(RemoverBadInput, ADamagedListIsShownAndRemovedAsItReads) {
  // The files of the list that the removal finds and moves: a NUL ends a
  // name, a Ctrl-Z the list, and a name listed twice is moved once.
  const std::map<std::string, Lines> moved = {
      {"random bytes", {}},
      {"NUL bytes", {}},
      {"a line of 10 MB", {"MYAPP.HLP", "SETUP.LOG"}},
      {"LF-only line ends", {"MYAPP.HLP", "SETUP.LOG"}},
      {"an early Ctrl-Z", {"MYAPP.HLP"}},
      {"40,000 lines", {"MYAPP.HLP", "SETUP.LOG"}},
  };
  for (const DamagedText& damaged : damagedTexts({"MYAPP.HLP", "SETUP.LOG"})) {
    SCOPED_TRACE(damaged.what);
    Pc pc;
    record(pc, {});
    pc.write(saved("WINDIR.003"), damaged.bytes);
    RunResult browsed = browseChangingNothing(pc);
    EXPECT_GE(browsed.screenShowing(line(listTitle)), 0) << browsed.output.substr(0, 4000);

    const auto notOwned = filesNotOwned(pc, {saveDir, "A:\\"});
    RunResult removed = pc.run("Ripulo18", chooseKeys() + removeKeys() + quit());
    expectOwnEnd(removed, "Ripulo18");
    Lines onA = moved.at(damaged.what);
    for (const char* name : {"MYAPP.DLL", "WIN.001", "WIN.003"}) onA.push_back(name);
    std::sort(onA.begin(), onA.end());
    EXPECT_EQ(pc.names("A:\\"), onA) << removed.last().text();
    for (const std::string& name : onA) {
      if (!name.starts_with("WIN.")) {
        EXPECT_EQ(pc.read("A:\\" + name), "added " + name);
      }
    }
    EXPECT_FALSE(pc.exists(saved("NOMEINST.DAT"))) << "the installation has left the register";
    std::vector<std::string> owned = {saveDir, "A:\\"};
    for (const std::string& file : installationFiles) owned.push_back(file);
    auto after = filesNotOwned(pc, owned);
    auto expected = notOwned;
    for (const std::string& file : installationFiles) expected.erase(pc.host(file).substr(pc.root.size() + 1));
    EXPECT_EQ(differences(expected, after), "") << "nothing but the installation's files moved";
  }
}

TEST(RemoverBadInput, ShortCataloguesAndMissingLanguageFilesAreSaidAndNothingIsLost) {
  struct Case {
    const char* what;
    void (*damage)(const Pc& pc);
    std::string keys;
    std::vector<std::string> shown;  ///< on some screen of the run
    Lines moved;                     ///< of the installation's files
    int status = statusDone;
  } cases[] = {
      {"an empty catalogue",
       [](const Pc& pc) { pc.write("C:\\VELTRANE\\english.MES", ""); },
       chooseKeys() + removeKeys() + quit(),
       {"Error in file C:\\VELTRANE\\english.MES, line 8:", "it must begin with 3 answer letters."},
       {},
       statusError},
      {"a catalogue of 40 lines, without the final prompt's letters",
       [](const Pc& pc) {
         Lines lines = pc.lines("C:\\VELTRANE\\english.MES");
         lines.resize(40);
         pc.write("C:\\VELTRANE\\english.MES", dosText(lines));
       },
       chooseKeys() + removeKeys() + quit(),
       {"Error in file C:\\VELTRANE\\english.MES, line 44:"},
       {},
       statusError},
      {"a catalogue of 50 lines: the texts after it are empty",
       [](const Pc& pc) {
         Lines lines = pc.lines("C:\\VELTRANE\\english.MES");
         lines.resize(50);
         pc.write("C:\\VELTRANE\\english.MES", dosText(lines));
       },
       chooseKeys() + removeKeys() + quit(),
       {"Moving file C:\\WINDOWS\\MYAPP.HLP:"},
       installationFiles},
      {"no help file", [](const Pc& pc) { pc.remove("C:\\VELTRANE\\english.hel"); },
       "<F1>x" + chooseKeys() + "<F1>x" + removeKeys() + quit(), {" Help ", "Help error."}, installationFiles},
      {"no error-text file",
       [](const Pc& pc) {
         pc.remove("C:\\VELTRANE\\english.err");
         pc.makeFolder("A:\\SETUP.LOG");
       },
       chooseKeys() + removeKeys() + "<Esc>" + quit(), {"Moving file C:\\WINDOWS\\SETUP.LOG:", line(72)},
       {"C:\\WINDOWS\\MYAPP.HLP"},
       statusNotDone},
      {"no catalogue", [](const Pc& pc) { pc.remove("C:\\VELTRANE\\english.MES"); },
       chooseKeys() + removeKeys() + quit(), {"File not found", "err. n.2 - "}, {}, statusError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    record(pc, {});
    c.damage(pc);
    const auto before = filesNotOwned(pc, {saveDir, "A:\\"});
    RunResult result = pc.run("Ripulo18", c.keys);

    expectOwnEnd(result, "Ripulo18", {c.status});
    for (const std::string& text : c.shown) EXPECT_TRUE(result.shows(text)) << text << "\n" << result.output;
    auto expected = before;
    for (const std::string& file : c.moved) {
      const std::string name = file.substr(file.rfind('\\') + 1);
      EXPECT_EQ(pc.read("A:\\" + name), "added " + name) << "moved whole";
      expected.erase(pc.host(file).substr(pc.root.size() + 1));
    }
    EXPECT_EQ(differences(expected, filesNotOwned(pc, {saveDir, "A:\\"})), "") << "the files not moved are in place";
    EXPECT_EQ(pc.exists(saved("NOMEINST.DAT")), c.moved != installationFiles) << "recorded until all is moved";
  }
}

}  // namespace
}  // namespace e2e
