// The installed programs as processes: their own path seen through the
// drives, Ctrl-Break as a signal, the command tail, COMSPEC, a child on the
// same screen and keyboard, and the exit code after every end, a fatal error's
// too.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "tests/support/contract_support.h"
#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Number handed to line() for the label that stands before the error file's own text in a fatal
// report; the read-only case of the last test joins the two with a blank.
constexpr int errorLabel = 70;

// Matches the report's code and address: the code in decimal, the address as two groups of four
// lower-case hex digits. The address itself is left open, so a rebuilt program with other
// addresses still passes.
const std::regex addressLine("Code: [0-9]+; Address: [0-9a-f]{4}:[0-9a-f]{4}");

// Looks at the first match on a row and compares it up to the semicolon. Without the semicolon,
// code "2" would also accept "Code: 25;".
bool showsAddressLine(const Screen& screen, const std::string& code) {
  for (const std::string& row : screen.rows) {
    std::smatch found;
    if (std::regex_search(row, found, addressLine) && found.str().starts_with("Code: " + code + ";"))
      return true;
  }
  return false;
}

/// Line n of the installed English error file, as UTF-8.
std::string errorFileLine(int n) {
  // Works on the raw bytes of the DOS file and converts after the cut, because the offsets found
  // here are byte offsets before conversion.
  std::string bytes = hostBytes(installedDir() + "/english.err");
  std::size_t start = 0;
  // Skips n - 1 line ends: for n = 5 it passes four CR LF pairs and stops at the start of the
  // fifth line. For n = 1 the loop does not run.
  for (int k = 1; k < n && start != std::string::npos; ++k) {
    start = bytes.find("\r\n", start);
    // The step over CR LF must not be taken after a failed search: npos + 2 wraps round to 1, and
    // the search would begin again near the start of the file.
    if (start != std::string::npos) start += 2;
  }
  // A file with too few lines gives an empty string instead of an exception from substr.
  if (start == std::string::npos) return "";
  // For a last line without CR LF, find gives npos; npos - start is still larger than what is
  // left, and substr cuts the count to the end of the text.
  return utf8Of(bytes.substr(start, bytes.find("\r\n", start) - start));
}

// ---- Programs ----

/// The keys of a first run that goes straight on into the second, which
/// starts the remover.
std::string bothRunsKeys() { return firstRunKeys("Both") + "<Enter><Enter>"; }

/// Checks the end of a second run: the remover started with the program
/// directory found, its screens on the same output between the tracker's.
void expectRemoverRunFrom(const RunResult& result, const std::string& running) {
  // Both indexes are needed for the order checks below. A failed ASSERT leaves this helper but not
  // the test that called it, so callers put nothing after the call that relies on it.
  int prompt = result.screenShowing(line(secondRunPrompt));
  int start = result.screenShowing(running);
  ASSERT_GE(prompt, 0) << result.output;
  ASSERT_GE(start, 0) << result.output;
  // The child's screens come between the prompt and the tracker's next
  // screen, which shows the line written before the child started.
  int firstChild = -1;
  // Keeps the index of the first screen drawn under the remover's name. If the child never drew
  // one, the index stays -1 and the comparison with the prompt fails, since the prompt's index is
  // at least 0.
  for (std::size_t i = 0; i < result.screens.size(); ++i)
    if (result.screens[i].program == "Ripulo18" && firstChild < 0) firstChild = static_cast<int>(i);
  EXPECT_GT(firstChild, prompt) << result.output;
  EXPECT_LT(firstChild, start) << "the tracker waits for its child";
  // One exit for the child and one for the tracker, with the tracker's as the very last screen: a
  // child started twice, or one that outlives its parent, breaks one of these checks.
  EXPECT_EQ(countScreens(result, "Ripulo18", "exit"), 1);
  EXPECT_EQ(countScreens(result, "VELTRANE", "exit"), 1);
  EXPECT_EQ(result.last().program, "VELTRANE");
  EXPECT_EQ(result.last().event, "exit");
  EXPECT_EQ(result.exitStatus, 0);
}

