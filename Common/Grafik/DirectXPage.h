#pragma once
// The full-screen page: the back buffer of the platform display, locked while it is drawn on and
// flipped to show it. All pages share one display object.

#include <cstdint>

#include "Common/Grafik/GFXPage.h"
#include "platform/Window.h"

namespace Nuvo::Graphic {

class DirectXPage : public GFXPage {
  public:
    DirectXPage();
    ~DirectXPage() override;

    bool Create(platform::WindowHandle window, int width, int height, int depth);

    void SetPalette(const Palette& palette) override;
    void GetPalette(Palette& palette) override;
    void GFXBegin() override;
    void GFXEnd() override;

    bool Lock();
    void Unlock();
    bool GFXUpdate();

    bool IsLocked() const { return locked; }
    int GetLockState() const { return lockState; }
    bool IsUsable() const { return usable; }

    // Whether the process-wide display object exists.
    static bool DisplayCreated();

  private:
    enum class LockResult { Locked, GaveUp };
    LockResult LockSurface(const char* restoreMessage, const char* otherMessage);

    bool paletteChanged = false;
    bool locked = false;
    int lockState = 0;
    platform::WindowHandle window = nullptr;
    uint8_t paletteBuffer[768] = {};
    bool created = false;
    bool usable = false;
};

} // namespace Nuvo::Graphic
