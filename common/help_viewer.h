// Context help: a framed " Help " window over the screen with one topic of
// programDir\<language>.hel, and the save and restore of the text screen under it.
#pragma once
#include "conkit/text255.h"

namespace common {

using conkit::Text255;

/// Copies video page 0 (the BIOS page size), cursor, window, columns and rows
/// into the save area, then makes the whole screen the window.
void saveScreen();

/// Puts the saved screen, window and cursor back and sets the program's normal
/// colours (remover yellow on blue, tracker white on green, consolidator light
/// grey on black).
void restoreScreen();

/// Opens the help window at (left + 2, top + 2, right, bottom) and shows the topic.
void showHelpTopic(const Text255& topic, int left, int top, int right, int bottom,
                   int background, int foreground);

/// The whole help action: save, show, wait for a key, restore, mask the keys
/// typed ahead (the tracker pauses 200 ms first).
void helpPopup(const Text255& topic);

}  // namespace common
