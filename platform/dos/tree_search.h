// Searches of a whole folder tree: a folder with every folder in it, however
// deep, as the tracker watches a directory marked as a tree.
//
// The tree of a folder is the folder and each folder in it that is neither
// hidden nor system, is no symbolic link (a link to a folder is never
// followed, so a walk never leaves the tree through one) and has not been met
// before in the same walk (a folder bound to a second place, or into itself,
// is walked once). Its entries are named by their path below the tree's root
// with their folder part, "APP\DATA\FILE.BIN", a folder's path ending in a
// backslash, "APP\DATA\". A walk gives them in tree order: a folder's own
// path, then its other entries in search order, then its folders in search
// order, each followed by all it holds (platform/dos/tree_order.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/name_set.h"
#include "platform/dos/tree_order.h"

namespace platform {

/// Hands `take` the path of every plain file and every folder of the tree at
/// the DOS path `directory`, in tree order: files that are neither hidden nor
/// system, read-only and archive ones included, as a search with the archive
/// mask keeps them; no "." or "..", not the root itself. A path longer than
/// `longest` is not handed, and a folder whose path is longer is not walked;
/// each such entry counts once in `leftOut` (a folder for itself alone).
/// `known`, the lines of an earlier listing of the same tree, spares the read
/// of the hidden and system bits of every name in it (a name that has become
/// hidden or system since is then still handed); when it is in tree order,
/// the files among them cost neither a copy nor a sort. Returns 0 when the
/// root could be read, empty or not; else 3 (path not found) or a critical
/// error, after the user was asked as for a search. Sets lastDosError.
/// `leftAlone`, when given, is the DOS path of a folder that is not walked
/// wherever the tree holds it, nor named (a savings directory below a tree's
/// root keeps the walk's own lists). `unnamed`, when given, receives the path
/// of each entry of a walked folder whose name has no DOS form, its folder
/// part and its name as shownDosName shows it (such a folder is not walked).
/// `tooLong`, when given, receives the path of each entry counted in
/// `leftOut` (a folder's with its backslash).
uint16_t findAllTreeNames(std::string_view directory, std::size_t longest,
                          const std::function<void(std::string_view path)>& take, const NameSet* known,
                          uint32_t& leftOut, std::string_view leftAlone = {},
                          std::vector<std::string>* unnamed = nullptr, std::vector<std::string>* tooLong = nullptr);

/// As findAllTreeNames with known lines, for a listing compared with an
/// earlier one as it goes: the earlier listing's lines come one by one from
/// `nextKnown` (false after the last), in tree order, and are merged with
/// the walk, so that only the known files of the folder being read are held
/// at a time. `take` is told of every path whether those lines hold it; a
/// path they hold costs no read of its hidden and system bits. A line that
/// does not come after the line before it (a list in another order, as an
/// editor may leave it) stops the walk there with `knownInOrder` false: the
/// caller then lists the tree anew with the lines held whole.
uint16_t findTreeChanges(std::string_view directory, std::size_t longest,
                         const std::function<bool(std::string& line)>& nextKnown,
                         const std::function<void(std::string_view path, bool known)>& take, uint32_t& leftOut,
                         bool& knownInOrder, std::string_view leftAlone = {},
                         std::vector<std::string>* unnamed = nullptr, std::vector<std::string>* tooLong = nullptr);

/// Clears the archive bit of every entry of every folder of the tree at
/// `directory` (hidden and system ones too), as findFirstFileClearingArchive
/// clears those of one folder, and hands each entry,
/// those that are not walked included (a hidden folder, a link to a folder),
/// to `take` with its path and its attribute byte as it is afterwards: set
/// still where the write failed or the drive takes no writes. `longest` and
/// `leftOut` and `leftAlone` as for findAllTreeNames. Returns as
/// findAllTreeNames does.
uint16_t clearArchiveBitsInTree(std::string_view directory, std::size_t longest,
                                const std::function<void(std::string_view path, uint8_t attribute)>& take,
                                uint32_t& leftOut, std::string_view leftAlone = {});

}  // namespace platform
