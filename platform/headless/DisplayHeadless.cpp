/*
 * Puts scripted failures in front of the shared display code: most overrides test the hook fields
 * a test has set and reach DisplayBase only when none applies. Show scales a page into the
 * `screen` vector instead of onto a device, so a test can read the picture back.
 */
#include "platform/headless/DisplayHeadless.h"

#include "platform/Stretch.h"

namespace platform::headless {

HeadlessDisplay& HeadlessDisplayBackend() {
    static HeadlessDisplay* display = new HeadlessDisplay;
    return *display;
}

void HeadlessDisplay::Reset() {
    // The releases work on the state still held here, so they precede the assignment that resets
    // hooks and counters too.
    ReleaseSurfaces();
    RestoreMode();
    ReleaseFullscreen();
    *this = HeadlessDisplay();
}

DisplayFormat HeadlessDisplay::FormatFor(int depth) {
    DisplayFormat f = DisplayBase::FormatFor(depth);
    if (f.bits == 16) {
        f.greenMask = greenMask16;
        f.rgb = rgbModes;
    }
    return f;
}

bool HeadlessDisplay::TakeFullscreen(WindowHandle window) {
    if (failFullscreen) return false;
    // Without a window the headless display still runs, so pages can be tested on their own.
    window_ = window;
    fullscreen_ = window != nullptr;
    // A handle that is no longer a window still counts as full screen here; only a live one is
    // resized.
    if (window && GetWindow().IsWindow(window)) GetWindow().SetFullscreen(window, true);
    return true;
}

bool HeadlessDisplay::SetMode(int width, int height, int depth) {
    return !failMode && DisplayBase::SetMode(width, height, depth);
}

bool HeadlessDisplay::CreateSurfaces() {
    return !failSurfaces && DisplayBase::CreateSurfaces();
}

SurfaceResult HeadlessDisplay::LockBack(LockedSurface& locked) {
    // Busy outranks lost: with busyLocks at 2 and `lost` set, three calls answer Busy, Busy, Lost.
    // lockCount rises only for calls that pass every hook.
    if (busyLocks > 0) {
        --busyLocks;
        return SurfaceResult::Busy;
    }
    if (lost) return SurfaceResult::Lost;
    if (otherLockError) return SurfaceResult::Failed;
    ++lockCount;
    return DisplayBase::LockBack(locked);
}

SurfaceResult HeadlessDisplay::Flip() {
    if (busyFlips > 0) {
        --busyFlips;
        return SurfaceResult::Busy;
    }
    if (lost) return SurfaceResult::Lost;
    if (otherFlipError) return SurfaceResult::Failed;
    return DisplayBase::Flip();
}

bool HeadlessDisplay::RestorePrimary() {
    if (primaryRestoreFails) return false;
    return true;
}

bool HeadlessDisplay::RestoreBack() {
    if (backRestoreFails) return false;
    // Only this call ends the lost state; restoring the primary alone leaves locks and flips
    // answering Lost.
    lost = false;
    return true;
}

SurfaceResult HeadlessDisplay::Show(const PixelSource& page) {
    screen.assign(static_cast<size_t>(screenWidth) * screenHeight, 0);
    if (!StretchFitXrgb(page, screen.data(), screenWidth, screenHeight, screenWidth * 4))
        return SurfaceResult::Failed;
    ++flipCount;
    return SurfaceResult::Ok;
}

} // namespace platform::headless
