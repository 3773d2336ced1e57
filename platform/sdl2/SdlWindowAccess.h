#pragma once
// The SDL window behind a platform window handle, for the other sdl2 services that draw into it.

#include "platform/Window.h"
#include "platform/sdl2/SdlWindow.h"

struct SDL_Window;

namespace platform {

// Null when the handle is not a live SDL window.
inline SDL_Window* SdlWindowOf(WindowHandle window) {
    return sdl2::SdlWindow::NativeOf(window);
}

} // namespace platform
