/*
 * Draws pixels, spans, boxes and lines in software into page memory, and provides colour
 * arithmetic. Public drawing calls add the origin unless told the coordinates are absolute, then
 * clip; helpers are called with absolute set so the origin is added once. Boxes become rows, rows
 * become spans, and lines become single pixels. Everything relies on the size, pitch, clip and
 * data pointer agreeing, which SetSize and the code that attaches the memory must ensure between
 * them.
 */
#include "Common/Grafik/GFXPage.h"

#include "Common/Grafik/GfxLog.h"
#include "Common/Grafik/ImageData.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <new>

namespace Nuvo::Graphic {

// These hooks do nothing here, so a page kind overrides only those it needs.
void GFXPage::SetPalette(const Palette&) {}
void GFXPage::GetPalette(Palette&) {}
void GFXPage::GFXBegin() {}
void GFXPage::GFXEnd() {}

int GFXPage::PitchFor(int w, int d) {
    int packed;
    switch (d) {
    case 1:
        packed = (w + 7) / 8;
        break;
    case 2:
        packed = (w + 3) / 4;
        break;
    case 4:
        packed = (w + 1) / 2;
        break;
    case 8:
        packed = w;
        break;
    case 15:
    case 16:
        packed = w * 2;
        break;
    case 24:
        packed = w * 3;
        break;
    case 32:
        packed = w * 4;
        break;
    default:
        return -1;
    }
    // Rows start on 4-byte boundaries: a 10-pixel row at 1 bit packs into 2 bytes and takes 4, and
    // a 5-pixel row at 24 bits packs into 15 and takes 16.
    return (packed + 3) & ~3;
}

// Resets the clip to the whole page but leaves the origin and the data pointer alone, so the
// caller has to supply memory that fits the new pitch and height.
bool GFXPage::SetSize(int w, int h, int d) {
    width = w;
    height = h;
    depth = static_cast<uint8_t>(d);
    const int p = PitchFor(w, d);
    if (p >= 0) pitch = p;
    clipLeft = 0;
    clipTop = 0;
    clipRight = w - 1;
    clipBottom = h - 1;
    return true;
}

void GFXPage::ClearDescription() {
    data = nullptr;
    originX = originY = 0;
    depth = 0;
    formatFlags = 0;
    width = height = pitch = 0;
    clipLeft = clipTop = 0;
    // A right edge left of the left edge is an empty clip, so nothing is drawn until a size is set
    // again.
    clipRight = clipBottom = -1;
}

void GFXPage::PutPixel(int x, int y, uint32_t colour, bool absolute) {
    if (!absolute) {
        x += originX;
        y += originY;
    }
    // The clip is also the memory bound here: SetSize and SetClip keep it inside the page, so a
    // pixel that passes has its place in the buffer.
    if (x < clipLeft || x > clipRight || y < clipTop || y > clipBottom || !data) return;
    uint8_t* row = data + static_cast<ptrdiff_t>(y) * pitch;
    switch (depth) {
    case 1: {
        // The leftmost pixel is the highest bit: x = 10 goes to byte 1 with mask 0x20.
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        if (colour)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= static_cast<uint8_t>(~bit);
        break;
    }
    case 4: {
        // Even columns use the high half of the byte and odd ones the low half, and the
        // neighbour's half is kept: x = 5 changes the low half of byte 2.
        uint8_t& b = row[x >> 1];
        if (x & 1)
            b = static_cast<uint8_t>((b & 0xF0) | (colour & 0x0F));
        else
            b = static_cast<uint8_t>((b & 0x0F) | (colour & 0x0F) << 4);
        break;
    }
    case 8:
        row[x] = static_cast<uint8_t>(colour);
        break;
    case 15:
    case 16: {
        const uint16_t v = static_cast<uint16_t>(colour);
        std::memcpy(row + x * 2, &v, 2);
        break;
    }
    case 24: {
        // Written as two bytes plus one, because a 4-byte store would overwrite the first byte of
        // the next pixel.
        const uint16_t v = static_cast<uint16_t>(colour);
        std::memcpy(row + x * 3, &v, 2);
        row[x * 3 + 2] = static_cast<uint8_t>(colour >> 16);
        break;
    }
    case 32:
        std::memcpy(row + x * 4, &colour, 4);
        break;
    default:
        GfxLog("GFXPage::PutPixel unsupported depth %d\n", depth);
        break;
    }
}

// Tests the page bounds rather than the clip, so pixels outside the clip can still be read. It
// always adds the origin, and returns 0 outside the page, which looks the same as a stored 0.
uint32_t GFXPage::GetPixel(int x, int y) const {
    x += originX;
    y += originY;
    if (x < 0 || y < 0 || x >= width || y >= height || !data) return 0;
    const uint8_t* row = data + static_cast<ptrdiff_t>(y) * pitch;
    switch (depth) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8:
        return row[x];
    case 15:
    case 16:
        return static_cast<uint32_t>(row[x * 2] | row[x * 2 + 1] << 8);
    case 24:
        return static_cast<uint32_t>(row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16);
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    default:
        GfxLog("GFXPage::GetPixel unsupported depth %d\n", depth);
        return 0;
    }
}

