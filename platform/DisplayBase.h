#pragma once
// What both display backends share: the mode, the back buffer in memory, the palette, and the
// flip that turns the back buffer into a PixelSource for the backend to show.

#include "platform/Display.h"

#include <vector>

namespace platform {

class DisplayBase : public Display {
  public:
    bool TakeFullscreen(WindowHandle window) override;
    void ReleaseFullscreen() override;
    bool SetMode(int width, int height, int depth) override;
    void RestoreMode() override;
    bool CreateSurfaces() override;
    void ReleaseSurfaces() override;
    DisplayFormat GetFormat() override;
    SurfaceResult LockBack(LockedSurface& locked) override;
    void UnlockBack() override;
    SurfaceResult Flip() override;
    bool RestorePrimary() override;
    bool RestoreBack() override;
    bool SetPalette(const uint8_t* rgb768) override;
    void MinimizeWindow() override;

    WindowHandle GetWindowHandle() const { return window_; }
    bool IsLocked() const { return locked_; }

  protected:
    // Shows the back buffer on the screen; Lost when the screen surface went away.
    virtual SurfaceResult Show(const PixelSource& page) = 0;
    // The format a mode of this depth gets.
    virtual DisplayFormat FormatFor(int depth);

    WindowHandle window_ = nullptr;
    bool fullscreen_ = false;
    int width_ = 0, height_ = 0, depth_ = 0;
    std::vector<uint8_t> back_;
    int pitch_ = 0;
    bool surfaces_ = false;
    bool locked_ = false;
    uint32_t palette_[256] = {};
};

} // namespace platform
