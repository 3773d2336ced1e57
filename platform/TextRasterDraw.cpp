// Measuring and drawing text, the same on every system; the glyphs come from the system's
// rasteriser (TextRaster::GlyphOf).
#include "platform/TextRaster.h"

#include "platform/TextRasterPixels.h"

#include <algorithm>

namespace platform {

using namespace textraster;

// Without an open font the extent is zero; an empty text still has the full cell height. Iterating
// as unsigned char keeps bytes from 128 up as valid glyph indexes.
TextExtent TextRaster::Measure(const std::string& text) const {
    TextExtent e;
    if (!IsOpen()) return e;
    for (unsigned char c : text)
        e.width += GlyphOf(c).advance;
    e.height = CellHeight();
    return e;
}

TextExtent TextRaster::MeasureChar(uint8_t code) const {
    return Measure(std::string(1, static_cast<char>(code)));
}

void TextRaster::Draw(const TextTarget& target, int x, int y, const std::string& text, uint32_t color,
                      bool opaque, uint32_t background) const {
    int bpp = BytesPerPixel(target.depth);
    // An unknown depth has 0 bytes per pixel and draws nothing, as does a pitch too short for a
    // row.
    if (!IsOpen() || target.pixels == nullptr || bpp == 0 || target.width <= 0 || target.height <= 0 ||
        target.pitch < target.width * bpp)
        return;
    auto* base = static_cast<uint8_t*>(target.pixels);
    const uint32_t ink = Encode(color, target.depth);

    // The background of the whole text is painted before any glyph, so a glyph reaching into its
    // neighbour's cell isn't cut off. The rectangle is clipped once: x -5 and width 40 on a target
    // 30 wide fill columns 0 to 29.
    if (opaque) {
        TextExtent e = Measure(text);
        const uint32_t paper = Encode(background, target.depth);
        int x0 = std::max(0, x), x1 = std::min(target.width, x + e.width);
        int y0 = std::max(0, y), y1 = std::min(target.height, y + e.height);
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px)
                WritePixel(base + py * target.pitch + px * bpp, bpp, paper);
    }

    // At depth 8 pixels are palette indexes, and mixing two indexes would give an unrelated
    // colour.
    const bool blend = Antialiased() && target.depth != 8;
    int pen = x;
    const int baseline = y + Ascent();
    for (unsigned char c : text) {
        const Glyph& g = GlyphOf(c);
        for (int row = 0; row < g.rows; ++row) {
            // With y 10, ascent 18 and a glyph top of 14, the first row lands on 10 + 18 - 14 =
            // 14.
            int py = baseline - g.top + row;
            if (py < 0 || py >= target.height) continue;
            for (int col = 0; col < g.width; ++col) {
                int px = pen + g.left + col;
                if (px < 0 || px >= target.width) continue;
                int cov = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (cov == 0) continue;
                uint8_t* p = base + py * target.pitch + px * bpp;
                if (!blend || cov == 255) {
                    // Without blending, coverage of at least half becomes solid ink and the rest
                    // is left alone.
                    if (blend || cov >= 128) WritePixel(p, bpp, ink);
                    continue;
                }
                // Mixing happens in 8-bit channels, so the pixel is expanded from the target's
                // depth and packed again.
                uint32_t under = Decode(ReadPixel(p, bpp), target.depth);
                WritePixel(p, bpp, Encode(Blend(under, color & 0xFFFFFF, cov), target.depth));
            }
        }
        // Advances for clipped glyphs too, so text starting left of the target keeps its spacing.
        pen += g.advance;
    }
}

} // namespace platform
