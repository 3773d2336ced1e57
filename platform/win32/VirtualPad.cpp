// The virtual pad of scripted runs needs the SDL backend's virtual joystick; on Windows there is
// none, so script `pad` commands are refused, as on the headless backend.
#include "platform/Gamepad.h"

namespace platform {

bool PlugVirtualPad(std::string& error) {
    error = "the Windows build has no virtual pad (script pad commands need the SDL backend)";
    return false;
}

bool UnplugVirtualPad() {
    return false;
}

bool VirtualPadPlugged() {
    return false;
}

bool SetVirtualPadButton(PadButton, bool) {
    return false;
}

bool SetVirtualPadAxis(PadAxis, int) {
    return false;
}

int VirtualPadRumbles() {
    return 0;
}

} // namespace platform
