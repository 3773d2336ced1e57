/*
 * Keeps a page's pixels in a vector that the inherited drawing code writes through the data
 * pointer, and hands that memory to the platform window for display. Create must succeed first: it
 * sets the geometry, allocates the bitmap and fills the palette tables. Paint then wraps the page
 * in a PixelSource, expanding depths below 8 to one byte per pixel on the way. The palette is held
 * twice, as entries to read back and as packed colours for showing.
 */
#include "Common/Grafik/GDIPage.h"

#include "Common/Grafik/GfxLog.h"

#include <algorithm>

namespace Nuvo::Graphic {

GDIPage::GDIPage() = default;

GDIPage::~GDIPage() {
    Release();
    ClearDescription();
}

void GDIPage::Release() {
    bitmap.clear();
    bitmap.shrink_to_fit();
    widened.clear();
    data = nullptr;
}

bool GDIPage::Create(platform::WindowHandle w, int width_, int height_, int d) {
    // Only 0 by 0 becomes a 1 by 1 page; a size such as 0 by 50 is rejected below.
    if (width_ == 0 && height_ == 0) width_ = height_ = 1;
    if (d != 1 && d != 2 && d != 4 && d != 8 && d != 15 && d != 16 && d != 24 && d != 32) {
        GfxLog("GDIPage::Create Unsupported Bit Depth %d.", d);
        return false;
    }
    if (width_ <= 0 || height_ <= 0) return false;
    // Must come before the allocation, which uses the pitch and height set here.
    SetSize(width_, height_, d);
    window = w;
    Release();
    bitmap.assign(static_cast<size_t>(pitch) * height, 0);
    data = bitmap.data();
    formatFlags = 0;
    if (d <= 8) {
        // A 4-bit page has n = 16 usable colours; the entries from 16 up are black with no flag.
        const int n = 1 << d;
        paletteCount = static_cast<uint16_t>(n);
        for (int i = 0; i < 256; ++i)
            entries[i] = PaletteEntry{0, 0, 0, static_cast<uint8_t>(i < n ? PC_NOCOLLAPSE : 0)};
        if (d == 1) entries[1] = PaletteEntry{255, 255, 255, PC_NOCOLLAPSE};
        for (int i = 0; i < 256; ++i)
            colourTable[i] = static_cast<uint32_t>(entries[i].red) << 16 |
                             static_cast<uint32_t>(entries[i].green) << 8 | entries[i].blue;
    }
    if (d == 15 || d == 16) {
        // A windowed page asked for 16 bits is a 5-5-5 page.
        formatFlags = 0x40000000;
        // Changing the depth after SetSize is fine because 15 and 16 bits both take two bytes per
        // pixel, so the pitch and buffer still fit.
        depth = 15;
    }
    Box(0, 0, width - 1, height - 1, 0);
    return true;
}

platform::PixelSource GDIPage::GetPixelSource() {
    platform::PixelSource s;
    s.pixels = data;
    s.width = width;
    s.height = height;
    s.pitch = pitch;
    s.depth = depth;
    s.palette = colourTable;
    // GetPixel adds the origin, so it is subtracted here to read the whole page from its top left
    // corner. The source points into this page's own buffer and does not outlive it.
    if (depth < 8 && data) {
        widened.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                widened[static_cast<size_t>(y) * width + x] =
                    static_cast<uint8_t>(GetPixel(x - originX, y - originY));
        s.pixels = widened.data();
        s.pitch = width;
        s.depth = 8;
    }
    return s;
}

bool GDIPage::Paint(bool stretch, bool useOtherWindow, platform::WindowHandle otherWindow, void*, bool) {
    platform::WindowHandle target = useOtherWindow ? otherWindow : window;
    if (target && data) platform::GetWindow().Present(target, GetPixelSource(), stretch, 0, 0);
    return true;
}

platform::TextTarget GDIPage::GetDC() {
    platform::TextTarget t;
    t.pixels = data;
    t.width = width;
    t.height = height;
    t.pitch = pitch;
    t.depth = depth;
    return t;
}

void GDIPage::SetPalette(const Palette& palette) {
    if (depth > 8 || depth == 0) return;
    // A shorter palette replaces only the first colours; the rest keep their values. Both tables
    // are written together so that what is shown matches what GetPalette returns.
    const int n = std::min(1 << depth, palette.GetCount());
    for (int i = 0; i < n; ++i) {
        const uint8_t* e = palette.GetEntries() + i * 3;
        entries[i] = PaletteEntry{e[0], e[1], e[2], PC_NOCOLLAPSE};
        colourTable[i] = static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
    }
}

void GDIPage::GetPalette(Palette& palette) {
    if (depth > 8 || depth == 0) return;
    const int n = 1 << depth;
    // The palette is grown if needed but not cut: a 16-colour page changes just the first 16
    // entries of a 256-colour palette.
    if (palette.GetCount() < n) palette.Resize(n);
    for (int i = 0; i < n; ++i)
        palette.SetColor(i, entries[i].red, entries[i].green, entries[i].blue);
}

} // namespace Nuvo::Graphic
