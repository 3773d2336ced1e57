/*
 * Takes over the screen for a page, lends out the back buffer's pixels while they are locked, and
 * flips the result into view. A page goes through Create first, then for each frame GFXBegin or
 * Lock, drawing, GFXEnd or Unlock, and GFXUpdate. The pixel pointer and pitch are fetched anew by
 * each successful lock. Palette changes only reach a buffer at first and go to the display with
 * the next GFXUpdate.
 */
#include "Common/Grafik/DirectXPage.h"

#include "Common/Grafik/GfxLog.h"
#include "platform/Display.h"
#include "platform/Notify.h"

#include <algorithm>
#include <cstring>

namespace Nuvo::Graphic {

namespace {

bool g_displayCreated = false;

// A surface that stays busy this long is treated as broken rather than waited on for ever.
constexpr int kBusyRetries = 100000;
// Surfaces that are lost again after every restore count as broken.
constexpr int kRestoreRetries = 100;

} // namespace

bool DirectXPage::DisplayCreated() {
    return g_displayCreated;
}

DirectXPage::DirectXPage() {
    if (!g_displayCreated) {
        if (platform::GetDisplay().Initialize()) {
            g_displayCreated = true;
        } else {
            // The escape \xB4 is the acute accent in Latin-1; it ends before the t because t is
            // not a hex digit.
            platform::ShowMessageBox("Couldn\xB4t create DirectDraw Object.", "Fehler/Error",
                                     platform::MB_OK);
            return;
        }
    }
    // Stays false when the display could not be initialised, and Create then refuses to run.
    usable = true;
}

DirectXPage::~DirectXPage() {
    // Undoes Create in reverse order, with the lock given back before its surface goes. A page
    // that never got its surfaces leaves the screen alone.
    if (created) {
        platform::Display& display = platform::GetDisplay();
        if (locked) display.UnlockBack();
        display.ReleaseSurfaces();
        display.RestoreMode();
        display.ReleaseFullscreen();
    }
    // The display object goes with its page; the next page makes it again.
    if (usable) g_displayCreated = false;
    ClearDescription();
}

bool DirectXPage::Create(platform::WindowHandle w, int width_, int height_, int d) {
    if (d != 8 && d != 15 && d != 16 && d != 24 && d != 32) {
        GfxLog("Fehler: DirectXPage.Create Unsupported Bit Depth.");
        return false;
    }
    if (!usable) return false;
    platform::Display& display = platform::GetDisplay();
    if (!display.TakeFullscreen(w)) return false;
    if (!display.SetMode(width_, height_, d)) {
        display.ReleaseFullscreen();
        return false;
    }
    if (!display.CreateSurfaces()) {
        // The undo has to happen here, because `created` is still false and the destructor would
        // skip it.
        display.ReleaseSurfaces();
        display.RestoreMode();
        display.ReleaseFullscreen();
        return false;
    }
    window = w;
    // From here on the destructor does the clean-up, also when the palette step below makes Create
    // return false.
    created = true;
    // The page is a display surface: it must be locked before drawing.
    formatFlags = 0x80000000;
    if (d == 15 || d == 16) {
        // The mode's real pixel format decides between 5-6-5 and 5-5-5.
        const platform::DisplayFormat f = display.GetFormat();
        // 0x7E0 is six green bits, bits 5 to 10, which means 5-6-5; a 5-5-5 mode has 0x3E0.
        // Anything else counts as 15 bits, so a request for 16 can end up as 15. Both flag values
        // keep the top bit that GFXBegin and Lock test.
        if (f.rgb && f.greenMask == 0x7E0) {
            d = 16;
            formatFlags = 0xA0000000;
        } else {
            d = 15;
            formatFlags = 0xC0000000;
        }
    }
    SetSize(width_, height_, d);
    if (d == 8) {
        // The starting palette runs from black to magenta: entry 128 becomes (128, 0, 128).
        for (int i = 0; i < 256; ++i) {
            paletteBuffer[i * 3] = static_cast<uint8_t>(i);
            paletteBuffer[i * 3 + 1] = 0;
            paletteBuffer[i * 3 + 2] = static_cast<uint8_t>(i);
        }
        if (!display.SetPalette(paletteBuffer)) {
            display.MinimizeWindow();
            return false;
        }
    }
    return true;
}

// Tries until the lock succeeds or a limit is reached. Busy and lost answers are counted
// separately over the whole call, so the 100000th busy answer or the 100th loss ends it with
// `otherMessage`. On giving up, data, pitch and `locked` keep their earlier values.
DirectXPage::LockResult DirectXPage::LockSurface(const char* restoreMessage, const char* otherMessage) {
    platform::Display& display = platform::GetDisplay();
    int busy = 0, restores = 0;
    while (true) {
        platform::LockedSurface surface;
        const platform::SurfaceResult r = display.LockBack(surface);
        if (r == platform::SurfaceResult::Ok) {
            data = static_cast<uint8_t*>(surface.pixels);
            pitch = surface.pitch;
            locked = true;
            return LockResult::Locked;
        }
        if (r == platform::SurfaceResult::Busy && ++busy < kBusyRetries) continue;
        if (r == platform::SurfaceResult::Lost && ++restores < kRestoreRetries) {
            if (!display.RestorePrimary()) return LockResult::GaveUp;
            if (!display.RestoreBack()) {
                GfxLog("%s", restoreMessage);
                return LockResult::GaveUp;
            }
            continue;
        }
        GfxLog("%s", otherMessage);
        return LockResult::GaveUp;
    }
}

void DirectXPage::GFXBegin() {
    if (!(formatFlags & 0x80000000)) return;
    if (locked) {
        // State 1 means the surface was locked beforehand, so GFXEnd must leave it locked. State 2
        // means this call did the locking and GFXEnd releases it. State 2 is also set after a
        // failed attempt, which is why GFXEnd checks `locked` as well.
        lockState = 1;
        return;
    }
    LockSurface("Fehler: DirectXPage.GFXBegin Couldn\xB4t restore back Screen.",
                "Fehler: DirectXPage.GFXBegin Irgendwas ist nicht in Ordnung.");
    lockState = 2;
}

void DirectXPage::GFXEnd() {
    if (!(formatFlags & 0x80000000)) return;
    if (lockState == 2 && locked) {
        platform::GetDisplay().UnlockBack();
        locked = false;
    }
    lockState = 0;
}

// A lock taken here outlasts GFXBegin and GFXEnd pairs and holds until Unlock.
bool DirectXPage::Lock() {
    if (!(formatFlags & 0x80000000)) return false;
    if (locked) return true;
    LockSurface("Fehler: DirectXPage.GFXBegin Couldn\xB4t restore back Screen.",
                "Fehler: DirectXPage.GFXBegin Irgendwas ist nicht in Ordnung.");
    return locked;
}

void DirectXPage::Unlock() {
    if (!locked) return;
    platform::GetDisplay().UnlockBack();
    locked = false;
}

bool DirectXPage::GFXUpdate() {
    if (!created) return false;
    platform::Display& display = platform::GetDisplay();
    // The palette goes out before the flip, so that the new picture appears with its own colours.
    if (paletteChanged) {
        display.SetPalette(paletteBuffer);
        paletteChanged = false;
    }
    int busy = 0, restores = 0;
    while (true) {
        const platform::SurfaceResult r = display.Flip();
        if (r == platform::SurfaceResult::Ok) return true;
        if (r == platform::SurfaceResult::Busy && ++busy < kBusyRetries) continue;
        if (r == platform::SurfaceResult::Lost && ++restores < kRestoreRetries) {
            if (!display.RestorePrimary()) return false;
            if (!display.RestoreBack()) {
                GfxLog("Fehler: DirectXPage.GFXUpdate Couldn\xB4t restore back Screen.");
                return false;
            }
            continue;
        }
        GfxLog("Fehler: DirectXPage.GFXUpdate Irgendwas ist nicht in Ordnung.");
        return false;
    }
}

void DirectXPage::SetPalette(const Palette& palette) {
    // Clearing first makes the entries beyond a short palette black: 16 colours fill 48 bytes and
    // the other 720 stay zero.
    std::memset(paletteBuffer, 0, sizeof paletteBuffer);
    const int n = std::min(256, palette.GetCount());
    if (n > 0) std::memcpy(paletteBuffer, palette.GetEntries(), static_cast<size_t>(n) * 3);
    paletteChanged = true;
}

void DirectXPage::GetPalette(Palette& palette) {
    // The copy below always writes 768 bytes, so the palette needs room for exactly 256 entries.
    if (palette.GetCount() != 256) palette.Resize(256);
    std::memcpy(palette.GetEntries(), paletteBuffer, sizeof paletteBuffer);
}

} // namespace Nuvo::Graphic
