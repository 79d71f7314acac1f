// The savings store's naming: numbered files base + "." + three digits, and the
// rule that no savings file is ever overwritten.
#pragma once
#include <cstdint>
#include <source_location>
#include <vector>

#include "conkit/text255.h"

namespace tracker {

using conkit::Text255;

/// Sets numberText and numberSuffix from currentNumber.
void formatSuffix();

/// The savings file of a configured entry in saveDir (common::savingsPath).
Text255 savingsPath(const Text255& base, const Text255& suffix);

/// True (after the clash warning, with savingsClash set) when an entry of that
/// path exists; false otherwise.
bool warnIfSavingExists(const Text255& path);

/// The same for a whole run before it writes anything: true when an entry of
/// any of the paths exists, after one clash warning that names every such
/// path; false, with nothing shown, otherwise.
bool warnIfSavingsExist(const std::vector<Text255>& paths);

/// True when every savings file name (the configured list and configuration
/// file names with ".nnn", NOMEINST.DAT, its staging NOMEINST.$$$, TEMP.DAT)
/// fits after directory + "\" in a text of 255 characters: a longer path would
/// be cut and name another file.
bool savingsNamesFit(const Text255& directory);

/// Start-up: refuses, with the configuration-file report naming the section,
/// a [SaveDir] too long to hold its savings file names, a [WinDir] too long
/// for the .ini files configured by base name, or a watched directory too long for the
/// 8.3 names in it. Sets stopRequested; nothing has been written yet.
void checkConfiguredPaths();

/// Start-up: refuses, with the configuration-file report naming [NomiFile]
/// and the name, two entries whose savings files would be the same (two
/// watched directories of one list name, a list name that is an .ini name,
/// two configuration files whose savings names are one: common::savingsBaseOf),
/// names that differ only in a-z case counting as one. Sets stopRequested;
/// nothing has been written yet.
void checkSavingsNamesApart();

/// Every savings file of the configured names under the numbers of the
/// installation of that first number (up to 999): what it may write in its
/// two runs. None for a first number 0.
std::vector<Text255> savingsOfInstallation(int first);

/// After a savings clash: writes the path of every savings file of the
/// configured names under the numbers of the installation of that first
/// number that exists, the files that stand in the way of a first run with
/// it, so that one look clears them all. Nothing for a first number 0.
void showSavingsInTheWay(int first);

/// Judges the writing of a savings file: when it failed (status not 0), the
/// cut file is deleted, since it would only stand in the next run's way as a
/// clash, and the program stops with that status as a fatal I/O error.
void dropFailedSavingsFile(const Text255& path, uint16_t status,
                           std::source_location where = std::source_location::current());

}  // namespace tracker
