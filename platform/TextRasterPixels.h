/*
 * Holds the glyph bitmap format and the pixel arithmetic used to draw it into memory of different
 * depths. A colour is packed for a depth and then stored by byte count; for smooth edges the
 * stored pixel is read, expanded to 0x00RRGGBB, mixed with the text colour and packed again. Depth
 * and byte count are separate arguments because depths 15 and 16 share a size but not a layout.
 */
#pragma once
// What the text rasterisers of every backend share: a rasterised glyph and the pixel reading,
// writing and blending of the page depths they draw into.

#include <cstdint>
#include <vector>

namespace platform::textraster {

struct Glyph {
    // Set even when rendering failed, so it means tried, not drawable.
    bool loaded = false;
    int advance = 0;
    int left = 0; // bitmap offset from the pen
    int top = 0;  // bitmap top above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage; // width * rows, 0..255
};

// Low bits are cut off, not rounded: 0xFF8040 at depth 16 becomes 0xFC08. At depth 8 the value is
// already a palette index, so only its low byte counts.
inline uint32_t Encode(uint32_t rgb, int depth) {
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    switch (depth) {
    case 15:
        return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case 16:
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case 8:
        return rgb & 0xFF;
    default:
        return rgb & 0xFFFFFF;
    }
}

// The top bits are repeated in the low ones, so 31 becomes 255 and 16 becomes 132. Encoding the
// result again gives the same pixel at depths 15 and 16.
inline uint32_t Decode(uint32_t value, int depth) {
    switch (depth) {
    case 15: {
        uint32_t r = (value >> 10) & 31, g = (value >> 5) & 31, b = value & 31;
        return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    }
    case 16: {
        uint32_t r = (value >> 11) & 31, g = (value >> 5) & 63, b = value & 31;
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    default:
        return value & 0xFFFFFF;
    }
}

inline int BytesPerPixel(int depth) {
    switch (depth) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

// Assembles bytes lowest first, so neither alignment nor the host's byte order matters.
inline uint32_t ReadPixel(const uint8_t* p, int bpp) {
    switch (bpp) {
    case 1:
        return p[0];
    case 2:
        return static_cast<uint32_t>(p[0] | (p[1] << 8));
    case 3:
        return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    default:
        return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
    }
}

// The counterpart of ReadPixel. It writes exactly bpp bytes, so at 3 bytes the next pixel stays
// untouched.
inline void WritePixel(uint8_t* p, int bpp, uint32_t v) {
    switch (bpp) {
    case 1:
        p[0] = static_cast<uint8_t>(v);
        break;
    case 2:
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        break;
    case 3:
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        break;
    default:
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
        break;
    }
}

inline uint32_t Blend(uint32_t under, uint32_t over, int alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = static_cast<int>((under >> shift) & 0xFF), b = static_cast<int>((over >> shift) & 0xFF);
        // Adding 127 rounds to nearest. Alpha 0 returns under and 255 returns over exactly; 100
        // and 200 at alpha 128 give 38427 / 255 = 150.
        out |= static_cast<uint32_t>((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}

} // namespace platform::textraster
