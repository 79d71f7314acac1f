// The three-way put-back of a configuration file. The current file is held
// as a list of blocks, one for each of its entries (all the lines of the
// entry) and one for each line of no entry, so that entries can be taken out,
// given other lines or put in between without disturbing the lines around
// them; the blocks joined are the file put back.
#include "remover/config_restore.h"

#include <iterator>
#include <string>
#include <list>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437.h"

namespace remover {

namespace {

using common::ConfigEntry;
using common::ConfigText;

/// The lines of the marked copy are the file's first 255 characters.
constexpr std::size_t markedLineLength = 255;

/// One reading with its identities, and where each identity is.
struct Reading {
  const ConfigText& text;
  std::vector<std::string> identities;
  std::unordered_map<std::string, std::size_t> index;

  explicit Reading(const ConfigText& t) : text(t), identities(common::entryIdentities(t)) {
    for (std::size_t k = 0; k < identities.size(); ++k) index.emplace(identities[k], k);
  }
  const ConfigEntry* find(const std::string& identity) const {
    auto at = index.find(identity);
    return at == index.end() ? nullptr : &text.entries[at->second];
  }
};

/// An entry of the file put back (or a line of no entry: no identity).
struct Block {
  std::vector<std::string> lines;
  std::string identity;
  std::string section;
  std::string value;
  bool header = false;
  bool fromNow = true;  ///< the current file's lines, as they are
};
using Blocks = std::list<Block>;

/// A note made before its turn in the file's order.
struct PendingNote {
  PutBackStep step;
  std::string section, line, identity;
};

std::string_view withoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

/// A section's or key's own header line, not a key whose name is empty.
bool isHeader(const ConfigText& text, const ConfigEntry& entry) {
  return entry.name.empty() &&
         withoutLeadingBlanks(common::lineWithoutEnd(text.lines[entry.firstLine])).starts_with('[');
}

/// A line of no entry that an empty section may keep: a blank one, or a
/// registry key's "#time=".
bool isFiller(std::string_view line) {
  const std::string_view text = withoutLeadingBlanks(common::lineWithoutEnd(line));
  return text.empty() || text.starts_with("#time=");
}

bool isBlankLine(const Block& block) {
  return block.identity.empty() && withoutLeadingBlanks(common::lineWithoutEnd(block.lines.front())).empty();
}

std::string firstLineOf(const ConfigText& text, const ConfigEntry& entry) {
  return std::string(common::lineWithoutEnd(text.lines[entry.firstLine]));
}

class PutBackRun {
 public:
  PutBackRun(const ConfigText& old, const ConfigText& installed, const ConfigText& now, common::ConfigKind kind)
      : old_(old), installed_(installed), now_(now), end_(common::lineEndOf(now)), kind_(kind) {
    readNow();
  }

  PutBack run() {
    undoAddedAndChanged();
    bringBackRemoved();
    dropEmptiedSections();
    nameChangesSince();
    PutBack result;
    for (const Block& block : blocks_)
      for (const std::string& line : block.lines) result.bytes += line;
    result.notes = std::move(notes_);
    return result;
  }

 private:
  void readNow() {
    std::size_t e = 0;
    std::string section;
    const ConfigText& text = now_.text;
    for (std::size_t k = 0; k < text.lines.size();) {
      Block block;
      if (e < text.entries.size() && text.entries[e].firstLine == k) {
        const ConfigEntry& entry = text.entries[e];
        block.lines.assign(text.lines.begin() + static_cast<std::ptrdiff_t>(k),
                           text.lines.begin() + static_cast<std::ptrdiff_t>(k + entry.lineCount));
        block.identity = now_.identities[e];
        block.section = section = entry.section;
        block.value = entry.value;
        block.header = isHeader(text, entry);
        k += entry.lineCount;
        ++e;
      } else {
        block.lines.push_back(text.lines[k]);
        block.section = section;
        ++k;
      }
      blocks_.push_back(std::move(block));
      if (blocks_.back().identity.empty()) continue;
      placed_.emplace(blocks_.back().identity, std::prev(blocks_.end()));
      const auto [base, occurrence] = splitIdentity(blocks_.back().identity);
      unsigned long& last = lastOccurrence_[base];
      if (occurrence > last) last = occurrence;
    }
  }

  void note(PutBackStep step, const std::string& section, const std::string& line, const std::string& identity) {
    if (!noted_.insert(identity).second) return;
    notes_.push_back({step, section, line});
  }

