#pragma once
// The window backend without a screen: windows are records with a client size, messages only come
// from the program itself and from the automation hooks of HeadlessWindowControl.h, and presenting
// keeps a copy of the page for tests to look at.

#include "platform/WindowBase.h"

#include <vector>

namespace platform::headless {

struct HeadlessWindowObject : WindowObject {
    std::vector<uint32_t> frame; // last presented page, 0x00RRGGBB at page size
    int frameWidth = 0;
    int frameHeight = 0;
    int presentCount = 0;
    bool cursorVisible = true;
};

class HeadlessWindow : public WindowBase {
  public:
    int GetSystemMetric(int index) override;
    void SetCursorVisible(WindowHandle window, bool visible) override;
    bool Present(WindowHandle window, const PixelSource& page, bool stretch, int scrollX = 0,
                 int scrollY = 0) override;
    void DrawSplashText(WindowHandle window, const std::string& text) override;

    // For the automation hooks.
    using WindowBase::Activate;
    using WindowBase::Deactivate;
    using WindowBase::Live;
    void DiscardMessages();

    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

  protected:
    std::unique_ptr<WindowObject> NewObject() override;
    bool CreateNative(WindowObject& window) override;
    void DestroyNative(WindowObject& window) override;
    void ShowNative(WindowObject& window, bool show) override;
    void FullscreenNative(WindowObject& window, bool fullscreen) override;
    bool PumpNative(bool wait) override;
};

HeadlessWindow& HeadlessWindowBackend();

} // namespace platform::headless
