// The marked copy of a Wine registry file, against diff(1) on the same two
// files. For each size (in KiB, 1700 by default: a used prefix's system.reg)
// it builds a PC with the installed suite whose UNINSTAL.INI names WIN and the
// prefix's system.reg by its whole path through Z:, writes a generated
// system.reg of that size in Wine's form (keys with their timestamps and
// #time= lines, string, dword and hex values, the longer hex ones continued
// over lines), runs the real VELTRANE headless through its first run, rewrites
// the file as Wine's server does (a new file renamed over the old) with every
// timestamp new, 1% of the values changed and 1% new keys, and starts VELTRANE
// again for the second run. It times that process from the key at the
// second-run prompt to its end, the same on a PC that names WIN alone (the
// run without the marking), and `diff before after`; checks the marked lines
// of the copy and prints the times and the run's peak memory.
//
//   tracker_registry_marking [--installed DIR] [--repeat R] [KIB ...]
//
// DIR defaults to $VELTRANE_INSTALLED, else build/bench-suite; with R > 1 the
// best of R runs counts.
#include "bench/tracker_bench.h"

namespace {

using namespace bench;

/// A generated system.reg and what its rewrite changes.
struct RegistryTexts {
  std::string before, after;
  long lines = 0;         ///< of the file after
  long markedLines = 0;   ///< that its marked copy marks
};

/// One key of the generated file: its header, timestamp lines and values.
void appendKey(std::string& text, long& lines, long number, long stamp, bool changed) {
  char header[160];
  std::snprintf(header, sizeof header,
                "[Software\\\\Classes\\\\CLSID\\\\{%08lX-0000-4000-8000-%012lX}\\\\InprocServer32] %ld\n", number,
                number * 7919, stamp);
  text += header;
  text += "#time=1d9c0a1b" + std::to_string(stamp) + "\n";
  text += "@=\"C:\\\\windows\\\\system32\\\\component" + std::to_string(number) + ".dll\"\n";
  text += "\"ThreadingModel\"=\"" + std::string(changed ? "Apartment" : "Both") + "\"\n";
  text += "\"Flags\"=dword:" + std::to_string(10000000 + number) + "\n";
  text += "\"Data\"=hex:";
  for (int k = 0; k < 60; ++k) text += (k == 24 || k == 49) ? "01,\\\n  " : "01,";
  text += "ff\n\n";
  lines += 9;
}

RegistryTexts registryTexts(long kibibytes) {
  RegistryTexts texts;
  const std::string head = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
  texts.before = texts.after = head;
  texts.lines = 5;
  long beforeLines = 0;
  long keys = 0;
  while (static_cast<long>(texts.before.size()) < kibibytes * 1024) {
    const bool changed = keys % 100 == 50;
    appendKey(texts.before, beforeLines, keys, 1700000000, false);
    appendKey(texts.after, texts.lines, keys, 1800000000, changed);
    if (changed) ++texts.markedLines;  // its ThreadingModel line
    if (keys % 100 == 99) {
      // A new key: its header and its four values, the hex one on three lines.
      appendKey(texts.after, texts.lines, 100000000 + keys, 1800000000, false);
      texts.markedLines += 1 + 3 + 3;
    }
    ++keys;
  }
  return texts;
}

struct Result {
  double fromKey = 0;     ///< second run with the registry file, from its key to the end
  double withoutIt = 0;   ///< the same on the PC that names WIN alone
  double diff = 0;        ///< diff(1) of the two files
  long peakKiB = 0;
};

/// The DOS path of a host path through drive Z:.
std::string throughZ(const fs::path& host) {
  std::string path = "Z:" + host.string();
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

/// One second run on a fresh PC; `registry` names the file in UNINSTAL.INI.
double secondRun(const fs::path& installed, const RegistryTexts& texts, bool registry, long& peakKiB,
                 long& markedLines) {
  BenchPc pc(installed);
  const fs::path file = pc.root / "prefix" / "system.reg";
  writeFile(pc.program() / "UNINSTAL.INI",
            "[Lingua]\r\nenglish\r\n[SaveDir]\r\nC:\\SAVE\r\n[WinDir]\r\nC:\\WINDOWS\r\n"
            "[RichiestaNome]\r\nnonchiesto\r\n[NomiFile]\r\nIni files: " +
                std::string(registry ? "2" : "1") + "\r\nWatched dirs:   1\r\nWIN\r\n" +
                (registry ? throughZ(file) + "\r\n" : "") + "C:\\WATCH\r\nWATCH\r\n");
  writeFile(file, texts.before);
  {
    Tracker first(pc);
    first.runFirstRun();
    first.closeKeys();
    double seconds = 0;
    long peak = 0;
    first.finish(seconds, peak, Tracker::stoppedByBreak);
  }
  const fs::path scratch = pc.root / "prefix" / "reg1a2b3c.tmp";
  writeFile(scratch, texts.after);
  fs::rename(scratch, file);

  Tracker second(pc);
  second.expectScreen(pc.catalogueLine(34), "the second-run prompt");
  Clock::time_point key = Clock::now();
  second.send("<Enter>");
  second.closeKeys();
  double whole = 0;
  second.finish(whole, peakKiB);
  const double fromKey = secondsSince(key);
  if (registry) {
    std::ifstream marked(pc.drive() / "SAVE" / "system.reg.003", std::ios::binary);
    if (!marked) fail("no marked copy system.reg.003");
    markedLines = 0;
    for (std::string line; std::getline(marked, line);)
      if (!line.empty() && line[0] == '!') ++markedLines;
  }
  return fromKey;
}

Result runOnce(const fs::path& installed, const RegistryTexts& texts) {
  Result result;
  long marked = 0, ignoredPeak = 0, ignoredMarked = 0;
  result.fromKey = secondRun(installed, texts, true, result.peakKiB, marked);
  if (marked != texts.markedLines)
    fail("the marked copy marks " + std::to_string(marked) + " lines, not " + std::to_string(texts.markedLines));
  result.withoutIt = secondRun(installed, texts, false, ignoredPeak, ignoredMarked);

  const fs::path folder = makeTemporaryFolder("registry-diff");
  writeFile(folder / "before", texts.before);
  writeFile(folder / "after", texts.after);
  result.diff = timeShell("diff " + quoted(folder / "before") + " " + quoted(folder / "after") + " > " +
                          quoted(folder / "out") + "; true");
  removeFolder(folder);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  Options options =
      startBenchmark("tracker_registry_marking", "[--installed DIR] [--repeat R] [KIB ...]", argc, argv, 1, {1700},
                     false);
  SuiteCopy suite(options.installed);
  std::printf("%9s %8s %8s %12s %13s %11s %8s %9s\n", "size KiB", "lines", "marked", "from key s",
              "without it s", "marking s", "diff s", "peak MiB");
  for (int kibibytes : options.sizes) {
    const RegistryTexts texts = registryTexts(kibibytes);
    Result best;
    for (int k = 0; k < options.repeat; ++k) {
      Result once = runOnce(suite.folder, texts);
      if (k == 0 || once.fromKey < best.fromKey) best.fromKey = once.fromKey;
      if (k == 0 || once.withoutIt < best.withoutIt) best.withoutIt = once.withoutIt;
      if (k == 0 || once.diff < best.diff) best.diff = once.diff;
      best.peakKiB = std::max(best.peakKiB, once.peakKiB);
    }
    std::printf("%9ld %8ld %8ld %12.3f %13.3f %11.3f %8.3f %9.1f\n", static_cast<long>(texts.after.size() / 1024),
                texts.lines, texts.markedLines, best.fromKey, best.withoutIt, best.fromKey - best.withoutIt, best.diff,
                best.peakKiB / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}