  void touch(const std::string& section) { touched_.insert(platform::upperAsciiText(section)); }
  bool touched(const std::string& section) const {
    return touched_.contains(platform::upperAsciiText(section));
  }

  /// The lines of an entry of the old text as they were there; the old
  /// text's last line gets the current file's line end when it had none.
  /// (Another end would make another line of one that ends in a lone CR.)
  std::vector<std::string> oldLines(std::size_t first, std::size_t count) const {
    std::vector<std::string> lines(old_.text.lines.begin() + static_cast<std::ptrdiff_t>(first),
                                   old_.text.lines.begin() + static_cast<std::ptrdiff_t>(first + count));
    if (!lines.empty()) giveEnd(lines.back());
    return lines;
  }

  /// A line without an end gets the file's; one that ends in a CR, which is
  /// read as its end, only the LF that completes it.
  void giveEnd(std::string& line) const {
    if (!line.ends_with('\n')) line += line.ends_with('\r') ? std::string_view("\n") : end_;
  }

  /// Puts the block after `at` (at the file's start for blocks_.end()); the
  /// file's last line gets its end first when it had none.
  Blocks::iterator insertAfter(Blocks::iterator at, Block block) {
    if (at == blocks_.end()) return blocks_.insert(blocks_.begin(), std::move(block));
    std::string& last = at->lines.back();
    giveEnd(last);
    // A registry value whose last line ends in a backslash would go on into
    // the line put after it: a blank line ends it, and is read as its own.
    if (kind_ == common::ConfigKind::registryFile && common::lineWithoutEnd(last).ends_with('\\'))
      at->lines.push_back(std::string(end_));
    return blocks_.insert(std::next(at), std::move(block));
  }

  Block blockOfOld(const ConfigEntry& entry, const std::string& identity, std::size_t lineCount) const {
    Block block;
    block.lines = oldLines(entry.firstLine, lineCount);
    block.identity = identity;
    block.section = entry.section;
    block.value = entry.value;
    block.header = isHeader(old_.text, entry);
    block.fromNow = false;
    return block;
  }

  /// An identity without its occurrence (up to its last ":"), and the occurrence.
  static std::pair<std::string, unsigned long> splitIdentity(const std::string& identity) {
    const std::size_t colon = identity.rfind(':');
    return {identity.substr(0, colon + 1), std::stoul(identity.substr(colon + 1))};
  }

  /// True when the file has a later occurrence of the entry, which taking
  /// this one out would make this one.
  bool laterOccurrencePlaced(const std::string& identity) const {
    const auto [base, occurrence] = splitIdentity(identity);
    auto last = lastOccurrence_.find(base);
    if (last == lastOccurrence_.end()) return false;
    for (unsigned long k = occurrence + 1; k <= last->second; ++k)
      if (placed_.contains(base + std::to_string(k))) return true;
    return false;
  }

  /// The entries the installation added or changed, from the last: an entry
  /// is taken out only once no later occurrence of it is left, so that a
  /// repeated key's copies go from the last one on and every one kept keeps
  /// its place in the count.
  void undoAddedAndChanged() {
    const ConfigText& text = installed_.text;
    std::vector<std::pair<std::size_t, PendingNote>> pending;
    for (std::size_t k = text.entries.size(); k-- > 0;) {
      const ConfigEntry& entry = text.entries[k];
      const std::string& identity = installed_.identities[k];
      if (isHeader(text, entry)) continue;
      const ConfigEntry* before = old_.find(identity);
      if (before && before->value == entry.value) continue;
      touch(entry.section);
      auto at = placed_.find(identity);
      if (at == placed_.end()) {
        // Taken out since: for an added entry, what the put-back would do.
        if (before) pending.push_back({k, {PutBackStep::leftAsItIs, entry.section, firstLineOf(text, entry), identity}});
        continue;
      }
      Block& block = *at->second;
      if (block.value != entry.value || (!before && laterOccurrencePlaced(identity))) {
        if (!before || block.value != before->value)
          pending.push_back({k, {PutBackStep::leftAsItIs, entry.section,
                                 std::string(common::lineWithoutEnd(block.lines.front())), identity}});
        continue;
      }
      if (!before) {
        pending.push_back({k, {PutBackStep::takenOut, entry.section, firstLineOf(text, entry), identity}});
        blocks_.erase(at->second);
        placed_.erase(at);
        continue;
      }
      // The old lines in the entry's place; the file's last line keeps its
      // lack of an end.
      const bool lastWithoutEnd = !block.lines.back().ends_with('\n');
      block.lines = oldLines(before->firstLine, before->lineCount);
      if (lastWithoutEnd) {
        std::string& last = block.lines.back();
        last.resize(last.size() - (last.ends_with("\r\n") ? 2 : last.ends_with('\n') ? 1 : 0));
      }
      block.value = before->value;
      block.fromNow = false;
      pending.push_back({k, {PutBackStep::oldTextBack, entry.section, firstLineOf(old_.text, *before), identity}});
    }
    // Noted in the file's order.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
      note(it->second.step, it->second.section, it->second.line, it->second.identity);
  }

