// The program's one list of short text lines (at most 80 characters each),
// filled once, shown a page at a time and released. The keys that page through
// it are decoded by key_code.h, included here for the list's users.
#pragma once
#include <cstdint>
#include <source_location>

#include "conkit/key_code.h"
#include "conkit/text255.h"

namespace conkit {

/// Nodes added after the first.
extern uint16_t lineCount;

/// Starts a new list with one empty node being filled (a list still held is
/// released first). Out of memory ends the program with run-time error 203.
void startLines(std::source_location where = std::source_location::current());
/// Stores the text (cut to 80) in the node being filled; unless last, a new
/// empty node follows and becomes the one being filled. Out of memory ends the
/// program with run-time error 203.
void appendLine(const Text255& text, bool last,
                std::source_location where = std::source_location::current());
/// appendLine with an empty text, not last.
void appendBlankLine(std::source_location where = std::source_location::current());
/// Writes lines from the first-th (1-based) on, at most limit - 1 of them
/// (every line to the end when limit is below 2), each ending its screen line.
/// It leaves the node being filled at the line after the last one written, so
/// nothing is appended once a list has been shown. A first beyond the end of
/// the list writes nothing.
void showLines(uint16_t first, uint16_t limit);
/// Releases every node; there is no list until the next startLines.
/// lineCount keeps its value.
void freeLines();

}  // namespace conkit