void GFXPage::HLine(int x1, int x2, int y, uint32_t colour, bool absolute) {
    if (!absolute) {
        x1 += originX;
        x2 += originX;
        y += originY;
    }
    // The ends may come in either order and both are drawn. SpanAbsolute relies on this ordering
    // and clipping, since its fills do not check bounds again.
    if (x1 > x2) std::swap(x1, x2);
    if (y < clipTop || y > clipBottom || x2 < clipLeft || x1 > clipRight) return;
    x1 = std::max(x1, clipLeft);
    x2 = std::min(x2, clipRight);
    if (x1 > x2) return; // an empty clip (a page without columns)
    SpanAbsolute(x1, x2, y, colour);
}

// Fills x1..x2 of row y; the span is already ordered and clipped.
void GFXPage::SpanAbsolute(int x1, int x2, int y, uint32_t colour) {
    if (x1 == x2) {
        PutPixel(x1, y, colour, true);
        return;
    }
    if (!data) return;
    uint8_t* row = data + static_cast<ptrdiff_t>(y) * pitch;
    switch (depth) {
    case 1: {
        // Both ends share one byte, so there is no whole byte to fill and neighbouring bits must
        // survive.
        if ((x1 >> 3) == (x2 >> 3)) {
            for (int x = x1; x <= x2; ++x)
                PutPixel(x, y, colour, true);
            break;
        }
        // Partial bytes at the ends are drawn pixel by pixel and the whole bytes between are
        // filled. For 5..20, pixels 5 to 7 and 16 to 20 are set singly, leaving 8..15 as one byte.
        int first = x1, last = x2;
        if (first & 7) {
            const int end = (first | 7);
            for (int x = first; x <= end; ++x)
                PutPixel(x, y, colour, true);
            first = end + 1;
        }
        if ((last & 7) != 7) {
            const int start = last & ~7;
            for (int x = start; x <= last; ++x)
                PutPixel(x, y, colour, true);
            last = start - 1;
        }
        if (last >= first)
            std::memset(row + (first >> 3), (colour & 1) ? 0xFF : 0x00,
                        static_cast<size_t>((last - first + 1) >> 3));
        break;
    }
    case 4: {
        // Trims the span to whole bytes. For 3..8, pixels 3 and 8 are drawn singly and 4..7 fill
        // two bytes.
        if (x1 & 1) {
            PutPixel(x1, y, colour, true);
            ++x1;
        }
        if (!(x2 & 1) && x1 < x2) {
            PutPixel(x2, y, colour, true);
            --x2;
        }
        // Multiplying by 17 puts the colour in both halves: 10 becomes 0xAA. The equal case below
        // arises for a span such as 3..4, where one pixel remains after the odd start is drawn.
        if (x2 > x1)
            std::memset(row + (x1 >> 1), static_cast<int>((colour & 15) * 17),
                        static_cast<size_t>((x2 - x1 + 1) >> 1));
        else if (x1 == x2)
            PutPixel(x1, y, colour, true);
        break;
    }
    case 8:
        std::memset(row + x1, static_cast<int>(colour & 0xFF), static_cast<size_t>(x2 - x1 + 1));
        break;
    case 15:
    case 16: {
        uint16_t* p = reinterpret_cast<uint16_t*>(row) + x1;
        std::fill(p, p + (x2 - x1 + 1), static_cast<uint16_t>(colour));
        break;
    }
    case 24: {
        uint8_t* p = row + x1 * 3;
        const uint8_t b = static_cast<uint8_t>(colour), g = static_cast<uint8_t>(colour >> 8),
                      r = static_cast<uint8_t>(colour >> 16);
        for (int x = x1; x <= x2; ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
        break;
    }
    case 32: {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + x1;
        std::fill(p, p + (x2 - x1 + 1), colour);
        break;
    }
    default:
        GfxLog("GFXPage::HLine unsupported depth %d\n", depth);
        break;
    }
}

void GFXPage::Box(int x1, int y1, int x2, int y2, uint32_t colour, bool absolute) {
    if (!absolute) {
        x1 += originX;
        x2 += originX;
        y1 += originY;
        y2 += originY;
    }
    // Sorting comes before limiting the rows; otherwise a box given bottom to top would be clipped
    // against the wrong edges. Columns are clipped in HLine.
    if (y1 > y2) std::swap(y1, y2);
    if (x1 > x2) std::swap(x1, x2);
    // Rows outside the clip draw nothing, so a huge box costs no more than a page-sized one.
    y1 = std::max(y1, clipTop);
    y2 = std::min(y2, clipBottom);
    for (int y = y1; y <= y2; ++y)
        HLine(x1, x2, y, colour, true);
}

// Both corners are part of the outline. The origin is added once here, which is why all four sides
// are drawn as absolute.
void GFXPage::Rectangle(int x1, int y1, int x2, int y2, uint32_t colour) {
    x1 += originX;
    x2 += originX;
    y1 += originY;
    y2 += originY;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    HLine(x1, x2, y1, colour, true);
    HLine(x1, x2, y2, colour, true);
    Line(x1, y1, x1, y2, colour, true);
    Line(x2, y1, x2, y2, colour, true);
}

void GFXPage::Line(int x1, int y1, int x2, int y2, uint32_t colour, bool absolute) {
    if (!absolute) {
        x1 += originX;
        x2 += originX;
        y1 += originY;
        y2 += originY;
    }
    // A line wholly beyond one edge of the clip draws nothing, and a very long one (a unit far off
    // the page) is cut to the clip first, so drawing never steps through pixels nobody sees.
    if ((x1 < clipLeft && x2 < clipLeft) || (x1 > clipRight && x2 > clipRight) ||
        (y1 < clipTop && y2 < clipTop) || (y1 > clipBottom && y2 > clipBottom))
        return;
    // Cutting rounds the new ends to whole pixels and can shift the steps slightly, so shorter
    // lines stay uncut and leave clipping to PutPixel.
    if (IsLongLine(x1, y1, x2, y2) && !ClipLineToRect(x1, y1, x2, y2, clipLeft, clipTop, clipRight, clipBottom))
        return;
    // Steps along the longer axis and uses the error term e to decide when to move on the other,
    // with integers only. From (0,0) to (4,2), e starts at 0 and the pixels are (0,0), (1,1),
    // (2,1), (3,2), (4,2).
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    PutPixel(x1, y1, colour, true);
    if (dy < dx) {
        int e = 2 * dy - dx;
        int y = y1;
        for (int x = x1; x != x2;) {
            x += sx;
            if (e >= 0) {
                y += sy;
                e += 2 * dy - 2 * dx;
            } else {
                e += 2 * dy;
            }
            PutPixel(x, y, colour, true);
        }
    } else {
        // The same stepping with the axes exchanged. Exact diagonals come here too, as does a
        // single point, for which the loop does not run and the first PutPixel has already drawn
        // it.
        int e = 2 * dx - dy;
        int x = x1;
        for (int y = y1; y != y2;) {
            y += sy;
            if (e >= 0) {
                x += sx;
                e += 2 * dx - 2 * dy;
            } else {
                e += 2 * dx;
            }
            PutPixel(x, y, colour, true);
        }
    }
}

// Cuts the ends to the clip whatever the length, whereas Line does so only for long ones.
void GFXPage::ClipLine(int x1, int y1, int x2, int y2, uint32_t colour, bool absolute) {
    if (!absolute) {
        x1 += originX;
        x2 += originX;
        y1 += originY;
        y2 += originY;
    }
    if (!ClipLineToRect(x1, y1, x2, y2, clipLeft, clipTop, clipRight, clipBottom)) return;
    Line(x1, y1, x2, y2, colour, true);
}

// Gives each end a bit for every edge it lies beyond and moves outside ends onto those edges until
// both are inside. With a rectangle from (0,0) to (100,100), the line (-10,0)-(10,20) has its
// first end moved to (0,10). The ends are changed in place and may already have moved when the
// result is false.
bool ClipLineToRect(int& x1, int& y1, int& x2, int& y2, int clipLeft, int clipTop, int clipRight, int clipBottom) {
    auto code = [&](int x, int y) {
        int c = 0;
        if (y > clipBottom) c |= 1;
        if (y < clipTop) c |= 2;
        if (x < clipLeft) c |= 4;
        if (x > clipRight) c |= 8;
        return c;
    };
    int c1 = code(x1, y1), c2 = code(x2, y2);
    // Each step puts one end onto an edge, so the loop ends after a few rounds; the bound only
    // guards against arithmetic that could not settle.
    for (int guard = 0; (c1 | c2) && guard < 16; ++guard) {
        // A shared bit means both ends lie beyond the same edge, so no part can be inside. Passing
        // this test also keeps the divisors below from being zero, as the other end is not beyond
        // the edge being cut.
        if (c1 & c2) return false;
        const bool first = c1 != 0;
        const int c = first ? c1 : c2;
        // The products of two 33-bit differences need more than 64 bits.
        using Wide = __int128;
        Wide x = 0, y = 0;
        if (c & 3) {
            const int edge = (c & 1) ? clipBottom : clipTop;
            x = x1 + (Wide(edge) - y1) * (Wide(x2) - x1) / (Wide(y2) - y1);
            y = edge;
        } else {
            const int edge = (c & 8) ? clipRight : clipLeft;
            y = y1 + (Wide(edge) - x1) * (Wide(y2) - y1) / (Wide(x2) - x1);
            x = edge;
        }
        // Only the moved end changes, so only its code is computed again. The cut point lies
        // between the old ends and therefore fits an int.
        if (first) {
            x1 = static_cast<int>(x);
            y1 = static_cast<int>(y);
            c1 = code(x1, y1);
        } else {
            x2 = static_cast<int>(x);
            y2 = static_cast<int>(y);
            c2 = code(x2, y2);
        }
    }
    return !(c1 | c2);
}

// Takes page coordinates without adding the origin. Four values of -1 restore the full page;
// otherwise the corners may come in any order and are limited to the page. On a 640-pixel page, x
// values 700 and -5 give columns 0 to 639.
void GFXPage::SetClip(int x1, int y1, int x2, int y2) {
    if (x1 == -1 && y1 == -1 && x2 == -1 && y2 == -1) {
        clipLeft = 0;
        clipTop = 0;
        clipRight = width - 1;
        clipBottom = height - 1;
        return;
    }
    auto limit = [](int v, int size) { return v < 0 ? 0 : (v >= size ? size - 1 : v); };
    clipLeft = limit(std::min(x1, x2), width);
    clipRight = limit(std::max(x1, x2), width);
    clipTop = limit(std::min(y1, y2), height);
    clipBottom = limit(std::max(y1, y2), height);
}

// Turns a 0x00RRGGBB colour into a pixel value. Palette depths have no direct equivalent and give
// 0.
uint32_t GFXPage::MapColor(uint32_t rgb) const {
    switch (depth) {
    case 15:
        return RgbTo555(rgb);
    case 16:
        return RgbTo565(rgb);
    case 24:
    case 32:
        return rgb;
    default:
        return 0;
    }
}

// Expects components already in the pixel's own range, not 0 to 255 at every depth. At 16 bits red
// and blue run to 31 and green to 63, so 31, 63, 31 gives 0xFFFF. Only 32 bits keeps the alpha
// value.
uint32_t GFXPage::PackColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a) const {
    switch (depth) {
    case 15:
        return (r << 10 & 0x7FFF) | (g << 5 & 0x3FF) | (b & 0x1F);
    case 16:
        return ((r << 11) | (g << 5 & 0x7FF) | (b & 0x1F)) & 0xFFFF;
    case 24:
        return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
    case 32:
        return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF) | a << 24;
    default:
        return 0;
    }
}

