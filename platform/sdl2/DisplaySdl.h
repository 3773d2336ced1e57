#pragma once
// The full-screen display over SDL2: the game window goes full screen on the desktop's own mode and
// every flip scales the back buffer into the window surface (no OpenGL, so it runs under Xvfb).

#include "platform/DisplayBase.h"

#include <vector>

namespace platform::sdl2 {

class SdlDisplay : public DisplayBase {
  public:
    bool Initialize() override;
    bool TakeFullscreen(WindowHandle window) override;
    bool RestorePrimary() override;

  protected:
    SurfaceResult Show(const PixelSource& page) override;

  private:
    std::vector<uint32_t> scratch_;
};

} // namespace platform::sdl2
