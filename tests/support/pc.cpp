// The end-to-end tests' PC: its folders and files, its settings, and the
// texts of the installed catalogues.
#include "tests/support/pc.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace e2e {

namespace fs = std::filesystem;

namespace {

/// Unicode of the upper half of code page 437.
constexpr char32_t upperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Encodes one code point in one, two or three bytes, with six bits in each continuation byte:
// 0x00C7 becomes C3 87 and 0x2500 becomes E2 94 80. There is no four-byte form, as upperHalf goes
// no higher than 0x25A0; a code point of 0x10000 or more would need a branch of its own.
void appendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

bool sameNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // toupper is undefined for negative values other than EOF, which a plain char can hold
           // from 0x80 on.
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string installedDir() {
  const char* folder = getenv("VELTRANE_INSTALLED");
  return folder ? folder : "";
}

std::string hostBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// ---- Settings and texts ----

std::string dosText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string originalWinIni() {
  return dosText({"[windows]", "load=", "run=", "Beep=yes", "", "[Desktop]",
                  "Wallpaper=(None)", "TileWallpaper=0"});
}

// Puts a value line straight after each header, the layout that section reads back. The counts
// under [NomiFile] come from the lists written after them: the defaults give 2 and 2, then WIN and
// SYSTEM, then four lines, a directory and its list name for each pair.
std::string configText(const Settings& settings) {
  std::vector<std::string> lines = {
      "; UNINSTAL.INI of an end-to-end test",
      "[Lingua]",        settings.language,
      "[SaveDir]",       settings.saveDir,
      "[WinDir]",        settings.winDir,
      "[RichiestaNome]", settings.nameAsked,
      "[NomiFile]",
      "Ini files: " + std::to_string(settings.iniNames.size()),
      "Watched dirs:   " + std::to_string(settings.dirLists.size()),
  };
  for (const std::string& name : settings.iniNames) lines.push_back(name);
  for (const auto& [directory, listName] : settings.dirLists) {
    lines.push_back(directory);
    lines.push_back(listName);
  }
  if (settings.putBack) {
    lines.push_back("[Ripristina]");
    lines.push_back("si");
  }
  lines.push_back("; end");
  return dosText(lines);
}

std::string utf8Of(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    // The index needs the unsigned value. Byte 0xC4 takes upperHalf[0x44], which is 0x2500, and so
    // three UTF-8 bytes; bytes below 0x80 pass unchanged, control characters included.
    unsigned char byte = static_cast<unsigned char>(c);
    appendUtf8(out, byte < 0x80 ? char32_t(byte) : upperHalf[byte - 0x80]);
  }
  return out;
}

namespace {

// Accepts CR LF, a lone LF and a lone CR as line ends. The CR of a pair is skipped and its LF ends
// the line, so "a\r\n\r\nb" gives "a", "" and "b". A line end at the very end of the file adds no
// empty line.
std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string rawCatalogueLine(std::string_view language, int n) {
  std::vector<std::string> lines =
      splitLines(hostBytes(fs::path(installedDir()) / (std::string(language) + ".MES")));
  // n counts from 1. A missing catalogue splits into no lines, so it gives "" just as a number out
  // of range does.
  return n >= 1 && n <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n - 1)] : "";
}

}  // namespace

std::string catalogueLine(std::string_view language, int n) {
  return utf8Of(rawCatalogueLine(language, n));
}

char answerLetter(std::string_view language, int line, int k) {
  // Takes the raw code page 437 line and not catalogueLine's UTF-8, where a letter from 0x80 on
  // fills two or three bytes and would shift the letters after it. A k outside the line gives
  // '\0'.
  std::string text = rawCatalogueLine(language, line);
  return k >= 1 && k <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(k - 1)] : '\0';
}

// ---- The PC ----

