// The keyboard as the BIOS keeps it: a ring of 16 two-byte slots (character,
// scan code) in the BIOS data area, filled from the console backend and
// emptied by key reads; and the Ctrl-Break flag.
//
// Keys are always taken from the ring, so that whatever a program writes into
// it directly (a mask of the character bytes) is what it reads back. A slot
// with character 0 is an extended key: readKeyByte gives 0, then its scan code.
#pragma once
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace platform {

/// The PC scan code of a character typed on a US keyboard (0 when none).
uint8_t scanCodeOf(uint8_t character);

/// Puts a key at the ring's tail; false (the key is lost) when the ring is full.
bool storeKey(uint8_t character, uint8_t scanCode);
/// Takes the key at the ring's head; false when the ring is empty.
bool takeKey(uint8_t& character, uint8_t& scanCode);
/// True when the ring holds no key, or its head or tail points outside it (a
/// program wrote over them).
bool keyBufferEmpty();
/// Empties the ring, forgets a scan code still due, and drops the keys the
/// backend holds: Ctrl-Break and the test reset.
void dropTypedAheadKeys();

/// Ctrl-Break was pressed (async-signal-safe).
void noteBreak();
void clearBreak();
/// When Ctrl-Break is pending: outside the exit handler, drops the keys typed
/// ahead, writes ^C, ends the line and ends the program with 255; inside it,
/// forgets the break.
void actOnBreak();

/// Moves keys the backend already has into the ring without waiting (the
/// terminal's typed-ahead keys; Ctrl-C becomes a pending break). Done before
/// every key read and key test, and whenever a program reads or writes the
/// ring's bytes in the BIOS data area (peekBiosByte and the others), so that a
/// program that masks or empties the ring finds in it what was typed.
void collectTypedAheadKeys();
/// The same at a console write, at most every 10 ms.
void collectKeysDuringOutput();

/// Takes every key typed ahead (the backend's moved into the ring first) out
/// of the ring, as a text of four hexadecimal digits a key (character, then
/// scan code), for a child program about to be started: what was typed while
/// the parent started it was meant for the child.
std::string takeKeysForChild();

/// Puts keys so taken at the ring's tail (a child at its start, or the parent
/// again when the child could not be started); a text not of that form puts
/// in what it holds up to its first fault.
void storeHandedKeys(std::string_view keys);

/// readKeyByte with a choice: showScreen false reads without showing the
/// screen first (the later keys of a typed line).
uint8_t readKey(bool showScreen, const std::source_location& where);

/// Forgets that the headless input ended (tests).
void resetKeyboardForTests();

}  // namespace platform
