// The installed suite as it lies on disk: a flat program directory, code page
// 437 texts with CR LF lines, the build's programs unchanged, and the check
// each program makes of its own file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/contract_support.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// ---- The installed program directory ----

TEST(InstalledSuite, HoldsTheProgramDirectoryFlat) {
  std::set<std::string> names;
  // The iterator does not descend into folders; a folder would be listed as an entry and fail the
  // plain file check.
  for (const fs::directory_entry& entry : fs::directory_iterator(installedDir())) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path() << " is not a plain file";
    names.insert(entry.path().filename().string());
  }
  // The sets are compared whole, so an extra file fails the test just as a missing one does.
  EXPECT_EQ(names, (std::set<std::string>{"VELTRANE", "Ripulo18", "TIDY!", "UNINSTAL.INI", "italian.MES",
                                          "italian.hel", "italian.err", "english.MES", "english.hel",
                                          "english.err"}));
}

TEST(InstalledSuite, TextFilesAreCodePage437WithCrLfLines) {
  // Accented letters of the Italian texts: their code page 437 bytes, and
  // the UTF-8 forms that must not stand in their place.
  const std::string cp437Accents = "\x85\x8A\x82\x8D\x95\x97";  // à è é ì ò ù
  // Each pair begins with 0xC3, which code page 437 shows as a box-drawing character, so these
  // pairs are not expected in its running text.
  const std::vector<std::string> utf8Accents = {"\xC3\xA0", "\xC3\xA8", "\xC3\xA9", "\xC3\xAC", "\xC3\xB2",
                                                "\xC3\xB9"};
  for (const char* name : {"UNINSTAL.INI", "italian.MES", "italian.hel", "italian.err", "english.MES",
                           "english.hel", "english.err"}) {
    SCOPED_TRACE(name);
    const std::string bytes = hostBytes(installedDir() + "/" + name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    // The two checks together require strict pairs: each LF needs a CR before it and each CR an LF
    // after it. In "\r\r\n" the first CR fails, though the LF is well formed.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a lone LF at byte " << i;
      }
      if (bytes[i] == '\r') {
        ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "a lone CR at byte " << i;
      }
    }
    for (const std::string& accent : utf8Accents) {
      EXPECT_EQ(bytes.find(accent), std::string::npos) << "UTF-8 text instead of code page 437";
    }
    if (std::string_view(name).starts_with("italian")) {
      // One accented byte from the set is enough, since a short file need not use all six letters.
      EXPECT_NE(bytes.find_first_of(cp437Accents), std::string::npos) << "Italian without its accents";
    }
  }
}

// Compares each installed program byte for byte with the one in the build directory, since a
// changed length is enough to make a program refuse to run.
TEST(InstalledSuite, ProgramsAreTheBuildsStampedFilesUnchanged) {
  const std::vector<std::pair<std::string, std::string>> programs = {
      {"VELTRANE", "tracker/VELTRANE"}, {"Ripulo18", "remover/Ripulo18"}, {"TIDY!", "consolidator/TIDY!"}};
  for (const auto& [name, built] : programs) {
    SCOPED_TRACE(name);
    const std::string installed = installedDir() + "/" + name;
    const std::string bytes = hostBytes(installed);
    ASSERT_FALSE(bytes.empty());
    // EXPECT_TRUE on the comparison keeps a failure from printing two whole binaries, as EXPECT_EQ
    // would.
    EXPECT_TRUE(bytes == hostBytes(buildDir() + "/" + built)) << "installing must not strip or change it";
    EXPECT_NE(fs::status(installed).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
}

// ---- The own-file check ----

struct ProgramChange {
  const char* what;
  int change;  ///< bytes added at the end (negative: taken away)
};

// Changes the tracker's file inside the test's own Pc and runs it. Both a longer and a shorter
// file must be refused, while the unchanged one has to reach its usual dialogue.
TEST(OwnFileCheck, PassesAfterInstallAndStopsAChangedTracker) {
  const std::vector<ProgramChange> cases = {{"as installed", 0}, {"a byte appended", 1},
                                            {"a byte cut off", -1}, {"a block appended", 4096}};
  for (const ProgramChange& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc;
    const std::string path = pc.host("C:\\VELTRANE\\VELTRANE");
    std::string bytes = pc.read("C:\\VELTRANE\\VELTRANE");
    if (c.change > 0) bytes.append(static_cast<std::size_t>(c.change), 'x');
    // A negative change cuts off a single byte, whatever its size.
    if (c.change < 0) bytes.resize(bytes.size() - 1);
    if (c.change != 0) {
      pc.write("C:\\VELTRANE\\VELTRANE", bytes);
      // Adds the owner's rights, execute among them, after the rewrite, so that the run cannot
      // fail for lack of permission instead of through the check.
      fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    }

    RunResult result = pc.run("VELTRANE", stop());

    const bool intact = c.change == 0;
    // The refusal is recognised by the word "virus" on a screen, which must be absent from an
    // intact run.
    EXPECT_EQ(result.shows("virus"), !intact) << result.output;
    EXPECT_EQ(result.shows(line(noRegisterDialogue)), intact) << "a changed program does no work";
    EXPECT_EQ(result.last().event, "exit");
    // Holds in every case: the intact run stops before the name question, and a refused one must
    // not touch the settings.
    EXPECT_EQ(pc.section("[RichiestaNome]"), "nonchiesto");
    EXPECT_EQ(result.exitStatus, intact ? statusNotDone : statusError) << "stopped at the dialogue, or refused";
  }
}

// The remover makes the same check of its own file. It gets no keys, so the refusal and its error
// status must come without an answer from the user.
TEST(OwnFileCheck, RemoverStopsWhenItsFileChanged) {
  Pc pc;
  const std::string path = pc.host("C:\\VELTRANE\\Ripulo18");
  // One byte at the end is the smallest growth, and it leaves the program's original bytes as they
  // were.
  pc.write("C:\\VELTRANE\\Ripulo18", pc.read("C:\\VELTRANE\\Ripulo18") + "x");
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
  RunResult changed = pc.run("Ripulo18", "");
  EXPECT_TRUE(changed.shows("virus")) << changed.output;
  EXPECT_EQ(changed.exitStatus, statusError);
}

}  // namespace
}  // namespace e2e
