// A store's directory read once and split into its suffix groups.
#include "consolidator/savings_listing.h"

#include "common/savings_names.h"
#include "consolidator/store_paths.h"
#include "platform/dos/dir_search.h"

namespace consolidator {

namespace {

/// A pattern "*.NNN" matches exactly the names whose part after the last dot
/// is NNN (digits have no letter case): that part is the group's key.
bool savingsSuffixOf(const std::string& name, std::string& suffix) {
  const std::size_t dot = name.rfind('.');
  constexpr std::size_t digits = common::suffixDigits;
  if (dot == std::string::npos || name.size() - dot - 1 != digits) return false;
  for (std::size_t i = dot + 1; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  suffix = name.substr(dot + 1);
  return true;
}

}  // namespace

void readSavingsListing(const Text255& directory, SavingsListing& listing) {
  listing.bySuffix.clear();
  std::vector<std::string> names;
  if (platform::findAllNames(pathIn(directory, "*.*"), savingsFileMask, names) != 0) return;
  // The search gives its names in order, and each group keeps that order.
  std::string suffix;
  for (std::string& name : names)
    if (savingsSuffixOf(name, suffix)) listing.bySuffix[suffix].push_back(std::move(name));
}

std::size_t savingsFileCount(const SavingsListing& listing) {
  std::size_t count = 0;
  for (const auto& [suffix, names] : listing.bySuffix) count += names.size();
  return count;
}

const std::vector<std::string>& namesWithSuffix(const SavingsListing& listing, const Text255& suffix) {
  static const std::vector<std::string> none;
  const auto group = listing.bySuffix.find(std::string(suffix.view()));
  return group == listing.bySuffix.end() ? none : group->second;
}

}  // namespace consolidator
