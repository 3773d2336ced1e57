#pragma once
// The Windows backend's two pad places (see platform/Gamepad.h) over XInput: each is an input device
// that always exists; an XInput pad connected at any time takes the first free place, and a place
// whose pad went reads as a pad at rest.

#include "platform/InputDevices.h"

#include <memory>

namespace platform::win32 {

// The input device of place 0 or 1.
std::unique_ptr<InputDevice> CreateXInputPlace(int place);
// The device name of a place ("Gamepad 1", "Gamepad 2").
const char* XInputPlaceName(int place);
// Whether an XInput pad is connected now.
bool AnyXInputPad();

} // namespace platform::win32
