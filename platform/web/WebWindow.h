#pragma once
// The window backend in the browser: the page's one canvas is the client area of the window shown
// last, sized to it (a whole multiple of the page in a window), and the page's events become the
// window messages of WinDefs.h. Full screen is the browser's, over the canvas's stage.

#include "platform/DisplayBase.h"
#include "platform/WindowBase.h"

#include <vector>

namespace platform::web {

class WebWindow : public WindowBase {
  public:
    int GetSystemMetric(int index) override;
    void SetCursorVisible(WindowHandle window, bool visible) override;
    bool Present(WindowHandle window, const PixelSource& page, bool stretch, int scrollX = 0,
                 int scrollY = 0) override;
    void DrawSplashText(WindowHandle window, const std::string& text) override;
    // The program ends after this pass: the page learns it once the pass is over.
    void PostQuitMessage(int exitCode) override;
    // The page was hidden: sends WM_MAY_END to the window at once (the program is waiting for a
    // frame that a hidden page does not get), so it writes what it keeps before a reload or a
    // closed tab.
    void PageHidden();

    // Draws the page into the window's canvas, scaled into the largest whole multiple that fits
    // (centred on black), or 1:1 from (scrollX, scrollY).
    bool ShowPage(WindowHandle window, const PixelSource& page, bool stretch, int scrollX, int scrollY);

  protected:
    std::unique_ptr<WindowObject> NewObject() override;
    bool CreateNative(WindowObject& window) override;
    void DestroyNative(WindowObject& window) override;
    void ShowNative(WindowObject& window, bool show) override;
    void ResizeNative(WindowObject& window) override;
    void FullscreenNative(WindowObject& window, bool fullscreen) override;
    bool PumpNative(bool wait) override;

  private:
    WindowObject* Target();
    void SizeCanvas(WindowObject& window);
    void Translate(WindowObject* window);
    std::vector<uint8_t> rgba_;
};

WebWindow& TheWebWindow();
// Latches Alt+Enter, the engine's full-screen switch (the page's button, the browser's own exit).
void LatchFullscreenKeys();

// The full-screen display: the page shown over the whole screen by the window's canvas.
class WebDisplay : public DisplayBase {
  public:
    bool Initialize() override { return true; }
    bool RestorePrimary() override { return true; }

  protected:
    SurfaceResult Show(const PixelSource& page) override;
};

} // namespace platform::web
