/*
 * Picks the display of the selected backend and implements what a full-screen display can do
 * without touching the screen: mode, back buffer, palette and window state. SetMode must come
 * first, since CreateSurfaces sizes the back buffer from it. LockBack then lends out that memory,
 * and Flip describes it as a PixelSource and passes it to the backend's Show. A new mode needs
 * CreateSurfaces again, because the buffer keeps its old size until then.
 */
#include "platform/Display.h"

#include "platform/DisplayBase.h"
#include "platform/Platform.h"
#include "platform/Desktop.h"
#include "platform/headless/DisplayHeadless.h"

namespace platform {

Display& GetDisplay() {
    if (CurrentBackend() == Backend::Headless) return headless::HeadlessDisplayBackend();
    return DesktopDisplay();
}

bool DisplayBase::TakeFullscreen(WindowHandle window) {
    if (!window || !GetWindow().IsWindow(window)) return false;
    window_ = window;
    GetWindow().SetFullscreen(window, true);
    fullscreen_ = true;
    return true;
}

void DisplayBase::ReleaseFullscreen() {
    // The window may have been destroyed meanwhile, so it is checked again; the flag is cleared
    // either way.
    if (fullscreen_ && window_ && GetWindow().IsWindow(window_)) GetWindow().SetFullscreen(window_, false);
    fullscreen_ = false;
}

bool DisplayBase::SetMode(int width, int height, int depth) {
    if (width <= 0 || height <= 0) return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    width_ = width;
    height_ = height;
    depth_ = depth;
    return true;
}

void DisplayBase::RestoreMode() {
    width_ = height_ = depth_ = 0;
}

DisplayFormat DisplayBase::FormatFor(int depth) {
    DisplayFormat f;
    switch (depth) {
    case 8:
        f.bits = 8;
        break;
    case 15:
        // Depth 15 also fills 16 bits in memory, so only the masks tell it from depth 16.
        f = {16, true, 0x7C00, 0x3E0, 0x1F};
        break;
    case 16:
        f = {16, true, 0xF800, 0x7E0, 0x1F};
        break;
    case 24:
        f = {24, true, 0xFF0000, 0xFF00, 0xFF};
        break;
    case 32:
        f = {32, true, 0xFF0000, 0xFF00, 0xFF};
        break;
    default:
        break;
    }
    return f;
}

DisplayFormat DisplayBase::GetFormat() {
    return FormatFor(depth_);
}

bool DisplayBase::CreateSurfaces() {
    if (width_ <= 0 || height_ <= 0) return false;
    const int bytes = GetFormat().bits / 8;
    if (bytes <= 0) return false;
    // Rounds each row up to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, giving a
    // pitch of 16.
    pitch_ = (width_ * bytes + 3) & ~3;
    back_.assign(static_cast<size_t>(pitch_) * height_, 0);
    surfaces_ = true;
    locked_ = false;
    return true;
}

void DisplayBase::ReleaseSurfaces() {
    back_.clear();
    back_.shrink_to_fit();
    surfaces_ = false;
    locked_ = false;
}

SurfaceResult DisplayBase::LockBack(LockedSurface& locked) {
    if (!surfaces_) return SurfaceResult::Failed;
    locked.pixels = back_.data();
    locked.pitch = pitch_;
    locked_ = true;
    return SurfaceResult::Ok;
}

void DisplayBase::UnlockBack() {
    locked_ = false;
}

SurfaceResult DisplayBase::Flip() {
    if (!surfaces_) return SurfaceResult::Failed;
    PixelSource page;
    page.pixels = back_.data();
    page.width = width_;
    page.height = height_;
    page.pitch = pitch_;
    const DisplayFormat f = GetFormat();
    // Both high-colour depths report 16 bits, so the green mask decides: 0x7E0 gives 16, 0x3E0
    // gives 15.
    page.depth = f.bits == 16 ? (f.greenMask == 0x7E0 ? 16 : 15) : f.bits;
    page.palette = palette_;
    return Show(page);
}

bool DisplayBase::RestorePrimary() {
    return surfaces_;
}

bool DisplayBase::RestoreBack() {
    return surfaces_;
}

bool DisplayBase::SetPalette(const uint8_t* rgb) {
    if (!rgb) return false;
    // Packs each entry as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000.
    for (int i = 0; i < 256; ++i)
        palette_[i] = static_cast<uint32_t>(rgb[i * 3]) << 16 | static_cast<uint32_t>(rgb[i * 3 + 1]) << 8 |
                      rgb[i * 3 + 2];
    return true;
}

void DisplayBase::MinimizeWindow() {
    if (window_ && GetWindow().IsWindow(window_)) {
        // This also clears the full-screen flag, so TakeFullscreen is needed to cover the screen
        // again.
        ReleaseFullscreen();
        GetWindow().ShowWindow(window_, SW_MINIMIZE);
    }
}

} // namespace platform
