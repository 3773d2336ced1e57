/*
 * Shows a page by fitting it into the client area of the native window behind window_ and letting
 * the window object paint it. Without a native window, showing a page fails and the primary cannot
 * be restored.
 */
#include "platform/win32/Win32Display.h"

#include "platform/Stretch.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/Win32Api.h"

namespace platform::win32 {

bool Win32Display::RestorePrimary() {
    return Win32Window::NativeOf(window_) != nullptr;
}

SurfaceResult Win32Display::Show(const PixelSource& page) {
    HWND hwnd = Win32Window::NativeOf(window_);
    auto* backend = dynamic_cast<Win32Window*>(&GetWindow());
    if (!hwnd || !backend) return SurfaceResult::Failed;
    RECT client;
    // A minimised window has an empty client area, which counts as lost, not failed.
    if (!::GetClientRect(hwnd, &client) || client.right <= 0 || client.bottom <= 0) return SurfaceResult::Lost;
    const Rect fit = FitRect(page.width, page.height, client.right, client.bottom);
    return backend->PaintPage(hwnd, page, fit.left, fit.top, fit.Width(), fit.Height(), true) ? SurfaceResult::Ok
                                                                                               : SurfaceResult::Failed;
}

} // namespace platform::win32
