// The Win32 backend as the desktop backend of the Windows build.
#include "platform/AudioOut.h"
#include "platform/Desktop.h"
#include "platform/InputDevices.h"
#include "platform/win32/Win32Display.h"
#include "platform/win32/Win32Window.h"

namespace platform {

InputDevices& Win32InputDevicesInstance();
AudioOut& WaveOutAudioOut();

Backend DesktopBackend() {
    return Backend::Win32;
}

Window& DesktopWindow() {
    // Never destroyed: window calls may still come from objects destroyed at process exit.
    static win32::Win32Window* window = new win32::Win32Window;
    return *window;
}

Display& DesktopDisplay() {
    // Never destroyed: pages may release it from static destructors.
    static win32::Win32Display* display = new win32::Win32Display;
    return *display;
}

InputDevices& DesktopInputDevices() {
    return Win32InputDevicesInstance();
}

AudioOut& DesktopAudioOut() {
    return WaveOutAudioOut();
}

} // namespace platform
