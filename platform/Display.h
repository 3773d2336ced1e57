#pragma once
// The full-screen display: the window covers the screen in the desktop's own mode (no mode switch),
// the page is drawn into a back buffer of the page's size and depth that is locked for drawing,
// and each flip shows it scaled up as large as fits with its aspect ratio kept (whole-number
// factors when they fit) on black borders. Shaped like the flipping display surface the engine was
// written against: lock/unlock/flip, surfaces that can be lost and restored, the pixel format of
// the mode, an 8-bit display palette.

#include "platform/Window.h"

#include <cstdint>

namespace platform {

enum class SurfaceResult {
    Ok,
    Busy,   // try again
    Lost,   // restore the surfaces, then try again
    Failed, // any other error
};

// The pixel format of the page surface.
struct DisplayFormat {
    int bits = 0; // 8, 16, 24 or 32 bits per pixel in memory
    bool rgb = false;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};

struct LockedSurface {
    void* pixels = nullptr;
    int pitch = 0;
};

class Display {
  public:
    virtual ~Display() = default;

    // Makes the display object usable (the first full-screen page asks for it). False when there is
    // no display to reach.
    virtual bool Initialize() = 0;
    // Exclusive full-screen control for the window, and back to normal cooperation.
    virtual bool TakeFullscreen(WindowHandle window) = 0;
    virtual void ReleaseFullscreen() = 0;
    // The page mode: width x height at a depth of 8, 15, 16, 24 or 32 bits. The screen keeps its
    // own mode; the size is what flips scale up.
    virtual bool SetMode(int width, int height, int depth) = 0;
    virtual void RestoreMode() = 0;
    // The flipping chain: a shown surface and one back buffer of the mode's size.
    virtual bool CreateSurfaces() = 0;
    virtual void ReleaseSurfaces() = 0;
    virtual DisplayFormat GetFormat() = 0;

    virtual SurfaceResult LockBack(LockedSurface& locked) = 0;
    virtual void UnlockBack() = 0;
    virtual SurfaceResult Flip() = 0;
    virtual bool RestorePrimary() = 0;
    virtual bool RestoreBack() = 0;
    // 256 entries of red, green, blue for 8-bit modes.
    virtual bool SetPalette(const uint8_t* rgb768) = 0;
    virtual void MinimizeWindow() = 0;
};

// The display of the selected backend.
Display& GetDisplay();

} // namespace platform
