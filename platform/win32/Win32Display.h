#pragma once
// The full-screen display on Windows: the game window covers the monitor in the desktop's own mode
// and every flip paints the back buffer scaled as large as fits, on black borders, with GDI.

#include "platform/DisplayBase.h"

namespace platform::win32 {

class Win32Display : public DisplayBase {
  public:
    bool Initialize() override { return true; }
    bool RestorePrimary() override;

  protected:
    SurfaceResult Show(const PixelSource& page) override;
};

} // namespace platform::win32
