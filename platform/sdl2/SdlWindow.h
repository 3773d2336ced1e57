#pragma once
// The window backend over SDL2: one SDL window per window, drawn through its window surface (no
// OpenGL, so it runs under Xvfb), SDL events turned into the Windows messages of WinDefs.h.

#include "platform/WindowBase.h"

struct SDL_Window;
union SDL_Event;

namespace platform::sdl2 {

struct SdlWindowObject : WindowObject {
    SDL_Window* sdl = nullptr;
    uint32_t id = 0;
    uint32_t buttons = 0; // MK_ mask of the mouse buttons held
    bool coveredByHand = false; // full screen made by the program (no window manager to ask)
};

class SdlWindow : public WindowBase {
  public:
    ~SdlWindow() override;

    void ShowWindow(WindowHandle window, int showCommand) override;
    int GetSystemMetric(int index) override;
    void SetCursorVisible(WindowHandle window, bool visible) override;
    bool Present(WindowHandle window, const PixelSource& page, bool stretch, int scrollX = 0,
                 int scrollY = 0) override;
    void DrawSplashText(WindowHandle window, const std::string& text) override;

    static SDL_Window* NativeOf(WindowHandle window);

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
    bool EnsureVideo();
    SdlWindowObject* ByEventId(uint32_t id);
    void Translate(const SDL_Event& event);
    void SyncSize(SdlWindowObject& window);

    bool videoStarted_ = false;
};

} // namespace platform::sdl2
