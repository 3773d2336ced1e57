// The SDL2 backend as the desktop backend of the Linux build.
#include "platform/AudioOut.h"
#include "platform/Desktop.h"
#include "platform/InputDevices.h"
#include "platform/sdl2/DisplaySdl.h"
#include "platform/sdl2/SdlWindow.h"

namespace platform {

InputDevices& SdlInputDevicesInstance();

Backend DesktopBackend() {
    return Backend::Sdl2;
}

Window& DesktopWindow() {
    // Never destroyed: window calls may still come from objects destroyed at process exit.
    static sdl2::SdlWindow* sdl = new sdl2::SdlWindow;
    return *sdl;
}

Display& DesktopDisplay() {
    // Never destroyed: pages may release it from static destructors.
    static sdl2::SdlDisplay* sdl = new sdl2::SdlDisplay;
    return *sdl;
}

InputDevices& DesktopInputDevices() {
    return SdlInputDevicesInstance();
}

AudioOut& DesktopAudioOut() {
    return GetSdlAudioOut();
}

} // namespace platform
