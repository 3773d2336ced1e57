#pragma once
// The desktop backend of this build: SDL2 on Linux (sdl2/), the Win32 API on Windows (win32/),
// the browser in the WebAssembly build (web/).
// Each backend folder defines these; the selectors (GetWindow, GetDisplay, GetInputDevices,
// GetAudioOut) fall back to them whenever the headless backend is not selected.

#include "platform/Platform.h"

namespace platform {

class Window;
class Display;
class InputDevices;
class AudioOut;

Backend DesktopBackend();
Window& DesktopWindow();
Display& DesktopDisplay();
InputDevices& DesktopInputDevices();
AudioOut& DesktopAudioOut();

} // namespace platform
