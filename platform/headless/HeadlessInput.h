#pragma once
// The scripted keyboard and mouse of the headless backend. An automation script (or a test) sets
// their state here; the input service then polls them through InputDevices exactly as it polls a
// real keyboard and mouse. When a message sink is set, every change also produces the window
// messages a real device would cause (key down/up with scan code and extended bit, mouse move,
// button and wheel messages), so the window-message paths see the same input.

#include "platform/Window.h"

#include <cstdint>
#include <functional>

namespace platform::headless {

// Keys by DirectInput scan code (extended keys + 128: Left 203, Right Ctrl 157, ...).
void SetKey(uint32_t scanCode, bool down);
bool IsKeyDown(uint32_t scanCode);
// Counts the changes of the scripted keys, buttons, cursor and wheel.
uint64_t InputVersion();
// The cursor in client coordinates; the mouse's relative axes move by the difference.
void SetMouse(int x, int y);
int MouseX();
int MouseY();
// Buttons 0 left, 1 right, 2 middle.
void SetMouseButton(int button, bool down);
// Wheel notches, positive away from the user.
void TurnWheel(int notches);
// Whether the program's window counts as the active window (true at start).
void SetActive(bool active);
// All keys and buttons up, cursor at 0,0, active; the message sink stays.
void ResetInput();

// What the SDL backend's devices add to the real ones, so that a script drives a real window too:
// the scripted buttons, the running totals of scripted movement and wheel, and whether a script
// has placed the cursor since the last reset.
bool IsMouseButtonDown(int button);
void ScriptedMotion(int32_t& x, int32_t& y, int32_t& wheel);
bool MousePlaced();

// Receives the window messages the scripted devices cause (null to stop).
using MessageSink = std::function<void(uint32_t message, WParam wParam, LParam lParam)>;
void SetMessageSink(MessageSink sink);

} // namespace platform::headless
