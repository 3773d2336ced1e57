#pragma once
// Short key presses. A key that goes down and up again between two polls of the keyboard would be
// missed by a poll that only reads whether keys are down now. Every press is therefore latched when
// it happens (a key event, or a scripted key), and polls report a latched key as down. A latch is
// dropped at the end of a loop pass after a poll has seen it, so the whole pass of that poll (its
// ticks, the states' frame update) and the next pass's hot keys see the key down, however short
// the press and however many ticks the pass runs. While new presses keep arriving, pass after
// pass, the earlier ones stay latched with them: a chord whose keys came a pass apart (Alt, then
// Enter) is still seen as one.

#include <cstdint>

namespace platform {

// A key (DirectInput scan code) went down.
void LatchKeyPress(uint32_t scanCode);
// A modifier (Alt, Ctrl, Shift) was held when another key went down: it stays latched with that
// press, so a chord whose modifier is let go in the same pump (Alt+Enter typed fast) is still one.
// Unlike a press, it never counts as a second press of the modifier.
void LatchKeyHeld(uint32_t scanCode);
// The state a poll reports for a key that is `downNow`: down while a press of it is latched (the
// latch is then marked as seen). A key pressed again after a seen press is first reported up for
// one poll, so that two presses in quick succession are two presses and not one long one.
bool PollKeyState(uint32_t scanCode, bool downNow);
// The end of a loop pass: drops the latched presses a poll has seen, unless a key was pressed
// during this pass.
void ForgetPolledKeyPresses();
// Counts the changes of the latches, including those a poll makes: a keyboard whose keys and
// latches are unchanged since its last read may report that read again.
uint64_t KeyLatchRevision();

} // namespace platform
