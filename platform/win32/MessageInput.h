#pragma once
// What the window's keyboard and wheel messages tell the input devices: keys by DirectInput scan
// code (from the scan code and extended bit of each key message; presses also go to the key latch
// of KeyLatch.h, so a press shorter than a poll is still seen for a whole loop pass), and the
// running total of wheel movement. Main thread only.

#include <array>
#include <cstdint>

namespace platform::win32 {

void NoteKeyMessage(uint32_t lParam, bool down);
// All keys up (the window lost the keyboard: their releases will not arrive).
void ReleaseAllKeys();
bool MessageKeyDown(uint32_t scanCode);

void NoteWheel(int delta);
int32_t WheelTotal();

// Mouse movement from raw input (the device's own counts, not limited by the screen's edges), added
// up; RawMotionSeen tells whether raw input has reported any movement.
void NoteRawMotion(int32_t dx, int32_t dy);
bool RawMotionSeen();
int32_t RawMotionX();
int32_t RawMotionY();

} // namespace platform::win32
