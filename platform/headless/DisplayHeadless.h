#pragma once
// The headless display: the back buffer in memory and every flip kept as a letterboxed picture of
// a configurable screen, with hooks that make surfaces busy, lost or unrestorable and give modes
// another green mask, so tests reach every path of the full-screen page.

#include "platform/DisplayBase.h"

#include <vector>

namespace platform::headless {

class HeadlessDisplay : public DisplayBase {
  public:
    bool Initialize() override { return !failInitialize; }
    DisplayFormat FormatFor(int depth) override;
    SurfaceResult LockBack(LockedSurface& locked) override;
    SurfaceResult Flip() override;
    bool RestorePrimary() override;
    bool RestoreBack() override;

    // Test hooks.
    bool failInitialize = false;
    bool failFullscreen = false;
    bool failMode = false;
    bool failSurfaces = false;
    uint32_t greenMask16 = 0x7E0; // the green mask a 15/16-bit mode reports
    bool rgbModes = true;
    int busyLocks = 0; // the next locks answer Busy this many times
    int busyFlips = 0;
    bool lost = false; // surfaces are lost until restored
    bool primaryRestoreFails = false;
    bool backRestoreFails = false;
    bool otherLockError = false;
    bool otherFlipError = false;
    int screenWidth = 640, screenHeight = 400;

    std::vector<uint32_t> screen; // the last flipped picture, screenWidth x screenHeight
    int flipCount = 0;
    int lockCount = 0;

    bool TakeFullscreen(WindowHandle window) override;
    bool SetMode(int width, int height, int depth) override;
    bool CreateSurfaces() override;
    void Reset();

  protected:
    SurfaceResult Show(const PixelSource& page) override;
};

HeadlessDisplay& HeadlessDisplayBackend();

} // namespace platform::headless