  /// The end of the section whose header block is `header`: its last block.
  Blocks::iterator endOfSection(Blocks::iterator header) {
    Blocks::iterator last = header;
    for (auto next = std::next(header); next != blocks_.end() && !next->header; ++next) last = next;
    return last;
  }

  /// Where a whole section of the old text comes back: after the section of
  /// the nearest header before it that the file has; without one, before the
  /// file's first header.
  Blocks::iterator placeForSection(std::size_t oldIndex) {
    for (std::size_t k = oldIndex; k-- > 0;) {
      const ConfigEntry& entry = old_.text.entries[k];
      if (!isHeader(old_.text, entry)) continue;
      auto at = placed_.find(old_.identities[k]);
      if (at != placed_.end()) return endOfSection(at->second);
    }
    for (auto block = blocks_.begin(); block != blocks_.end(); ++block)
      if (block->header) return block == blocks_.begin() ? blocks_.end() : std::prev(block);
    return blocks_.empty() ? blocks_.end() : std::prev(blocks_.end());
  }

  /// Where an entry of the old text comes back: after the nearest entry
  /// before it in its section that the file has, or after its section's
  /// header (and the "#time=" lines under it). False when the file has
  /// neither: its section is gone since.
  bool placeForEntry(std::size_t oldIndex, Blocks::iterator& place) {
    for (std::size_t k = oldIndex; k-- > 0;) {
      const ConfigEntry& entry = old_.text.entries[k];
      auto at = placed_.find(old_.identities[k]);
      if (at != placed_.end()) {
        place = at->second;
        if (place->header)
          while (std::next(place) != blocks_.end() && std::next(place)->identity.empty() &&
                 withoutLeadingBlanks(std::next(place)->lines.front()).starts_with('#'))
            ++place;
        return true;
      }
      if (isHeader(old_.text, entry)) return false;
    }
    // Before the first header: at the file's start.
    place = blocks_.end();
    return true;
  }

  /// True when the file has every earlier occurrence of the entry (an
  /// identity ends in ":" and its occurrence).
  bool earlierOccurrencesPlaced(const std::string& identity) const {
    const auto [base, occurrence] = splitIdentity(identity);
    for (unsigned long k = 1; k < occurrence; ++k)
      if (!placed_.contains(base + std::to_string(k))) return false;
    return true;
  }

  /// Moves the place of a repeated entry's occurrence after the one before
  /// it, when the file has that one further down: it must stay the n-th.
  void keepAfterEarlierOccurrence(const std::string& identity, Blocks::iterator& place) {
    const auto [base, occurrence] = splitIdentity(identity);
    if (occurrence < 2) return;
    const Blocks::iterator earlier = placed_.at(base + std::to_string(occurrence - 1));
    for (auto block = place == blocks_.end() ? blocks_.begin() : std::next(place); block != blocks_.end(); ++block)
      if (block == earlier) {
        place = earlier;
        return;
      }
  }