// Each block starts the tracker from another place and reads its own path off the "Running" line,
// which names the remover beside it. A fresh Pc per block keeps the links and copies of one from
// changing the drives of the next.
TEST(Programs, OwnPathIsTheRealPathSeenThroughTheDrives) {
  {
    SCOPED_TRACE("started through a symbolic link on drive A:");
    Pc pc;
    pc.makeFolder("A:\\LINKS");
    // The test puts nothing but this link in A:\LINKS. A program that looked beside the link, not
    // beside the file it points to, would find neither its configuration nor the remover.
    fs::create_symlink(pc.host("C:\\VELTRANE\\VELTRANE"), pc.host("A:\\LINKS") + "/TRACKER");
    RunResult result =
        runLaunch(pc, {pc.host("A:\\LINKS") + "/TRACKER", pc.host("A:\\LINKS"), {}, {}, false}, bothRunsKeys());
    EXPECT_TRUE(result.shows(line(noRegisterDialogue))) << "UNINSTAL.INI found in C:\\VELTRANE";
    EXPECT_EQ(result.screens.front().program, "VELTRANE") << "the name is the real file's";
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
  }
  {
    SCOPED_TRACE("the longest drive root wins: D: is C:\\VELTRANE");
    Pc pc;
    // The program's folder now lies under two drive roots, as C:\VELTRANE and as D:\. The longer
    // root leaves the shorter path, so the remover is expected as D:\Ripulo18 although the start
    // goes through pc.run as usual.
    fs::create_directory_symlink(pc.host("C:\\VELTRANE"), pc.root + "/prefix/dosdevices/d:");
    RunResult result = pc.run("VELTRANE", bothRunsKeys());
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   D:\\Ripulo18");
  }
  {
    SCOPED_TRACE("a folder on no drive is on Z:");
    Pc pc;
    const std::string outside = pc.root + "/outside";
    fs::create_directories(outside);
    // Copies the installation's files flat, without subfolders, to a host folder that none of the
    // prefix's drives reaches.
    for (const fs::directory_entry& entry : fs::directory_iterator(pc.host("C:\\VELTRANE")))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), outside + "/" + entry.path().filename().string());
    // Drive Z: stands for the host's root, so the DOS path is the whole host path with its slashes
    // turned: a root of /tmp/x would give Z:\tmp\x\outside.
    std::string zPath = "Z:" + outside;
    std::replace(zPath.begin(), zPath.end(), '/', '\\');
    RunResult result = runLaunch(pc, {outside + "/VELTRANE", outside, {}, {}, false}, bothRunsKeys());
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   " + zPath + "\\Ripulo18");
  }
}

TEST(Programs, DriveMapOfTheDefaultPrefixAndOfAnOwnZ) {
  {
    SCOPED_TRACE("no WINEPREFIX: $HOME/.wine");
    Pc pc;
    const std::string home = pc.root + "/home";
    fs::create_directories(home);
    // Moves the whole prefix, so that nothing is left at its usual place and the drive map can be
    // found through HOME alone. The files of C: stay where they are, because drive_c lies beside
    // the prefix and not in it.
    fs::rename(pc.root + "/prefix", home + "/.wine");
    RunResult result = runLaunch(
        pc, {pc.host("C:\\VELTRANE\\VELTRANE"), pc.host("C:\\VELTRANE"), {}, {{"HOME", home}}, true},
        bothRunsKeys());
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
  }
  {
    SCOPED_TRACE("relative links, as Wine makes them");
    Pc pc;
    // Removes the link itself, not the folder it points to; the next line makes it again with a
    // relative target.
    fs::remove(pc.root + "/prefix/dosdevices/c:");
    // A relative target counts from the folder that holds the link: two levels up from
    // prefix/dosdevices is the PC's root, where drive_c is. Resolved against the working folder it
    // would lead elsewhere, and the program would not be found on C:.
    fs::create_directory_symlink("../../drive_c", pc.root + "/prefix/dosdevices/c:");
    RunResult result = pc.run("VELTRANE", bothRunsKeys());
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
  }
  {
    SCOPED_TRACE("dosdevices has its own z:");
    Pc pc;
    const std::string zRoot = pc.root + "/drive_z";
    fs::create_directories(zRoot + "/SUITE");
    for (const fs::directory_entry& entry : fs::directory_iterator(pc.host("C:\\VELTRANE")))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), zRoot + "/SUITE/" + entry.path().filename().string());
    // With this link, Z: no longer means the host's root. The expected path is therefore Z:\SUITE
    // and not Z: followed by the whole host path, as in the case without a z: link.
    fs::create_directory_symlink(zRoot, pc.root + "/prefix/dosdevices/z:");
    RunResult result = runLaunch(pc, {zRoot + "/SUITE/VELTRANE", zRoot + "/SUITE", {}, {}, false}, bothRunsKeys());
    expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   Z:\\SUITE\\Ripulo18");
  }
}

