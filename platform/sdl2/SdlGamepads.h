#pragma once
// The SDL backend's two pad places (see platform/Gamepad.h): each is an input device that always
// exists; pads are opened into a free place when SDL reports them and closed when they go.

#include "platform/InputDevices.h"

#include <memory>

namespace platform::sdl2 {

// Starts and stops SDL's game-controller subsystem for the places (counted like SDL's own).
bool OpenGamepads();
void CloseGamepads();
// The input device of place 0 or 1.
std::unique_ptr<InputDevice> CreateGamepadPlace(int place);
// The device name of a place ("Gamepad 1", "Gamepad 2").
const char* GamepadPlaceName(int place);

} // namespace platform::sdl2