  void bringBackRemoved() {
    const ConfigText& text = old_.text;
    std::unordered_set<std::string> broughtBack;
    bool sectionBack = false;  // the entries under a header put back came with it
    for (std::size_t k = 0; k < text.entries.size(); ++k) {
      const ConfigEntry& entry = text.entries[k];
      const std::string& identity = old_.identities[k];
      const bool header = isHeader(text, entry);
      if (header) sectionBack = false;
      if (installed_.find(identity)) continue;
      touch(entry.section);
      if (sectionBack) continue;
      auto at = placed_.find(identity);
      if (at != placed_.end()) {
        if (!header && at->second->value != entry.value)
          note(PutBackStep::leftAsItIs, entry.section, std::string(common::lineWithoutEnd(at->second->lines.front())),
               identity);
        continue;
      }
      if (header) {
        // A whole section: its header and every line up to the next header.
        std::size_t next = k + 1;
        while (next < text.entries.size() && !isHeader(text, text.entries[next])) ++next;
        const std::size_t lastLine = next < text.entries.size() ? text.entries[next].firstLine : text.lines.size();
        Block block = blockOfOld(entry, identity, lastLine - entry.firstLine);
        auto placedAt = insertAfter(placeForSection(k), std::move(block));
        placed_.emplace(identity, placedAt);
        note(PutBackStep::putBackIn, entry.section, firstLineOf(text, entry), identity);
        sectionBack = true;
        continue;
      }
      Blocks::iterator place;
      // An occurrence of a repeated entry put back before the ones ahead of
      // it would be read as one of those, and put back again next time.
      if (!earlierOccurrencesPlaced(identity) || !placeForEntry(k, place)) {
        note(PutBackStep::leftAsItIs, entry.section, firstLineOf(text, entry), identity);
        continue;
      }
      keepAfterEarlierOccurrence(identity, place);
      auto placedAt = insertAfter(place, blockOfOld(entry, identity, entry.lineCount));
      placed_.emplace(identity, placedAt);
      note(PutBackStep::putBackIn, entry.section, firstLineOf(text, entry), identity);
    }
  }

  void dropEmptiedSections() {
    const ConfigText& text = installed_.text;
    for (std::size_t k = 0; k < text.entries.size(); ++k) {
      const ConfigEntry& entry = text.entries[k];
      const std::string& identity = installed_.identities[k];
      if (!isHeader(text, entry) || old_.find(identity)) continue;
      auto at = placed_.find(identity);
      // A key whose name is empty has a header's identity; it is no section.
      if (at == placed_.end() || !at->second->header) continue;
      auto end = std::next(at->second);
      bool endsBlank = false;
      for (; end != blocks_.end() && !end->header; ++end) {
        if (!end->identity.empty() || !isFiller(end->lines.front())) break;
        endsBlank = isBlankLine(*end);
      }
      if (end != blocks_.end() && !end->header) continue;
      // A section that ends without a blank line takes the blank line before
      // it along, as it came after it: the lines around stay as they were.
      auto first = at->second;
      if (!endsBlank && first != blocks_.begin() && isBlankLine(*std::prev(first))) --first;
      note(PutBackStep::sectionTakenOut, entry.section, firstLineOf(text, entry), identity);
      blocks_.erase(first, end);
      placed_.erase(at);
    }
  }

  void nameChangesSince() {
    for (const Block& block : blocks_) {
      if (block.identity.empty() || block.header || !block.fromNow || !touched(block.section)) continue;
      const ConfigEntry* installedEntry = installed_.find(block.identity);
      if (installedEntry && installedEntry->value == block.value) continue;
      const ConfigEntry* oldEntry = old_.find(block.identity);
      if (oldEntry && oldEntry->value == block.value) continue;
      note(PutBackStep::leftAsItIs, block.section, std::string(common::lineWithoutEnd(block.lines.front())),
           block.identity);
    }
  }

  Reading old_, installed_, now_;
  std::string_view end_;
  common::ConfigKind kind_;
  Blocks blocks_;
  std::unordered_map<std::string, Blocks::iterator> placed_;
  std::unordered_map<std::string, unsigned long> lastOccurrence_;
  std::unordered_set<std::string> touched_;
  std::unordered_set<std::string> noted_;
  std::vector<PutBackNote> notes_;
};

}  // namespace

std::string unmarkedText(std::string_view marked, const ConfigText& old, common::ConfigKind kind) {
  std::unordered_set<std::string_view> oldLines;
  if (kind == common::ConfigKind::iniFile)
    for (const std::string& line : old.lines) oldLines.insert(common::lineWithoutEnd(line).substr(0, markedLineLength));
  std::string text;
  text.reserve(marked.size());
  while (!marked.empty()) {
    const std::size_t end = marked.find('\n');
    const std::size_t length = end == std::string_view::npos ? marked.size() : end + 1;
    std::string_view line = marked.substr(0, length);
    marked.remove_prefix(length);
    if (line.starts_with('!') &&
        (kind == common::ConfigKind::registryFile || !oldLines.contains(common::lineWithoutEnd(line))))
      line.remove_prefix(1);
    text += line;
  }
  return text;
}

PutBack putBackText(const ConfigText& old, const ConfigText& installed, const ConfigText& now,
                    common::ConfigKind kind) {
  return PutBackRun(old, installed, now, kind).run();
}

}  // namespace remover
