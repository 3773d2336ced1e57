#pragma once
// Backend selection for the platform layer. Every platform service answers through the backend
// chosen here; the choice is made once, at start, before any window, input or sound is opened.
// Until then the desktop backend of the build is selected (platform/Desktop.h).

namespace platform {

enum class Backend {
    Sdl2,     // real window, sound and input through SDL2
    Headless, // no window on screen, no sound device, scripted input, virtual clock
    Win32,    // real window, sound and input through the Win32 API (the Windows build)
    Web,      // a canvas, browser events and Web Audio (the WebAssembly build)
};

void SelectBackend(Backend backend);
Backend CurrentBackend();

} // namespace platform
