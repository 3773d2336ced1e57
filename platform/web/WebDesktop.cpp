// The web backend as the desktop backend of the WebAssembly build.
#include "platform/AudioOut.h"
#include "platform/Desktop.h"
#include "platform/FrameWait.h"
#include "platform/Gamepad.h"
#include "platform/InputDevices.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebWindow.h"

namespace platform {

InputDevices& WebInputDevicesInstance();
AudioOut& WebAudioOutInstance();

Backend DesktopBackend() {
    return Backend::Web;
}

Window& DesktopWindow() {
    return web::TheWebWindow();
}

Display& DesktopDisplay() {
    // Never destroyed: pages may release it from static destructors.
    static web::WebDisplay* display = new web::WebDisplay;
    return *display;
}

InputDevices& DesktopInputDevices() {
    return WebInputDevicesInstance();
}

AudioOut& DesktopAudioOut() {
    return WebAudioOutInstance();
}

void WaitForNextFrame() {
    // A headless run (under node) has no page to wait for.
    if (CurrentBackend() == Backend::Web) vantor_wait_frame();
}

// The browser's pads are the player's own; scripted runs use the SDL build's virtual pad.
bool PlugVirtualPad(std::string& error) {
    error = "the browser build has no virtual pad";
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