TEST(Programs, CtrlBreakAsASignalEndsTheProgramAtItsNextRead) {
  Pc pc;
  Session session = pc.start("VELTRANE");
  // The signal may go out once the dialogue is on the screen. Sent earlier, it could meet a
  // process that has not yet set up its handling, and SIGINT's default action would kill it.
  session.waitFor(line(noRegisterDialogue));
  ASSERT_EQ(kill(session.pid, SIGINT), 0);
  // These keys would answer the dialogue and name an installation. They follow the signal, so the
  // program's next read must report the break before it takes any of them.
  session.type(accept() + "<Enter>Never<Enter>");
  RunResult result = session.finish();

  // The break's mark and the closing notice must stand on neighbouring rows of the last screen,
  // the mark first.
  int caret = rowShowing(result.last(), "^C");
  ASSERT_GE(caret, 0) << result.output;
  EXPECT_EQ(rowShowing(result.last(), line(closingNotice)), caret + 1);
  EXPECT_FALSE(pc.exists(saved("TEMP.DAT"))) << "no key after the break is acted on";
  EXPECT_EQ(result.exitStatus, statusNotDone) << "the process exits, it is not killed by the signal";
}

// The Linux convention: the version on standard output, before any screen.
TEST(Programs, VersionIsWrittenToStandardOutputAndEndsWithZero) {
  for (const char* program : {"VELTRANE", "Ripulo18", "TIDY!"}) {
    SCOPED_TRACE(program);
    Pc pc;
    RunResult result = pc.run(program, "", {"--version"});
    // Compares the whole output, so a single screen sequence before or after the version line
    // fails the test.
    EXPECT_EQ(result.output, std::string(program) + " 1.8\n");
    EXPECT_EQ(result.exitStatus, statusDone);
    EXPECT_EQ(pc.names(saveDir), Lines{});
  }
}

// One command line and its outcome. Each element of arguments is one host argument, which may
// itself hold several DOS words.
struct TailCase {
  std::vector<std::string> arguments;
  std::string shown;
  int status;  ///< the help's key wait meets the input's end, a break
};

// The first word decides and its case does not matter: "/H" with "more" behind it shows the help,
// while "/x /?" is refused although its second word is allowed.
TEST(Programs, CommandTailWords) {
  const std::vector<TailCase> cases = {
      {{"/?"}, " Help ", statusNotDone},
      {{"/h"}, " Help ", statusNotDone},
      {{"/H", "more"}, " Help ", statusNotDone},
      {{"/x"}, "Error. Allowed parameters: /?,/h", statusError},
      {{"/? /h"}, " Help ", statusNotDone},  // one host argument holding two words: the first counts
      {{"/x /?"}, "Error. Allowed parameters: /?,/h", statusError},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    Pc pc;
    RunResult result = pc.run("VELTRANE", "", c.arguments);
    EXPECT_TRUE(result.shows(c.shown)) << result.output;
    EXPECT_FALSE(result.shows(line(noRegisterDialogue))) << "any argument: the tracker does no work";
    EXPECT_EQ(pc.names(saveDir), Lines{});
    EXPECT_EQ(result.exitStatus, c.status);
  }
}

