#pragma once
// The windowed page: a top-down bitmap in main memory that the engine writes directly and that is
// shown in the window's client area, nearest-neighbour stretched or 1:1.

#include <cstdint>
#include <vector>

#include "Common/Grafik/GFXPage.h"
#include "platform/TextRaster.h"
#include "platform/Window.h"

namespace Nuvo::Graphic {

class GDIPage : public GFXPage {
  public:
    GDIPage();
    ~GDIPage() override;

    bool Create(platform::WindowHandle window, int width, int height, int depth);
    // Shows the page in the own window (or `otherWindow`); the device context is not needed here.
    bool Paint(bool stretch, bool useOtherWindow = false, platform::WindowHandle otherWindow = nullptr,
               void* deviceContext = nullptr, bool noBeginPaint = false);
    // The bitmap as a drawing target for system-font glyphs.
    platform::TextTarget GetDC();

    void SetPalette(const Palette& palette) override;
    void GetPalette(Palette& palette) override;

    platform::WindowHandle GetWindow() const { return window; }
    // The page as the platform shows it (a 1/2/4-bit page is widened to 8 bits first).
    platform::PixelSource GetPixelSource();

    struct PaletteEntry {
        uint8_t red = 0, green = 0, blue = 0, flags = 0;
    };
    static constexpr uint8_t PC_NOCOLLAPSE = 0x04;

  private:
    void Release();

    uint16_t paletteVersion = 0x300;
    uint16_t paletteCount = 256;
    PaletteEntry entries[256];
    platform::WindowHandle window = nullptr;
    std::vector<uint8_t> bitmap;
    std::vector<uint8_t> widened; // 8-bit copy of a page below 8 bits, for showing it
    uint32_t colourTable[256] = {};
};

} // namespace Nuvo::Graphic
