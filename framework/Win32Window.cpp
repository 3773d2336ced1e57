/*
 * Creates the application's top-level window and routes its messages. The class procedure is a
 * static function, so it finds its object through g_creating while Create runs and through g_owner
 * afterwards, then hands the message to WindowProc, which passes it to the subclass manager. The
 * constructor publishes the object and its manager as services and the destructor withdraws them.
 */
#include "framework/Win32Window.h"

#include "framework/Environment.h"

namespace Strata {

namespace {
const char* const kClassName = "Win32WindowClass";
// The window object whose Create is running (messages sent during creation arrive before the
// handle is known), and the one object whose window the class procedure serves.
Win32Window* g_creating = nullptr;
Win32Window* g_owner = nullptr;
} // namespace

Win32Window::Win32Window() {
    Nuvo::Environment& env = Nuvo::GetEnvironment();
    env.SetService("SubclassManager", &subclassManager);
    env.SetService("Window", this);
}

Win32Window::~Win32Window() {
    Nuvo::Environment& env = Nuvo::GetEnvironment();
    // Another object may have registered under these names since; its entry then stays.
    if (env.GetService("Window") == this) env.RemoveService("Window");
    if (env.GetService("SubclassManager") == &subclassManager) env.RemoveService("SubclassManager");
    // Create is what sets g_owner, so a window merely stored through SetWindowHandle is not
    // destroyed here.
    if (g_owner == this) {
        if (window && platform::GetWindow().IsWindow(window)) platform::GetWindow().DestroyWindow(window);
        g_owner = nullptr;
    }
    // The class goes after the window, because a class that still has a window cannot be
    // unregistered.
    if (classRegistered) platform::GetWindow().UnregisterClass(kClassName);
}

bool Win32Window::Create(const WindowDescription& description) {
    platform::Window& pw = platform::GetWindow();
    if (!classRegistered) {
        platform::WindowClass wc;
        wc.name = kClassName;
        wc.proc = &Win32Window::ClassProc;
        classRegistered = pw.RegisterClass(wc);
        if (!classRegistered) return false;
    }
    style = description.style;
    g_creating = this;
    WindowHandle created = pw.CreateWindow(kClassName, description.caption, style, 0, 0, 0, description.width,
                                           description.height);
    g_creating = nullptr;
    if (!created) return false;
    window = created;
    g_owner = this;
    pw.ShowWindow(window, platform::SW_SHOW);
    return true;
}

void Win32Window::Invalidate() {
    if (window) platform::GetWindow().Invalidate(window, false);
}

LResult Win32Window::WindowProc(WindowHandle w, uint32_t message, WParam wParam, LParam lParam) {
    return subclassManager.Dispatch(w, message, wParam, lParam);
}

LResult Win32Window::ClassProc(WindowHandle w, uint32_t message, WParam wParam, LParam lParam) {
    Win32Window* self = g_creating ? g_creating : g_owner;
    if (!self) return platform::GetWindow().DefWindowProc(w, message, wParam, lParam);
    return self->WindowProc(w, message, wParam, lParam);
}

} // namespace Strata