// The interpreter's path is taken from the variable as it stands. The test creates no
// C:\DOS\COMMAND.COM, and the remover is still expected to run to its end.
TEST(Programs, ComspecNamesTheInterpreterShown) {
  Pc pc;
  pc.environment = {{"COMSPEC", "C:\\DOS\\COMMAND.COM"}};
  RunResult result = pc.run("VELTRANE", bothRunsKeys());
  expectRemoverRunFrom(result, "Running C:\\DOS\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
}

TEST(Programs, ChildScreensHaveTheSameForm) {
  Pc pc;
  // Set for the tracker alone; the remover must come to the same 50 rows through the environment
  // it inherits or is given.
  pc.environment = {{"LINES", "50"}};
  RunResult result = pc.run("VELTRANE", bothRunsKeys());
  // Tracker and remover write into one output, which is read here as 50-row screens from beginning
  // to end, so the child's screens are held to the same form as the parent's.
  StrictOutput strict = readStrictly(result.output, 50);
  EXPECT_EQ(strict.fault, "") << result.output;
  result.screens = strict.screens;  // the shared reader knows 25 rows only
  expectRemoverRunFrom(result, "Running C:\\COMMAND.COM   C:\\VELTRANE\\Ripulo18");
}

TEST(Programs, ChildReadsTheKeysThatFollow) {
  Pc pc;
  // A child that asks for keys: the tracker's own program under the
  // remover's name (the same length, so its own-file check passes).
  pc.write("C:\\VELTRANE\\Ripulo18", pc.read("C:\\VELTRANE\\VELTRANE"));
  // The file must be executable to be started as a child; the add option leaves its other
  // permission bits alone.
  fs::permissions(pc.host("C:\\VELTRANE\\Ripulo18"), fs::perms::owner_all, fs::perm_options::add);

  // The child's keys stand right behind the parent's in one input: the
  // parent must not have read them ahead.
  RunResult result = pc.run("VELTRANE", bothRunsKeys() + stop() + "xy");

  // Finds the child's first screen; the ASSERT below must hold before the index is used.
  int child = -1;
  for (std::size_t i = 0; i < result.screens.size() && child < 0; ++i)
    if (result.screens[i].program == "Ripulo18") child = static_cast<int>(i);
  ASSERT_GE(child, 0) << result.output;
  EXPECT_TRUE(result.screens[child].shows(line(noRegisterDialogue))) << result.screens[child].text();
  EXPECT_EQ(result.screens[child + 1].program, "Ripulo18");
  EXPECT_TRUE(result.screens[child + 1].shows(line(closingNotice))) << "the child took its stop key";
  EXPECT_FALSE(result.shows("^C")) << "no one found the input at its end before the last key";
  EXPECT_EQ(result.last().program, "VELTRANE");
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(Programs, MissingConfigurationIsReportedByTheTracker) {
  Pc pc;
  pc.remove("C:\\VELTRANE\\UNINSTAL.INI");
  // Runs on empty input, so the report has to appear and the program has to end without any key
  // being typed.
  RunResult result = pc.run("VELTRANE", "");
  EXPECT_TRUE(result.last().shows("Il programma necessita del file UNINSTAL.INI nella sua directory"))
      << result.output;
  // The tracker's sentence says "its directory" where the remover's and the consolidator's say
  // "his directory". The texts are compared exactly, so the two wordings must stay apart.
  EXPECT_TRUE(result.last().shows("(Program needs UNINSTAL.INI file in its directory.)"));
  EXPECT_FALSE(result.shows(line(noRegisterDialogue)));
  EXPECT_FALSE(pc.exists("C:\\VELTRANE\\UNINSTAL.INI")) << "nothing writes it anew";
  EXPECT_FALSE(result.shows("^C")) << "the exit handler's key read at the input's end is Enter";
  EXPECT_EQ(result.exitStatus, statusError);
}


// Shared by the remover and the consolidator. Both get a folder as argument, and the missing file
// must be reported all the same, on some screen of the run and not necessarily the last.
void expectMissingConfigurationReported(const char* program) {
  Pc pc;
  pc.remove("C:\\VELTRANE\\UNINSTAL.INI");
  RunResult result = pc.run(program, "", {"C:\\ELSEWHERE"});
  EXPECT_TRUE(result.shows("Il programma necessita del file UNINSTAL.INI nella sua directory")) << result.output;
  EXPECT_TRUE(result.shows("(Program needs UNINSTAL.INI file in his directory.)"));
  EXPECT_EQ(result.exitStatus, statusError) << "a run that could not do its work";
}

// Provokes error 2 by a language for which no catalogue is installed. The settings must be filled
// in before the Pc is built from them.
void expectFatalErrorReportedWithAKeyWait(const char* program) {
  Settings settings;
  settings.language = "klingon";
  Pc pc(settings);
  RunResult result = pc.run(program, "", {"C:\\ELSEWHERE"});
  EXPECT_GE(result.screenShowing("err. n.2 - "), 0) << result.output;
  // Counts the screens at which the program stood waiting for a key; with no input the wait ends
  // at once, but its screen is still recorded.
  EXPECT_GE(countScreens(result, program, "key"), 1) << "the report waits for a key";
  EXPECT_EQ(result.exitStatus, statusError) << "a run that could not do its work";
}

TEST(Programs, MissingConfigurationIsReportedByTheRemover) {
  expectMissingConfigurationReported("Ripulo18");
}

TEST(Programs, MissingConfigurationIsReportedByTheConsolidator) {
  expectMissingConfigurationReported("TIDY!");
}

TEST(Programs, RemoverReportsAFatalErrorAndWaitsForAKey) {
  expectFatalErrorReportedWithAKeyWait("Ripulo18");
}

TEST(Programs, ConsolidatorReportsAFatalErrorAndWaitsForAKey) {
  expectFatalErrorReportedWithAKeyWait("TIDY!");
}

// One way to make the tracker fail: the language and the write protection cause the error, code
// and text are what the report must then show.
struct FatalCase {
  const char* what;
  std::string language;
  bool readOnlyConfig;
  std::string code;
  std::string text;  ///< the report's text line
};

TEST(Programs, FatalErrorIsReportedAndTheProcessEndsWithTheErrorStatus) {
  const std::vector<FatalCase> cases = {
      {"a catalogue that cannot be opened", "klingon", false, "2",
       "Undefined error; couldn't find klingon.err file."},
      {"a read-only UNINSTAL.INI written back, as root too", "english", true, "5",
       line(errorLabel) + " " + errorFileLine(5)},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.what);
    Settings settings;
    settings.language = c.language;
    Pc pc(settings);
    // Protects the file after the Pc has been set up, so the program can read its configuration
    // and fails on writing it back.
    if (c.readOnlyConfig) pc.setReadOnly("C:\\VELTRANE\\UNINSTAL.INI");
    RunResult result = pc.run("VELTRANE", firstRunKeys("Fatal"));

    // Text, address line and exit event are all looked for on the one last screen, so the report
    // must still be visible when the process ends.
    const Screen& end = result.last();
    EXPECT_EQ(end.event, "exit");
    EXPECT_TRUE(end.shows(c.text)) << end.text();
    EXPECT_TRUE(showsAddressLine(end, c.code)) << end.text();
    EXPECT_EQ(countScreens(result, "VELTRANE", "exit"), 1);
    EXPECT_EQ(result.exitStatus, statusError);
  }
}

}  // namespace
}  // namespace e2e
