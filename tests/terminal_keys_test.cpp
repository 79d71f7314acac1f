// Keys typed ahead in a real terminal, in a tmux pane of 80x25: a person who
// answers VELTRANE's second-run prompt and at once types the key for the
// remover's start prompt, before the remover's first screen shows, has that
// key go to the remover; VELTRANE's closing prompt after the remover still
// waits for a key of its own.
#include <gtest/gtest.h>

#include "tests/remover_store.h"
#include "tests/support/terminal_pane.h"

namespace e2e {
namespace {

/// The shell of the pane: VELTRANE's second run, then a line that says it
/// has ended.
std::string secondRunShell(const Pc& pc) {
  return "cd " + shellQuoted(pc.host("C:\\VELTRANE")) + " && export WINEPREFIX=" + shellQuoted(pc.root + "/prefix") +
         " TERM=screen-256color LANG=C.UTF-8 && unset LINES COLUMNS COMSPEC; " +
         "./VELTRANE; echo VELTRANE has ended; exec sleep 600";
}

/// The screen once it shows the text; fails the test when it does not come.
PaneScreen awaited(TerminalPane& pane, const std::string& text) {
  PaneScreen screen = pane.waitFor(text);
  EXPECT_TRUE(screen.shows(text)) << "no screen showed \"" << text << "\"; the last:\n" << screen.text();
  return screen;
}

TEST(TerminalKeys, KeysTypedWhileTheTrackerStartsTheRemoverGoToTheRemover) {
  if (!tmuxThere()) GTEST_SKIP() << "no tmux here";
  Pc pc;
  firstRunAndInstallation(pc, "Ahead");
  TerminalPane pane(80, 25, secondRunShell(pc));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(awaited(pane, line(secondRunPrompt)).shows(line(secondRunPrompt)));

  // One burst, as fast fingers give it: the key for the second-run prompt
  // and Enter for the remover's start prompt, which is not shown yet.
  pane.type("x\r");
  PaneScreen screen = awaited(pane, line(choiceHeading));
  ASSERT_TRUE(screen.shows(line(choiceHeading))) << "the remover is still at its start prompt";
  EXPECT_TRUE(screen.shows(" Ahead")) << screen.text();

  // Esc at the choice and a key at the remover's closing line end it;
  // VELTRANE's closing notice then waits, not answered by the key typed
  // ahead for the remover.
  pane.press("Escape");
  awaited(pane, line(normalEnd));
  pane.type("x");
  screen = awaited(pane, line(closingNotice));
  ASSERT_TRUE(screen.shows(line(closingNotice)));
  EXPECT_FALSE(screen.shows("VELTRANE has ended")) << screen.text();
  pane.type("x");
  awaited(pane, "VELTRANE has ended");
}

}  // namespace
}  // namespace e2e
