// What the end-to-end tests of the tracker play: the keys of its runs and an
// installer that adds files to the watched directories and changes WIN.INI.
#pragma once
#include <string>
#include <vector>

#include "tests/support/pc.h"

namespace e2e {

using Lines = std::vector<std::string>;

/// The savings directory of the tests' PC ([SaveDir] as Settings has it).
extern const char* const saveDir;
/// A file in it: saved("WIN.001") is C:\VELTRANE\SAVE\WIN.001.
std::string saved(const std::string& name);
/// The three-digit suffix of a savings number: suffixOf(4) is "004".
std::string suffixOf(int number);

/// Catalogue lines the tests look for on the tracker's screens.
enum TrackerLine {
  noRegisterDialogue = 5,  ///< every key but its letters, Esc and F1 waits again
  noRegisterLetters = 8,
  askSaveDir = 9,
  askName = 12,
  clashWarning = 14,
  pendingNameLabel = 18,
  tempMissing = 19,
  closingNotice = 27,
  firstRunPrompt = 33,
  secondRunPrompt = 34,
  closingAfterClash = 35,
  pressKeyAfterFirst = 50,
  creatingSaveDir = 68,
  firstRunNotice = 80,
};

/// Catalogue line n of the tests' language (english).
std::string line(int n);

/// Letter k (1 to 3) of the no-register dialogue (english), as a key: the
/// first accepts a new register, the second asks for another savings
/// directory, the third stops.
std::string noRegisterLetter(int k);

/// The keys of a whole first run: accept a new register when none exists
/// (the first letter of the no-register dialogue), a key at the prompt, the
/// name and Enter. The key wait at its end is left to the caller.
std::string firstRunKeys(const std::string& name, bool registerExists = false);

/// The files the installer adds, per watched directory, in listing order.
extern const std::vector<std::string> addedToWindows;
extern const std::vector<std::string> addedToSystem;

/// WIN.INI as the installer leaves it (originalWinIni is the PC's own).
std::string installedWinIni();
/// The marked copy of the installed WIN.INI: its new lines begin with "!".
std::string markedWinIni();

/// Plays the installation: adds the files (and a hidden one, which is not
/// listed) and rewrites WIN.INI.
void playInstaller(const Pc& pc);

/// The state a second run starts from: a whole first run (its key wait ended
/// by the end of the input) and then the installation played.
void firstRunAndInstallation(const Pc& pc, const std::string& name, bool registerExists = false);

}  // namespace e2e
