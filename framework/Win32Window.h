#pragma once
// The application's window object, registered as service "Window": other services (input, sound)
// ask it for the top-level window when they initialise. The framework creates the window itself
// and stores it here; the object also owns a subclass manager, registered as "SubclassManager".

#include "framework/Service.h"
#include "framework/SubclassManager.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>

namespace Strata {

// What Create makes: a top-level window of this size and style with this caption.
struct WindowDescription {
    std::string caption;
    int width = 640;
    int height = 480;
    uint32_t style = platform::WS_OVERLAPPEDWINDOW;
};

class IAppWindow : public Nuvo::IService {
  public:
    virtual bool Create(const WindowDescription& description) = 0;
    // Invalidates the whole client area without erasing it.
    virtual void Invalidate() = 0;
    virtual void Reserved() = 0; // no effect
    virtual WindowHandle GetWindowHandle() = 0;
    virtual LResult WindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) = 0;
};

class Win32Window : public Nuvo::ServiceImpl<IAppWindow> {
  public:
    // Registers the subclass manager as "SubclassManager" and this object as "Window".
    Win32Window();
    // Removes "Window" (and "SubclassManager" when it is still this object's manager).
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    bool Create(const WindowDescription& description) override;
    void Invalidate() override;
    void Reserved() override {}
    WindowHandle GetWindowHandle() override { return window; }
    LResult WindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) override;

    // The framework stores the window it created (closing it does not clear the handle).
    void SetWindowHandle(WindowHandle handle) { window = handle; }
    SubclassManager& GetSubclassManager() { return subclassManager; }
    uint32_t GetStyle() const { return style; }

  private:
    static LResult ClassProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

    WindowHandle window = nullptr;
    void* instance = nullptr;
    bool cursor = true; // the arrow cursor
    SubclassManager subclassManager;
    uint32_t style = 0;
    bool classRegistered = false;
};

} // namespace Strata
