#pragma once
// Game pads. Every pad, whatever its make, shows the input service the same objects in the same
// order, so that its buttons and stick keep their key codes: the left stick's X and Y axes, the
// right stick's, the two triggers, then fifteen buttons laid out as a common DirectInput pad
// numbers them (south button 0, Start 7). A backend offers two pad places; a pad plugged in
// during play takes the first free one, and a place without a pad reads as a pad at rest.
//
// The virtual pad stands in for a real one in scripted runs and tests: it is plugged in, worked
// and pulled out while the game runs, and goes through the same hot-plug path as a real pad.

#include <string>

namespace platform {

enum class PadButton {
    South, East, West, North, LeftShoulder, RightShoulder, Back, Start,
    LeftStick, RightStick, Guide, DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

constexpr int kPadPlaces = 2;
constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);
constexpr int kPadAxisCount = static_cast<int>(PadAxis::Count);

// English names ("South", "Left Shoulder", "D-Pad Up"; "Left X", "Right Trigger").
const char* PadButtonName(PadButton button);
const char* PadAxisName(PadAxis axis);
// Name to value, compared without case and without spaces or dashes ("dpadleft", "start").
bool FindPadButton(const std::string& name, PadButton& button);
bool FindPadAxis(const std::string& name, PadAxis& axis);

// The virtual pad. Plug fails with a reason where the selected backend reads no pads.
bool PlugVirtualPad(std::string& error);
bool UnplugVirtualPad();
bool VirtualPadPlugged();
// Buttons down or up; axes -32768..32767 (triggers 0..32767). False while unplugged.
bool SetVirtualPadButton(PadButton button, bool down);
bool SetVirtualPadAxis(PadAxis axis, int value);
// How many rumble requests the virtual pad has received since it was plugged in.
int VirtualPadRumbles();

} // namespace platform
