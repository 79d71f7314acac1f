// The tests' installation and the keys of the tracker's runs.
#include "tests/support/installation.h"

namespace e2e {

const char* const saveDir = "C:\\VELTRANE\\SAVE";

std::string saved(const std::string& name) { return std::string(saveDir) + "\\" + name; }

// Pads with zeros up to three digits; a longer number keeps all its digits, so 1234 gives "1234".
// The size test also keeps the unsigned subtraction from wrapping round.
std::string suffixOf(int number) {
  std::string digits = std::to_string(number);
  return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

std::string line(int n) { return catalogueLine("english", n); }

// When the catalogue has no such letter, answerLetter gives NUL, and the result is a string of one
// NUL byte, not an empty one.
std::string noRegisterLetter(int k) { return std::string(1, answerLetter("english", noRegisterLetters, k)); }

std::string firstRunKeys(const std::string& name, bool registerExists) {
  std::string keys;
  if (!registerExists) keys += noRegisterLetter(1);
  return keys + "<Enter>" + name + "<Enter>";
}

const std::vector<std::string> addedToWindows = {"MYAPP.HLP", "SETUP.LOG"};
const std::vector<std::string> addedToSystem = {"MYAPP.DLL"};

std::string installedWinIni() {
  return dosText({"[windows]", "load=myapp.exe", "run=", "Beep=yes", "", "[Desktop]",
                  "Wallpaper=(None)", "TileWallpaper=0", "", "[MyApp]", "Path=C:\\MYAPP"});
}

// The marks fall on the lines that installedWinIni adds to or changes in originalWinIni, except
// the added empty line, which stays bare. A change to either of those texts has to be made here
// too.
std::string markedWinIni() {
  return dosText({"[windows]", "!load=myapp.exe", "run=", "Beep=yes", "", "[Desktop]",
                  "Wallpaper=(None)", "TileWallpaper=0", "", "![MyApp]", "!Path=C:\\MYAPP"});
}

void playInstaller(const Pc& pc) {
  for (const std::string& name : addedToWindows) pc.write("C:\\WINDOWS\\" + name, "added " + name);
  for (const std::string& name : addedToSystem)
    pc.write("C:\\WINDOWS\\SYSTEM\\" + name, "added " + name);
  pc.write("C:\\WINDOWS\\.MYAPPSTATE", "hidden by its dot name");
  pc.write("C:\\WINDOWS\\WIN.INI", installedWinIni());
}

// The order matters: the first run has to see the directories and WIN.INI before the installer
// changes them, or there would be no difference for a second run to find.
void firstRunAndInstallation(const Pc& pc, const std::string& name, bool registerExists) {
  pc.run("VELTRANE", firstRunKeys(name, registerExists));
  playInstaller(pc);
}

}  // namespace e2e