Pc::Pc(const Settings& settings) {
  std::string pattern = (fs::temp_directory_path() / "veltrane-e2e-XXXXXX").string();
  // mkdtemp fills in the X's of the pattern itself. On failure root stays empty, which the
  // destructor tests before it removes anything.
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a temporary folder";
    return;
  }
  // The programs see real paths; the drive roots must be real paths too.
  root = fs::canonical(pattern).string();
  fs::create_directories(root + "/prefix/dosdevices");
  fs::create_directories(root + "/drive_c");
  fs::create_directories(root + "/drive_a");
  fs::create_directory_symlink(root + "/drive_c", root + "/prefix/dosdevices/c:");
  fs::create_directory_symlink(root + "/drive_a", root + "/prefix/dosdevices/a:");

  write("C:\\WINDOWS\\WIN.INI", originalWinIni());
  write("C:\\WINDOWS\\SYSTEM.INI",
        dosText({"[boot]", "shell=progman.exe", "", "[386Enh]", "device=*vpicd"}));
  write("C:\\WINDOWS\\WIN.COM", "MZ win");
  write("C:\\WINDOWS\\NOTEPAD.EXE", "MZ notepad");
  write("C:\\WINDOWS\\SYSTEM\\GDI.EXE", "MZ gdi");
  write("C:\\WINDOWS\\SYSTEM\\KRNL386.EXE", "MZ kernel");
  write("C:\\WINDOWS\\SYSTEM\\VGA.DRV", "MZ vga");

  // The installed suite, byte for byte: the programs check their own length.
  const fs::path installed = installedDir();
  EXPECT_TRUE(fs::is_directory(installed)) << "VELTRANE_INSTALLED: " << installed;
  const fs::path programDir = root + "/drive_c/VELTRANE";
  fs::create_directories(programDir);
  // With an error code, a missing suite folder makes the loop run no times and not throw; the
  // EXPECT above has already failed the test, and construction goes on.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(installed, error))
    fs::copy_file(entry.path(), programDir / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  makeFolder("C:\\VELTRANE\\SAVE");
  // Comes after the copy, so that these settings replace an UNINSTAL.INI that the suite folder
  // brought along.
  writeSettings(settings);
}

Pc::~Pc() {
  if (root.empty()) return;
  std::error_code ignored;
  // Read-only files must not stop the clean-up.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root, ignored);
}

// Walks the path one component at a time from the drive's folder. A path without a drive letter is
// taken on C:, and one without a leading backslash starts at the root too. "c:\windows\win.ini"
// gives drive_c/WINDOWS/WIN.INI when those are the names on the disk.
std::string Pc::host(std::string_view dosPath) const {
  char drive = dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath[0] : 'C';
  std::string_view rest = dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath.substr(2) : dosPath;
  fs::path path = root + "/drive_" + static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t stop = rest.find_first_of("\\/", start);
    if (stop == std::string_view::npos) stop = rest.size();
    std::string_view component = rest.substr(start, stop - start);
    start = stop + 1;
    if (component.empty()) continue;
    std::string name(component);
    std::error_code error;
    // A name spelled exactly wins; only then is the folder searched without regard to case. A
    // component that is not there keeps the spelling given, so write and makeFolder create it just
    // so.
    if (!fs::exists(path / name, error)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (sameNoCase(entry.path().filename().string(), name)) {
          name = entry.path().filename().string();
          break;
        }
      }
    }
    path /= name;
  }
  return path.string();
}

bool Pc::exists(std::string_view dosPath) const {
  std::error_code error;
  return fs::exists(fs::symlink_status(host(dosPath), error));
}

std::string Pc::read(std::string_view dosPath) const { return hostBytes(host(dosPath)); }

void Pc::write(std::string_view dosPath, std::string_view bytes) const {
  fs::path path = host(dosPath);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Pc::remove(std::string_view dosPath) const {
  std::error_code ignored;
  fs::remove(host(dosPath), ignored);
}

void Pc::makeFolder(std::string_view dosPath) const { fs::create_directories(host(dosPath)); }

void Pc::touch(std::string_view dosPath) const {
  fs::path path = host(dosPath);
  // DOS file times go in steps of two seconds, so a smaller move could be lost. The file must
  // exist, or last_write_time throws.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
}

void Pc::setReadOnly(std::string_view dosPath) const {
  // Write permission goes for group and others as well, while the read bits stay. The destructor
  // gives the owner's rights back before it removes the folder.
  fs::permissions(host(dosPath), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

std::vector<std::string> Pc::names(std::string_view dosPath) const {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(host(dosPath), error))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order. The sort is by bytes, so upper case comes before lower
  // case.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Pc::lines(std::string_view dosPath) const { return splitLines(read(dosPath)); }

void Pc::writeSettings(const Settings& settings) const {
  write("C:\\VELTRANE\\UNINSTAL.INI", configText(settings));
}

std::string Pc::section(std::string_view header) const {
  std::vector<std::string> all = lines("C:\\VELTRANE\\UNINSTAL.INI");
  // The value is the line after the header, hence i + 1; a bound of size() - 1 would wrap round
  // for an empty file. The first matching header wins.
  for (std::size_t i = 0; i + 1 < all.size(); ++i)
    if (sameNoCase(all[i], header)) return all[i + 1];
  return "";
}

}  // namespace e2e
