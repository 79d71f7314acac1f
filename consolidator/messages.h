// The catalogue lines the consolidator shows, by their role; those the shared
// services show too are in common/common_messages.h.
#pragma once

namespace consolidator {

constexpr int msgStartPrompt = 36;        // before the copying: a key goes on, Esc ends
constexpr int msgSourceMissing = 59;      // the source directory does not exist
constexpr int msgDestMissing = 60;        // the destination directory does not exist
constexpr int msgNoSourceRegister = 61;   // no register in the source; the directory follows
constexpr int msgSuffixLabel = 62;        // progress line of a suffix: before the old one
constexpr int msgSuffixAsLabel = 63;      // ... before the new one
constexpr int msgTransferDone = 64;       // the final message when everything was copied
constexpr int msgSourceLabel = 65;        // label before the source directory
constexpr int msgDestLabel = 66;          // label before the destination directory

}  // namespace consolidator
