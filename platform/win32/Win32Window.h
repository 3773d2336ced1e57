#pragma once
// The window backend on the Win32 API: one native window per window, painted with GDI
// (StretchDIBits, nearest-neighbour), its messages turned into the queued messages of
// WindowBase, so the engine's procedures see them exactly as on the other backends.

#include "platform/WindowBase.h"

#include <cstdint>
#include <vector>

struct HWND__;

namespace platform::win32 {

struct Win32WindowObject : WindowObject {
    HWND__* hwnd = nullptr;
    bool ready = false;         // the native window exists and its record is in the list
    bool cursorVisible = true;  // over the client area
};

class Win32Window : public WindowBase {
  public:
    ~Win32Window() override;

    int GetSystemMetric(int index) override;
    void SetCursorVisible(WindowHandle window, bool visible) override;
    bool Present(WindowHandle window, const PixelSource& page, bool stretch, int scrollX = 0,
                 int scrollY = 0) override;
    void DrawSplashText(WindowHandle window, const std::string& text) override;

    // The native window behind a handle of this backend, or null.
    static HWND__* NativeOf(WindowHandle window);
    // Draws a page scaled into `target` (client coordinates) and fills the rest of the client
    // area black; shared with the full-screen display.
    bool PaintPage(HWND__* hwnd, const PixelSource& page, int left, int top, int width, int height,
                   bool blackBorders);

  protected:
    std::unique_ptr<WindowObject> NewObject() override;
    bool CreateNative(WindowObject& window) override;
    void DestroyNative(WindowObject& window) override;
    void ShowNative(WindowObject& window, bool show) override;
    void CaptionChanged(WindowObject& window) override;
    void FrameChanged(WindowObject& window) override;
    void MoveNative(WindowObject& window) override;
    void ResizeNative(WindowObject& window) override;
    void FullscreenNative(WindowObject& window, bool fullscreen) override;
    bool PumpNative(bool wait) override;

  private:
    static intptr_t __stdcall NativeProc(HWND__* hwnd, unsigned message, uintptr_t wParam, intptr_t lParam);
    intptr_t Handle(Win32WindowObject& w, unsigned message, uintptr_t wParam, intptr_t lParam);
    bool RegisterNativeClass();
    void PlaceNative(Win32WindowObject& w, bool move, bool size);
    bool AnyNative() const;

    bool classRegistered_ = false;
    std::vector<uint32_t> pixels_; // the page as 0x00RRGGBB, reused between frames
};

} // namespace platform::win32
