#pragma once
// Top-level windows and the message pump, shaped like the Windows calls the engine was written
// against: a registered window class with one procedure, messages with an id, wParam and lParam,
// peek/get/wait/translate/dispatch, and presenting a page of pixels into the client area.
// Message numbers and styles are those of platform/WinDefs.h.

#include "platform/WinDefs.h"

#include <cstdint>
#include <string>

namespace platform {

struct WindowObject; // opaque, owned by the backend
using WindowHandle = WindowObject*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

using WindowProcFn = LResult (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

struct Message {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct WindowClass {
    std::string name;
    WindowProcFn proc = nullptr;
    int iconId = 0;
};

// A block of page pixels to show in a window. Depth 8 uses `palette` (256 entries 0x00RRGGBB);
// depths 15 (5-5-5), 16 (5-6-5), 24 (B, G, R bytes) and 32 (0x??RRGGBB) are shown as they are.
struct PixelSource {
    const void* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes per row
    int depth = 0;
    const uint32_t* palette = nullptr;
};

class Window {
public:
    virtual ~Window() = default;

    // Window classes: one procedure per class name.
    virtual bool RegisterClass(const WindowClass& windowClass) = 0;
    virtual bool UnregisterClass(const std::string& name) = 0;

    // Creation sends WM_CREATE through the class procedure before it returns.
    virtual WindowHandle CreateWindow(const std::string& className, const std::string& caption,
                                      uint32_t style, uint32_t exStyle, int x, int y, int width,
                                      int height) = 0;
    // Destruction sends WM_DESTROY and then WM_NCDESTROY through the class procedure.
    virtual void DestroyWindow(WindowHandle window) = 0;
    virtual bool IsWindow(WindowHandle window) = 0;
    virtual void ShowWindow(WindowHandle window, int showCommand) = 0;
    virtual void UpdateWindow(WindowHandle window) = 0;
    virtual void SetCaption(WindowHandle window, const std::string& caption) = 0;
    virtual uint32_t GetStyle(WindowHandle window) = 0;
    virtual void SetStyle(WindowHandle window, uint32_t style) = 0;
    virtual void SetWindowPos(WindowHandle window, int x, int y, int width, int height, uint32_t flags) = 0;
    virtual Rect GetWindowRect(WindowHandle window) = 0;
    virtual Rect GetClientRect(WindowHandle window) = 0;
    // Grows a client rectangle to the outer rectangle of a window with these styles.
    virtual Rect AdjustWindowRect(const Rect& client, uint32_t style, uint32_t exStyle) = 0;
    virtual int GetSystemMetric(int index) = 0;
    // Full screen on the desktop's own mode (no mode switch), or back to the windowed frame.
    virtual void SetFullscreen(WindowHandle window, bool fullscreen) = 0;
    virtual void SetCursorVisible(WindowHandle window, bool visible) = 0;
    // The active window: the one shown or focused last that has not lost the focus since (it
    // receives WM_ACTIVATE with a non-zero wParam when it becomes active). Null when none is.
    virtual WindowHandle GetActiveWindow() = 0;
    virtual void Invalidate(WindowHandle window, bool erase) = 0;

    // The message pump. GetMessage returns false for WM_QUIT.
    virtual bool PeekMessage(Message& message, bool remove) = 0;
    virtual bool GetMessage(Message& message) = 0;
    virtual void WaitMessage() = 0;
    virtual void TranslateMessage(const Message& message) = 0;
    virtual LResult DispatchMessage(const Message& message) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;
    virtual bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) = 0;
    virtual LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) = 0;
    virtual LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) = 0;

    // Shows a page in the client area: stretched over the whole client area with nearest-neighbour
    // sampling, or copied 1:1 from (scrollX, scrollY). False when the window cannot be drawn.
    virtual bool Present(WindowHandle window, const PixelSource& page, bool stretch, int scrollX = 0,
                         int scrollY = 0) = 0;
    // Fills the client area black and writes `text` centred in white (the loading splash).
    virtual void DrawSplashText(WindowHandle window, const std::string& text) = 0;
};

// The window service of the selected backend.
Window& GetWindow();

} // namespace platform
