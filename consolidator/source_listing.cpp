// The source directory read once and split into its suffix groups.
#include "consolidator/source_listing.h"

#include "consolidator/store_paths.h"
#include "platform/dos/dir_search.h"

namespace consolidator {

namespace {

/// A pattern "*.NNN" matches exactly the names whose part after the last dot
/// is NNN (digits have no letter case): that part is the group's key.
bool savingsSuffixOf(const std::string& name, std::string& suffix) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot - 1 != 3) return false;
  for (std::size_t i = dot + 1; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  suffix = name.substr(dot + 1);
  return true;
}

}  // namespace

void readSourceListing(const Text255& directory, SourceListing& listing) {
  listing.bySuffix.clear();
  std::vector<std::string> names;
  if (platform::findAllNames(pathIn(directory, "*.*"), platform::attrAnyEntry, names) != 0) return;
  // The search gives its names in order, and each group keeps that order.
  std::string suffix;
  for (std::string& name : names)
    if (savingsSuffixOf(name, suffix)) listing.bySuffix[suffix].push_back(std::move(name));
}

const std::vector<std::string>& namesWithSuffix(const SourceListing& listing, const Text255& suffix) {
  static const std::vector<std::string> none;
  const auto group = listing.bySuffix.find(std::string(suffix.view()));
  return group == listing.bySuffix.end() ? none : group->second;
}

}  // namespace consolidator
