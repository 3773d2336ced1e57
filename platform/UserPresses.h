#pragma once
// Presses of the user that a played demo kept from the engine. While a demo drives the program,
// the window's key and mouse-button messages (and the pads' buttons) are not delivered; the
// backends count them here instead, so that the program can notice that someone wants it back.

#include <cstdint>

namespace platform {

// The message is a press (key down, mouse button down) rather than a release, a move or a
// character.
bool IsPressMessage(uint32_t message);
// A press was kept from the engine.
void NoteUserPress();
// How many presses were kept from the engine since the program started.
uint64_t UserPressCount();

} // namespace platform
