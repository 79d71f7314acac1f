// The line list: a singly linked list of 80-character lines on the heap, one
// per program, built in one pass and then shown a page at a time.
#include "conkit/line_list.h"

#include <new>

#include "platform/console/console.h"
#include "platform/dos_errors.h"
#include "platform/io_status.h"
#include "platform/program.h"

namespace conkit {

uint16_t lineCount = 0;

namespace {

struct LineNode {
  Text80 text;
  LineNode* next = nullptr;
};

LineNode* head = nullptr;
/// The node the next appendLine fills, and showLines' reading position.
LineNode* current = nullptr;

/// A new empty node; the heap running out ends the program as a heap overflow.
LineNode* newNode(const std::source_location& where) {
  LineNode* node = new (std::nothrow) LineNode;
  if (node == nullptr) platform::runError(platform::errHeapOverflow, platform::placeOf(where));
  return node;
}

}  // namespace

void startLines(std::source_location where) {
  // A list nobody released would otherwise stay on the heap for good.
  freeLines();
  head = current = newNode(where);
  lineCount = 0;
}

void appendLine(const Text255& text, bool last, std::source_location where) {
  if (current == nullptr) return;  // no list started
  current->text = text;
  if (last) {
    current->next = nullptr;
    return;
  }
  LineNode* node = newNode(where);
  current->next = node;
  current = node;
  ++lineCount;
}

void appendBlankLine(std::source_location where) { appendLine(Text255(), false, where); }

void showLines(uint16_t first, uint16_t limit) {
  current = head;
  for (int move = 1; move < first && current != nullptr; ++move) current = current->next;
  // The count is 16 bits wide, like limit, so that "written + 1 = limit"
  // compares as the two words do.
  uint16_t written = 0;
  while (current != nullptr) {
    platform::writeLine(current->text.view());
    current = current->next;
    ++written;
    if (static_cast<uint16_t>(written + 1) == limit) break;
  }
}

void freeLines() {
  while (head != nullptr) {
    LineNode* next = head->next;
    delete head;
    head = next;
  }
  current = nullptr;
}

}  // namespace conkit