MemoryPage::~MemoryPage() {
    delete[] memory;
    ClearDescription();
}

bool MemoryPage::Create(int w, int h, int d) {
    const int p = PitchFor(w, d);
    // Checked before the old memory is freed, so invalid arguments leave the present page as it
    // was.
    if (p < 0 || w < 0 || h < 0) return false;
    delete[] memory;
    // Exactly the page's bytes, so that a drawing overrun is caught rather than absorbed.
    memory = new (std::nothrow) uint8_t[static_cast<size_t>(p) * h]();
    if (!memory) return false;
    SetSize(w, h, d);
    data = memory;
    if (d == 15 || d == 16) formatFlags = 0;
    return true;
}

// Here alpha is the weight of a, from 0 for all b to 255 for all a, and the top byte is blended
// like the others. Channel values 200 and 100 at alpha 128 give 38300 / 255 = 150.
uint32_t BlendColor(uint32_t a, uint32_t b, int alpha) {
    if (a == b || alpha <= 0) return b;
    if (alpha >= 255) return a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        out |= ((ca * alpha + cb * (255 - alpha)) / 255) << shift;
    }
    return out;
}

// The top byte is kept unscaled. Percentages above 100 brighten, so the limit is needed: 200 at
// 150 percent is 300 and becomes 255 instead of spilling into the next channel.
uint32_t ScaleColor(uint32_t colour, int percent) {
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int v = static_cast<int>(colour >> shift & 0xFF) * percent / 100;
        v = std::clamp(v, 0, 255);
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

// The percentage is the weight of b, the reverse of BlendColor. Channel values 100 and 200 at 25
// percent give 125. It should lie within 0 to 100, since the mask wraps a result that leaves the
// byte instead of limiting it.
uint32_t MixColor(uint32_t a, uint32_t b, int percent) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        out |= static_cast<uint32_t>((ca * (100 - percent) + cb * percent) / 100 & 0xFF) << shift;
    }
    return out;
}

// Treats 255 as one, so white with a full top byte leaves the other colour unchanged and can be
// returned early. Values of 128 and 128 give 64, as the division rounds down.
uint32_t MultiplyColor(uint32_t a, uint32_t b) {
    if (b == 0xFFFFFFFFu) return a;
    if (a == 0xFFFFFFFFu) return b;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((a >> shift & 0xFF) * (b >> shift & 0xFF) / 255) << shift;
    return out;
}

// Exchanges the lowest and third bytes and keeps the other two: 0x00112233 becomes 0x00332211.
// Applying it twice restores the colour.
uint32_t SwapRedBlue(uint32_t c) {
    return (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16;
}
uint32_t Expand555(uint32_t p) {
    return Rgb555ToRgb(p);
}
uint32_t Expand565(uint32_t p) {
    return Rgb565ToRgb(p);
}

// The casts keep just the low byte of each shifted value, so the top byte of the colour is
// dropped.
void SplitColor(uint32_t c, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = static_cast<uint8_t>(c >> 16);
    g = static_cast<uint8_t>(c >> 8);
    b = static_cast<uint8_t>(c);
}

} // namespace Nuvo::Graphic
