// The three-way put-back of a configuration file. The current file is held
// as a list of blocks, one for each of its entries (all the lines of the
// entry) and one for each line of no entry, so that entries can be taken out,
// given other lines or put in between without disturbing the lines around
// them; the blocks joined are the file put back.
#include "remover/config_restore.h"

#include <iterator>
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
  PutBackRun(const ConfigText& old, const ConfigText& installed, const ConfigText& now)
      : old_(old), installed_(installed), now_(now), end_(common::lineEndOf(now)) {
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
      if (!blocks_.back().identity.empty()) placed_.emplace(blocks_.back().identity, std::prev(blocks_.end()));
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

  /// The lines of an entry of the old text, with the current file's line end.
  std::vector<std::string> oldLines(std::size_t first, std::size_t count) const {
    std::vector<std::string> lines;
    for (std::size_t k = first; k < first + count; ++k)
      lines.push_back(std::string(common::lineWithoutEnd(old_.text.lines[k])) + std::string(end_));
    return lines;
  }

  /// Puts the block after `at` (at the file's start for blocks_.end()); the
  /// file's last line gets its end first when it had none.
  Blocks::iterator insertAfter(Blocks::iterator at, Block block) {
    if (at == blocks_.end()) return blocks_.insert(blocks_.begin(), std::move(block));
    std::string& last = at->lines.back();
    if (!last.ends_with('\n')) last += end_;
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

  void undoAddedAndChanged() {
    const ConfigText& text = installed_.text;
    for (std::size_t k = 0; k < text.entries.size(); ++k) {
      const ConfigEntry& entry = text.entries[k];
      const std::string& identity = installed_.identities[k];
      if (isHeader(text, entry)) continue;
      const ConfigEntry* before = old_.find(identity);
      if (before && before->value == entry.value) continue;
      touch(entry.section);
      auto at = placed_.find(identity);
      if (at == placed_.end()) {
        // Taken out since: for an added entry, what the put-back would do.
        if (before) note(PutBackStep::leftAsItIs, entry.section, firstLineOf(text, entry), identity);
        continue;
      }
      Block& block = *at->second;
      if (block.value != entry.value) {
        if (!before || block.value != before->value)
          note(PutBackStep::leftAsItIs, entry.section, std::string(common::lineWithoutEnd(block.lines.front())),
               identity);
        continue;
      }
      if (!before) {
        note(PutBackStep::takenOut, entry.section, firstLineOf(text, entry), identity);
        blocks_.erase(at->second);
        placed_.erase(at);
        continue;
      }
      // The old lines in the entry's place; the file's last line keeps its
      // lack of an end.
      const bool lastWithoutEnd = !block.lines.back().ends_with('\n');
      block.lines = oldLines(before->firstLine, before->lineCount);
      if (lastWithoutEnd) block.lines.back() = std::string(common::lineWithoutEnd(block.lines.back()));
      block.value = before->value;
      block.fromNow = false;
      note(PutBackStep::oldTextBack, entry.section, firstLineOf(old_.text, *before), identity);
    }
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
      if (!placeForEntry(k, place)) {
        note(PutBackStep::leftAsItIs, entry.section, firstLineOf(text, entry), identity);
        continue;
      }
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
      if (at == placed_.end()) continue;
      auto end = std::next(at->second);
      bool endsBlank = false;
      for (; end != blocks_.end() && !end->header; ++end) {
        if (!end->identity.empty() || !isFiller(end->lines.front())) break;
        endsBlank = isBlankLine(*end);
      }
      if (end != blocks_.end() && !end->header) continue;
      // A blank line before the section that nothing follows any more goes
      // with it, as when the section was added after it.
      auto first = at->second;
      if ((end == blocks_.end() || !endsBlank) && first != blocks_.begin() && isBlankLine(*std::prev(first)))
        --first;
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
  Blocks blocks_;
  std::unordered_map<std::string, Blocks::iterator> placed_;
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

PutBack putBackText(const ConfigText& old, const ConfigText& installed, const ConfigText& now) {
  return PutBackRun(old, installed, now).run();
}

}  // namespace remover
