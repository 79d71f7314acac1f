// What the end-to-end tests of the remover build on: a savings store with
// recorded installations written directly (their added files made on the PC),
// the remover's letters and keys, and the lines it shows.
#pragma once
#include <string>
#include <vector>

#include "tests/support/installation.h"
#include "tests/support/pc.h"
#include "tests/support/session.h"

namespace e2e {

/// Catalogue lines the tests look for on the remover's screens.
enum RemoverLine {
  notFoundAgain = 30,
  startPrompt = 36,
  listTitle = 43,
  finalPrompt = 45,
  removalQuestion = 46,
  directoryNotice = 47,
  noInstallation = 51,
  choiceHeading = 52,
  normalEnd = 53,
  forgetQuestion = 54,
  goOn = 67,
  errorLabel = 70,
  removalStarts = 71,
  disketteFull = 79,
  savedCopiesWarning = 86,
  moreLines = 88,
};

/// One installation as the tracker records it: the register line, the lists
/// of added files (suffix n + 2) and the saved copies.
struct Recorded {
  int number = 1;
  std::string name = "My App";
  Lines windows = {"MYAPP.HLP", "SETUP.LOG"};  ///< added to C:\WINDOWS
  Lines system = {"MYAPP.DLL"};                ///< added to C:\WINDOWS\SYSTEM
  Lines copies = {"WIN.001", "WIN.003"};       ///< saved copies in the store
  bool makeFiles = true;  ///< the added files exist (content "added NAME")
};

/// Appends the installation to the register and writes its store files.
inline void record(const Pc& pc, const Recorded& r) {
  pc.write(saved("NOMEINST.DAT"),
           pc.read(saved("NOMEINST.DAT")) + std::to_string(r.number) + " " + r.name + "\r\n");
  const std::string suffix = suffixOf(r.number + 2);
  if (!r.windows.empty()) pc.write(saved("WINDIR." + suffix), dosText(r.windows));
  if (!r.system.empty()) pc.write(saved("SYSDIR." + suffix), dosText(r.system));
  for (const std::string& copy : r.copies) pc.write(saved(copy), "saved " + copy);
  if (!r.makeFiles) return;
  for (const std::string& name : r.windows) pc.write("C:\\WINDOWS\\" + name, "added " + name);
  for (const std::string& name : r.system) pc.write("C:\\WINDOWS\\SYSTEM\\" + name, "added " + name);
}

/// The watched tree of the tree tests, and a path below it.
inline const char* const tree = "C:\\Program Files";
inline std::string inTree(const std::string& path) { return std::string(tree) + "\\" + path; }

/// C:\WINDOWS watched as a plain directory and C:\Program Files as a tree.
inline Settings treeSettings() {
  Settings settings;
  settings.dirLists = {{"C:\\WINDOWS", "WINDIR"}, {std::string(tree) + " /S", "PROGDIR"}};
  return settings;
}

/// An entry line of the list: the path padded to its column of 30, then the
/// information field.
inline std::string listed(std::string path, const std::string& field) {
  if (path.size() < 30) path.resize(30, ' ');
  return path + field;
}
/// The information field of a file: the grouped size right-aligned in ten.
inline std::string sizeField(const std::string& grouped) {
  return std::string(grouped.size() < 10 ? 10 - grouped.size() : 0, ' ') + grouped + " bytes";
}

/// The error text the remover shows for a status: the label, a blank and
/// line n of the installed English error file.
inline std::string errorTextOf(int n) {
  std::string bytes = hostBytes(installedDir() + "/english.err");
  std::size_t start = 0;
  for (int k = 1; k < n && start != std::string::npos; ++k) {
    start = bytes.find("\r\n", start);
    if (start != std::string::npos) start += 2;
  }
  std::string text = start == std::string::npos ? "" : bytes.substr(start, bytes.find("\r\n", start) - start);
  return line(errorLabel) + " " + utf8Of(text);
}

/// Letter k of a catalogue letter line (english), as a key.
inline std::string letter(int catalogueLine, int k) {
  return std::string(1, answerLetter("english", catalogueLine, k));
}
inline std::string yes() { return letter(11, 1); }
inline std::string no() { return letter(11, 2); }
inline std::string deleteKey() { return letter(37, 2); }
inline std::string again() { return letter(44, 1); }
inline std::string quit() { return letter(44, 2); }
inline std::string forget() { return letter(44, 3); }

/// A key, n times.
inline std::string times(int n, const std::string& key) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}

/// From the start prompt to the list of the installation `downs` lines below
/// the first.
inline std::string chooseKeys(int downs = 0) { return "<Enter>" + times(downs, "<Down>") + "<Enter>"; }

/// In the list: the delete letter, the answer to the saved-copies warning
/// when there is one, yes at the question, a key at the go-on question.
inline std::string removeKeys(bool savedCopiesWarning = true) {
  return deleteKey() + (savedCopiesWarning ? yes() : "") + yes() + "<Enter>";
}



}  // namespace e2e
