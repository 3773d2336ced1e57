#include "platform/Platform.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/sdl2/SdlWindow.h"

namespace platform {

Window& GetWindow() {
    if (CurrentBackend() == Backend::Headless) return headless::HeadlessWindowBackend();
    // Never destroyed: window calls may still come from objects destroyed at process exit.
    static sdl2::SdlWindow* sdl = new sdl2::SdlWindow;
    return *sdl;
}

} // namespace platform
