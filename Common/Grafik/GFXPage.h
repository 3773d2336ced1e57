#pragma once
// A page: pixel memory of a given size and depth with an origin offset and an inclusive clip
// rectangle, and all software drawing on it. Creation, locking and presenting belong to the
// derived page kinds.

#include <cstdint>

#include "Common/Grafik/Palette.h"

namespace Nuvo::Graphic {

class GFXPage {
  public:
    GFXPage() = default;
    GFXPage(const GFXPage&) = delete;
    GFXPage& operator=(const GFXPage&) = delete;
    // Releases nothing: the derived kinds own the memory. Virtual so that a page held through
    // its base is destroyed by its own kind.
    virtual ~GFXPage() = default;

    virtual void SetPalette(const Palette& palette);
    virtual void GetPalette(Palette& palette);
    virtual void GFXBegin();
    virtual void GFXEnd();

    bool SetSize(int width, int height, int depth);
    void SetOrigin(int x, int y) {
        originX = x;
        originY = y;
    }
    void SetPitch(int newPitch) { pitch = newPitch; }
    // Points the page at memory of its size (for pages the caller sets up itself).
    void SetData(void* memory) { data = static_cast<uint8_t*>(memory); }

    void PutPixel(int x, int y, uint32_t colour, bool absolute = false);
    uint32_t GetPixel(int x, int y) const;
    void HLine(int x1, int x2, int y, uint32_t colour, bool absolute = false);
    void Box(int x1, int y1, int x2, int y2, uint32_t colour, bool absolute = false);
    void Rectangle(int x1, int y1, int x2, int y2, uint32_t colour);
    void Line(int x1, int y1, int x2, int y2, uint32_t colour, bool absolute = false);
    void ClipLine(int x1, int y1, int x2, int y2, uint32_t colour, bool absolute = false);
    void SetClip(int x1, int y1, int x2, int y2);
    uint32_t MapColor(uint32_t rgb) const;
    uint32_t PackColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a) const;

    uint8_t* GetData() const { return data; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetDepth() const { return depth; }
    int GetPitch() const { return pitch; }
    uint32_t GetFormatFlags() const { return formatFlags; }
    int GetOriginX() const { return originX; }
    int GetOriginY() const { return originY; }
    int GetClipLeft() const { return clipLeft; }
    int GetClipTop() const { return clipTop; }
    int GetClipRight() const { return clipRight; }
    int GetClipBottom() const { return clipBottom; }

    // Packed row size of a depth rounded up to a multiple of 4; -1 for an unsupported depth.
    static int PitchFor(int width, int depth);

  protected:
    void ClearDescription();

    uint8_t* data = nullptr;
    int32_t originX = 0;
    int32_t originY = 0;
    uint8_t depth = 0;
    uint32_t formatFlags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    int32_t clipLeft = 0;
    int32_t clipTop = 0;
    int32_t clipRight = -1;
    int32_t clipBottom = -1;

  private:
    void SpanAbsolute(int x1, int x2, int y, uint32_t colour);
};

// Cuts the line (x1, y1)-(x2, y2) to the inclusive rectangle; false when nothing of it is inside.
bool ClipLineToRect(int& x1, int& y1, int& x2, int& y2, int left, int top, int right, int bottom);
// True when a line is so long that stepping it pixel by pixel must wait until it is clipped.
inline bool IsLongLine(int x1, int y1, int x2, int y2) {
    constexpr long long kLongLine = 1 << 14;
    const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    return dx > kLongLine || dx < -kLongLine || dy > kLongLine || dy < -kLongLine;
}

// A page over memory it owns, for off-screen drawing, tools and tests.
class MemoryPage : public GFXPage {
  public:
    MemoryPage() = default;
    MemoryPage(int width, int height, int depth) { Create(width, height, depth); }
    ~MemoryPage() override;
    bool Create(int width, int height, int depth);

  private:
    uint8_t* memory = nullptr;
};

// Colour utilities on 0x00RRGGBB words.
uint32_t BlendColor(uint32_t a, uint32_t b, int alpha);
uint32_t ScaleColor(uint32_t colour, int percent);
uint32_t MixColor(uint32_t a, uint32_t b, int percent);
uint32_t MultiplyColor(uint32_t a, uint32_t b);
uint32_t SwapRedBlue(uint32_t colour);
uint32_t Expand555(uint32_t pixel);
uint32_t Expand565(uint32_t pixel);
void SplitColor(uint32_t colour, uint8_t& red, uint8_t& green, uint8_t& blue);

} // namespace Nuvo::Graphic
