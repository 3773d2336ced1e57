/*
 * Picks the window backend afresh on each call: the headless one for Backend::Headless, the
 * desktop one otherwise.
 */
#include "platform/Platform.h"
#include "platform/Window.h"
#include "platform/Desktop.h"
#include "platform/headless/HeadlessWindow.h"

namespace platform {

Window& GetWindow() {
    if (CurrentBackend() == Backend::Headless) return headless::HeadlessWindowBackend();
    return DesktopWindow();
}

} // namespace platform
