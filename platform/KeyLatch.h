#pragma once
// Short key presses. A key that goes down and up again between two polls of the keyboard would be
// missed by a poll that only reads whether keys are down now. Every press is therefore latched when
// it happens (a key event, or a scripted key), and polls report a latched key as down. A latch is
// dropped at the first message pump after a poll has seen it: the whole loop pass of that poll
// (its ticks, the states' frame update, the next pass's hot keys) sees the key down, however short
// the press and however many ticks the pass runs, just as if it had been held for one pass.

#include <cstdint>

namespace platform {

// A key (DirectInput scan code) went down.
void LatchKeyPress(uint32_t scanCode);
// True while a press of the key is latched; marks it as seen by a poll.
bool PollLatchedKeyPress(uint32_t scanCode);
// Drops the latched presses that a poll has seen (called when messages are pumped).
void ForgetPolledKeyPresses();

} // namespace platform
