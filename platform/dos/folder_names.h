// The names of host folders remembered across lookups of names that are not
// there. A DOS name matches host names without regard to letter case, so a
// lookup whose exact spelling is missing must rule out every other spelling,
// which takes a reading of the whole folder; a program that creates many new
// files in one folder would read it again for each. A remembered folder is
// kept current by the kernel's change notices (inotify), which report every
// entry made, removed or renamed in it by any process, and it is used only
// where those notices are complete (see folder_names.cpp).
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// The entry of the host folder `folder` whose name, read as a DOS name,
/// equals `dosName` but for ASCII letter case: the bytewise smallest host
/// name of several, empty when there is none or the folder cannot be read.
/// Gives what a reading of the folder at the time of the call gives.
/// `folderStat`, when given, is a stat of `folder` made by the caller for
/// this lookup (it saves making another); null makes the call stat it.
std::string caseVariantIn(const std::string& folder, const struct stat* folderStat, std::string_view dosName);

/// The most entries a folder is remembered with; a larger one is read at
/// each lookup.
inline constexpr std::size_t rememberedEntryLimit = 131072;

/// Forgets every remembered folder (tests).
void forgetFolderNames();

/// How many folders are remembered now (tests).
std::size_t rememberedFolderCount();

}  // namespace platform
