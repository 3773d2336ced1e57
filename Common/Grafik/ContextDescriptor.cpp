/*
 * Draws into and copies between pixel buffers of 1, 2, 4, 8, 15, 16, 24 and 32 bits per pixel.
 * Templates written per depth do the raw row work, and BuildTable stores pointers to them in
 * prims, leaving an entry null where a depth has no routine, so callers test an entry before using
 * it. Public drawing calls clip first and then pass native colour values or in-range coordinates
 * on. A typical area copy runs Reconcile, which converts the source context itself to the target's
 * format, then ClipAgainst, then a row or pixel routine. Whenever depth or size changes, the clip
 * and the table must be renewed.
 */
#include "Common/Grafik/ContextDescriptor.h"

#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/GfxLog.h"
#include "Common/Grafik/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstring>

namespace Nuvo::Graphic {

namespace {

// Entries are three bytes with red first, so the bytes 10, 20, 30 give 0x0A141E. An index past the
// end gives black. The count is tested for being positive before the cast, because a negative
// count would turn into a huge unsigned limit.
uint32_t PaletteRGB(const Palette& palette, uint32_t index) {
    if (palette.GetCount() <= 0 || index >= static_cast<uint32_t>(palette.GetCount())) return 0;
    const uint8_t* e = palette.GetEntries() + index * 3;
    return static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
}

// Raw pixel access of one depth on a row.
template <int D> uint32_t Rd(const uint8_t* row, int x) {
    // Pixels smaller than a byte are packed from the high bits down. At depth 1, x = 10 lies in
    // byte 1 and is shifted by 5; at depth 2, x = 5 lies in byte 1 and is shifted by 4.
    if constexpr (D == 1)
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    else if constexpr (D == 2)
        return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    else if constexpr (D == 4)
        return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
    else if constexpr (D == 8)
        return row[x];
    else if constexpr (D == 15 || D == 16) {
        // memcpy reads the value in the machine's byte order without needing an aligned address.
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        return v;
    } else if constexpr (D == 24)
        return static_cast<uint32_t>(row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16);
    else {
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
}

// Counterpart of Rd: whatever is written here must read back the same there. Depths below 8 read
// the byte, change their own bits and write it back, so neighbouring pixels survive, and v is cut
// to the pixel's width.
template <int D> void Wr(uint8_t* row, int x, uint32_t v) {
    if constexpr (D == 1) {
        // For x = 10 the bit is 0x20 in byte 1.
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((v & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
    } else if constexpr (D == 2) {
        const int shift = 6 - 2 * (x & 3);
        row[x >> 2] = static_cast<uint8_t>((row[x >> 2] & ~(3 << shift)) | (v & 3) << shift);
    } else if constexpr (D == 4) {
        uint8_t& b = row[x >> 1];
        // Even columns use the high half: writing 9 at x = 0 over 0x34 gives 0x94.
        b = static_cast<uint8_t>((x & 1) ? (b & 0xF0) | (v & 15) : (b & 0x0F) | (v & 15) << 4);
    } else if constexpr (D == 8)
        row[x] = static_cast<uint8_t>(v);
    else if constexpr (D == 15 || D == 16) {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(row + x * 2, &w, 2);
    } else if constexpr (D == 24) {
        // The lowest byte goes first, so a 0xRRGGBB value lies in memory as blue, green, red. Rd
        // puts the bytes together in the same order.
        row[x * 3] = static_cast<uint8_t>(v);
        row[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
    } else
        std::memcpy(row + x * 4, &v, 4);
}

// Depth 15 is stored in two bytes although 15 / 8 is 1. Below 8 the result is 0, so only depths
// with whole-byte pixels may use this for offsets or sizes.
template <int D> constexpr int Bytes() {
    return D == 15 ? 2 : D / 8;
}

// The product is formed in ptrdiff_t, so a tall buffer with a long pitch does not overflow int.
// There is no range check, and a const context still yields writable pixels.
uint8_t* Row(const ContextDescriptor& c, int y) {
    return c.data + static_cast<ptrdiff_t>(y) * c.pitch;
}

// Turns a stored value into RGB. Depths up to 8 look it up in the context's palette, and 32 bits
// pass through with the top byte intact, which is why callers that need plain RGB mask with
// 0xFFFFFF.
template <int D> uint32_t NativeToRGB(const ContextDescriptor& c, uint32_t v) {
    if constexpr (D <= 8)
        return PaletteRGB(c.palette, v);
    else if constexpr (D == 15)
        return Rgb555ToRgb(v);
    else if constexpr (D == 16)
        return Rgb565ToRgb(v);
    else if constexpr (D == 24)
        return v & 0xFFFFFF;
    else
        return v;
}

// Reverse of NativeToRGB, but lossy: 15 and 16 bits drop low colour bits, and palette depths take
// the index FindColor returns, or 0 with an empty palette. MapColor makes the same choice at run
// time, so keep the two in agreement or colour keys stop matching.
template <int D> uint32_t RGBToNative(const ContextDescriptor& c, uint32_t rgb) {
    if constexpr (D <= 8)
        return c.palette.GetCount() ? static_cast<uint32_t>(c.palette.FindColor(rgb & 0xFFFFFF)) : 0;
    else if constexpr (D == 15)
        return RgbTo555(rgb);
    else if constexpr (D == 16)
        return RgbTo565(rgb);
    else if constexpr (D == 24)
        return rgb & 0xFFFFFF;
    else
        return rgb;
}

// Per-channel blend of two 0x00RRGGBB words: dst + (src - dst) * alpha / 255.
uint32_t BlendRGB(uint32_t dst, uint32_t src, int alpha) {
    // The top byte of the result stays 0, so 32-bit callers that want to keep an alpha byte must
    // add it themselves.
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const int d = dst >> s & 0xFF, v = src >> s & 0xFF;
        // With d = 100, v = 200 and alpha 128 this gives 38300 / 255 = 150. Alpha 0 returns d and
        // 255 returns v exactly; alpha must lie within 0 to 255, or a weight turns negative.
        out |= static_cast<uint32_t>((d * (255 - alpha) + v * alpha) / 255) << s;
    }
    return out;
}

// Takes a native value, not RGB, and checks nothing: the caller must have tested x and y against
// the buffer or the clip.
template <int D> void PutDirect(ContextDescriptor& c, int x, int y, uint32_t native) {
    Wr<D>(Row(c, y), x, native);
}

template <int D> uint32_t GetRGB(const ContextDescriptor& c, int x, int y) {
    return NativeToRGB<D>(c, Rd<D>(Row(c, y), x));
}

// Both ends are included, and x1 <= x2 must hold within the row, which HLine ensures before
// calling. The colour is converted once for the whole span.
template <int D> void HLineP(ContextDescriptor& c, int x1, int x2, int y, uint32_t rgb) {
    const uint32_t v = RGBToNative<D>(c, rgb);
    uint8_t* row = Row(c, y);
    if constexpr (D < 8) {
        constexpr int per = 8 / D;
        // One byte filled with copies of the pixel. Multiplying by 17 doubles a nibble (5 becomes
        // 0x55), and multiplying by 85 repeats two bits four times (2 becomes 0xAA).
        uint8_t fill;
        if constexpr (D == 4)
            fill = static_cast<uint8_t>((v & 15) * 17);
        else if constexpr (D == 2)
            fill = static_cast<uint8_t>((v & 3) * 85);
        else
            fill = (v & 1) ? 0xFF : 0x00;
        // The span is split into leading pixels up to a byte boundary, trailing pixels after the
        // last full byte, and whole bytes between them. At depth 4 from 3 to 8, pixel 3 and pixel
        // 8 are written singly and memset covers the two bytes holding 4 to 7.
        int x = x1;
        while (x <= x2 && x % per)
            Wr<D>(row, x++, v);
        // If the first loop has already used up the span, x is past x2, so neither this loop nor
        // the memset runs.
        int end = x2;
        while (end >= x && (end + 1) % per)
            Wr<D>(row, end--, v);
        if (end >= x) std::memset(row + x / per, fill, static_cast<size_t>((end - x + 1) / per));
    } else if constexpr (D == 8)
        std::memset(row + x1, static_cast<int>(v & 0xFF), static_cast<size_t>(x2 - x1 + 1));
    else if constexpr (D == 15 || D == 16) {
        uint16_t* p = reinterpret_cast<uint16_t*>(row) + x1;
        std::fill(p, p + (x2 - x1 + 1), static_cast<uint16_t>(v));
    } else if constexpr (D == 24) {
        // A three-byte pixel has no matching integer type for std::fill, so the pixels are written
        // one at a time.
        for (int x = x1; x <= x2; ++x)
            Wr<24>(row, x, v);
    } else {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + x1;
        std::fill(p, p + (x2 - x1 + 1), v);
    }
}

// Moves raw bytes, so both pixels must have the same format. The pointers address the pixel
// itself, not the start of its row.
template <int D> void CopyPixel(uint8_t* dst, const uint8_t* src) {
    std::memcpy(dst, src, Bytes<D>());
}

template <int D> void BlendPixel(uint8_t* dst, const uint8_t* src, int alpha) {
    // An empty context only to satisfy the converters' signatures. This works because FillTable
    // installs BlendPixel for depths from 15 up, whose conversions never look at the palette.
    ContextDescriptor dummy;
    const uint32_t d = NativeToRGB<D>(dummy, Rd<D>(dst, 0));
    const uint32_t s = NativeToRGB<D>(dummy, Rd<D>(src, 0));
    // At 32 bits the target's own top byte is put back, since BlendRGB leaves it 0. The old value
    // is read while the argument is built, before Wr overwrites it.
    Wr<D>(dst, 0,
          RGBToNative<D>(dummy, BlendRGB(d, s, alpha)) | (D == 32 ? (Rd<D>(dst, 0) & 0xFF000000u) : 0));
}

// The mask acts as a switch here: any value but 0 copies the pixel whole, without mixing.
template <int D> void MaskedCopyPixel(uint8_t* dst, const uint8_t* src, uint8_t mask) {
    if (mask) std::memcpy(dst, src, Bytes<D>());
}

template <int D>
void CopyRow(ContextDescriptor& c, int x, int y, int n, int dstX, int dstY, ContextDescriptor& t) {
    if constexpr (D >= 8) {
        // memmove rather than memcpy, because source and target can be the same context and the
        // two stretches of a row may overlap.
        std::memmove(Row(t, dstY) + dstX * Bytes<D>(), Row(c, y) + x * Bytes<D>(),
                     static_cast<size_t>(n) * Bytes<D>());
    } else {
        // Source and target columns may sit at different bit positions within their bytes, so
        // depths below 8 go pixel by pixel.
        const uint8_t* s = Row(c, y);
        uint8_t* d = Row(t, dstY);
        for (int i = 0; i < n; ++i)
            Wr<D>(d, dstX + i, Rd<D>(s, x + i));
    }
}

// The key is a native value, prepared with MapColor by the caller; pixels equal to it leave the
// target untouched.
template <int D>
void KeyedCopyRow(ContextDescriptor& c, int x, int y, int n, int dstX, int dstY, uint32_t key,
                  ContextDescriptor& t) {
    const uint8_t* s = Row(c, y);
    uint8_t* d = Row(t, dstY);
    // At 32 bits the top byte takes part in the comparison, so a pixel 0xFFFF00FF does not match a
    // key of 0x00FF00FF. At 24 bits stray high bits in the key are ignored.
    const uint32_t mask = D == 24 ? 0xFFFFFF : 0xFFFFFFFF;
    for (int i = 0; i < n; ++i) {
        const uint32_t v = Rd<D>(s, x + i);
        if ((v & mask) != (key & mask)) Wr<D>(d, dstX + i, v);
    }
}

// One alpha for the whole area. The byte offsets rely on Bytes, so this suits only depths with
// whole-byte pixels; FillTable uses it from 15 up.
template <int D>
void BlendArea(ContextDescriptor& c, int x, int y, int w, int h, int dstX, int dstY, int alpha,
               ContextDescriptor& t) {
    for (int j = 0; j < h; ++j) {
        const uint8_t* s = Row(c, y + j) + x * Bytes<D>();
        uint8_t* d = Row(t, dstY + j) + dstX * Bytes<D>();
        for (int i = 0; i < w; ++i)
            BlendPixel<D>(d + i * Bytes<D>(), s + i * Bytes<D>(), alpha);
    }
}

// Palette indexes cannot be mixed as numbers, so each pixel is read as RGB, blended by
// PutPixelAlpha and mapped back to an index. Both calls also check the clip again.
void GenericBlendArea(ContextDescriptor& c, int x, int y, int w, int h, int dstX, int dstY, int alpha,
                      ContextDescriptor& t) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            t.PutPixelAlpha(dstX + i, dstY + j, c.GetPixel(x + i, y + j), alpha);
}

// The mask is read at the source's coordinates, not the target's, so it must cover the source
// rectangle. The key is 64 bits wide so that -1 can mean no key while all 32-bit values remain
// usable.
template <int D>
void MaskRows(ContextDescriptor& c, int x, int y, int w, int h, int dstX, int dstY, int alpha,
              const ContextDescriptor& mask, ContextDescriptor& t, int64_t key) {
    for (int j = 0; j < h; ++j) {
        const uint8_t* s = Row(c, y + j);
        const uint8_t* m = Row(mask, y + j);
        uint8_t* d = Row(t, dstY + j);
        for (int i = 0; i < w; ++i) {
            const uint32_t v = Rd<D>(s, x + i);
            if (key >= 0 && v == static_cast<uint32_t>(key)) continue;
            // The overall alpha scales the mask: alpha 200 with a mask byte of 128 gives 25600 /
            // 255 = 100.
            const int a = alpha * m[x + i] / 255;
            if (a <= 0) continue;
            if constexpr (D <= 8) {
                // Without mixing of indexes, a pixel is either taken whole from half strength
                // upward or left out.
                if (a >= 128) Wr<D>(d, dstX + i, v);
            } else {
                const uint32_t old = NativeToRGB<D>(t, Rd<D>(d, dstX + i));
                Wr<D>(d, dstX + i, RGBToNative<D>(t, BlendRGB(old, NativeToRGB<D>(c, v), a)));
            }
        }
    }
}

template <int D>
void KeyedBlendRows(ContextDescriptor& c, int x, int y, int w, int h, int dstX, int dstY, int alpha,
                    uint32_t keyRGB, ContextDescriptor& t) {
    // Converted once, so the test below compares stored values and the key has gone through the
    // same rounding as the pixels.
    const uint32_t key = RGBToNative<D>(c, keyRGB);
    for (int j = 0; j < h; ++j) {
        const uint8_t* s = Row(c, y + j);
        uint8_t* d = Row(t, dstY + j);
        for (int i = 0; i < w; ++i) {
            const uint32_t v = Rd<D>(s, x + i);
            if (v == key) continue;
            // Full strength writes the stored value unchanged, which avoids the round trip through
            // RGB and, at 32 bits, keeps the source's top byte.
            if (alpha >= 255)
                Wr<D>(d, dstX + i, v);
            else {
                const uint32_t old = NativeToRGB<D>(t, Rd<D>(d, dstX + i));
                Wr<D>(d, dstX + i, RGBToNative<D>(t, BlendRGB(old, NativeToRGB<D>(c, v), alpha)));
            }
        }
    }
}

// Reads each pixel back as RGB, mixes it with the fill colour and stores it again. The rectangle
// must already be clipped, which FillBlend does.
template <int D> void BlendFill(ContextDescriptor& c, int x, int y, int w, int h, uint32_t rgb, int alpha) {
    for (int j = 0; j < h; ++j) {
        uint8_t* d = Row(c, y + j);
        for (int i = 0; i < w; ++i) {
            const uint32_t old = NativeToRGB<D>(c, Rd<D>(d, x + i));
            Wr<D>(d, x + i, RGBToNative<D>(c, BlendRGB(old, rgb, alpha)));
        }
    }
}

// Nearest-neighbour stretch through an 8-bit mask, in 16.16 fixed-point steps.
void ScaledMaskBlit(ContextDescriptor& c, int srcW, int srcH, int dstX, int dstY, int dstW, int dstH,
                    int alpha, const ContextDescriptor& mask, ContextDescriptor& t) {
    // Source pixels per target pixel. From 100 to 200 pixels the step is 32768, so target column 3
    // reads source column 98304 >> 16 = 1. The division rounds down, so the last position stays
    // below srcW, and 64 bits keep the product from overflowing.
    const long long stepX = 65536LL * srcW / dstW, stepY = 65536LL * srcH / dstH;
    long long sy = 0;
    for (int j = 0; j < dstH; ++j, sy += stepY) {
        long long sx = 0;
        for (int i = 0; i < dstW; ++i, sx += stepX) {
            const int px = static_cast<int>(sx >> 16), py = static_cast<int>(sy >> 16);
            const int a = alpha * static_cast<int>(mask.GetDirectPixel(px, py)) / 255;
            // There is no clipping before this point: PutPixelAlpha drops pixels outside the
            // target's clip.
            if (a > 0) t.PutPixelAlpha(dstX + i, dstY + j, c.Primitives().getRGB(c, px, py) & 0xFFFFFF, a);
        }
    }
}

// Installs what depth D supports and leaves the other entries null; the public method that needs a
// null entry then returns without drawing. The compile-time tests also keep unsuitable templates
// from being built, such as CopyPixel for depth 1, which would copy 0 bytes.
template <int D> void FillTable(ContextPrimitives& p) {
    p.putDirect = PutDirect<D>;
    p.hLine = HLineP<D>;
    p.getRGB = GetRGB<D>;
    p.copyRow = CopyRow<D>;
    if constexpr (D >= 8) {
        p.copyPixel = CopyPixel<D>;
        p.maskedCopyPixel = MaskedCopyPixel<D>;
    }
    if constexpr (D >= 15) {
        p.blendPixel = BlendPixel<D>;
        p.blendArea = BlendArea<D>;
        p.keyedBlendRows = KeyedBlendRows<D>;
    } else {
        p.blendArea = GenericBlendArea;
    }
    if constexpr (D >= 4) {
        p.maskRows = MaskRows<D>;
        p.keyedCopyRow = KeyedCopyRow<D>;
    }
    if constexpr (D == 15 || D == 16) p.blendFill = BlendFill<D>;
    if constexpr (D == 15 || D == 24 || D == 32) p.scaledMaskBlit = ScaledMaskBlit;
}

} // namespace

ContextDescriptor::ContextDescriptor() = default;

ContextDescriptor::ContextDescriptor(const Image& image, int x, int y, int w, int h, const Palette* pal) {
    ViewImage(image, x, y, w, h, pal);
}

// Makes the context a window onto the image's own pixels rather than a copy, so drawing changes
// the image, and the image's buffer must outlive the context. If the image has no data or no
// matching format, the context is left as it was.
void ContextDescriptor::ViewImage(const Image& image, int x, int y, int w, int h, const Palette* pal) {
    const int depthBits = image.GetDepth();
    const PixelFormat f = FormatFromDepth(depthBits);
    if (!image.GetData() || !f) return;
    // The position is clamped before the size is trimmed, so the remaining width and height cannot
    // be negative. A size of 0 means the full extent: with an image 100 wide, x = 90 and w = 0
    // give a width of 10.
    x = std::clamp(x, 0, image.GetWidth());
    y = std::clamp(y, 0, image.GetHeight());
    if (w == 0) w = image.GetWidth();
    if (h == 0) h = image.GetHeight();
    w = std::min(w, image.GetWidth() - x);
    h = std::min(h, image.GetHeight() - y);
    uint8_t* start = image.GetData() + static_cast<size_t>(y) * image.GetBytesPerLine() +
                     static_cast<size_t>(x) * BytesPerPixel(f);
    // The pitch is the image's full line length even when the view is narrower, since the next row
    // lies that far on.
    ImageData::SetData(w, h, image.GetBytesPerLine(), f, start);
    // Cleared first, so that a call without a palette does not keep one from an earlier image.
    palette.Clear();
    if (depthBits <= 8 && pal) palette = *pal;
    colorKey = image.GetRunList() ? image.GetTransparentColorRGB(pal) : 0;
    depth = depthBits;
    disabled = false;
    // Must follow SetData and the new depth: the clip is taken from width and height, the table
    // from depth.
    ResetClip();
    BuildTable();
}

ContextDescriptor::ContextDescriptor(const Image& image, const Palette* pal)
    : ContextDescriptor(image, 0, 0, 0, 0, pal) {}

ContextDescriptor::ContextDescriptor(const GFXPage& page, const Palette* pal) {
    AttachPage(&page, pal);
}

// The copy takes over depth and the disabled flag but not the clip, which starts again at the full
// area.
ContextDescriptor::ContextDescriptor(const ContextDescriptor& other) : ImageData(other) {
    pitch = other.pitch;
    if (ownsData && data && other.data) {
        // Keep the source's pitch: reallocate with it and copy the rows again.
        delete[] data;
        // The empty parentheses zero the buffer. Only bytesPerLine bytes of each row are copied
        // below, so padding up to the pitch would otherwise hold undefined bytes.
        data = new uint8_t[static_cast<size_t>(pitch) * std::max(0, height)]();
        for (int y = 0; y < height; ++y)
            std::memcpy(data + static_cast<size_t>(y) * pitch,
                        other.data + static_cast<size_t>(y) * other.pitch, bytesPerLine);
    }
    depth = other.depth;
    disabled = other.disabled;
    ResetClip();
    BuildTable();
}

ContextDescriptor& ContextDescriptor::operator=(const ContextDescriptor& other) {
    if (this == &other) return *this;
    // The context counts as disabled while the base class replaces its buffer; the flag then takes
    // the other's value. As in the copy constructor, the clip is reset instead of copied.
    disabled = true;
    ImageData::operator=(other);
    depth = other.depth;
    disabled = other.disabled;
    ResetClip();
    BuildTable();
    return *this;
}

ContextDescriptor::~ContextDescriptor() = default;

// Clip bounds are inclusive on all four sides. An empty context gets a right bound of -1, which
// lies left of clipLeft, so every clip test rejects.
void ContextDescriptor::ResetClip() {
    clipLeft = 0;
    clipTop = 0;
    clipRight = width - 1;
    clipBottom = height - 1;
}

void ContextDescriptor::BuildTable() {
    // Start from an empty table, so that no routine of an earlier depth remains. With an unknown
    // depth every entry stays null and the drawing methods that test them do nothing.
    prims = ContextPrimitives{};
    switch (depth) {
    case 1:
        FillTable<1>(prims);
        break;
    case 2:
        FillTable<2>(prims);
        break;
    case 4:
        FillTable<4>(prims);
        break;
    case 8:
        FillTable<8>(prims);
        break;
    case 15:
        FillTable<15>(prims);
        break;
    case 16:
        FillTable<16>(prims);
        break;
    case 24:
        FillTable<24>(prims);
        break;
    case 32:
        FillTable<32>(prims);
        break;
    default:
        GfxLog("ContextDescriptor: unknown depth %d", depth);
        break;
    }
}

// Leaves the disabled flag as it was, unlike CreateData, which enables the context. Any clip set
// earlier is replaced by the full area.
void ContextDescriptor::SetData(int w, int h, int p, PixelFormat f, void* memory) {
    ImageData::SetData(w, h, p, f, memory);
    depth = BitsPerPixel(f);
    ResetClip();
    BuildTable();
}

bool ContextDescriptor::CreateData(int w, int h, PixelFormat f, int p) {
    // On failure the method stops before depth, clip and table are touched.
    if (!ImageData::CreateData(w, h, f, p)) return false;
    depth = BitsPerPixel(f);
    ResetClip();
    disabled = false;
    BuildTable();
    return true;
}

// Empties and disables the context first; ViewImage enables it again only if the image is usable.
// True therefore means only that an image was given, not that there is something to draw on.
bool ContextDescriptor::AttachImage(const Image* image, const Palette* pal) {
    if (!image) return false;
    disabled = true;
    ImageData::SetData(0, 0, 0, 0, nullptr);
    ViewImage(*image, 0, 0, 0, 0, pal);
    return true;
}

// Coordinates become relative to the page's origin. A page 800 wide with its origin at 100 gives a
// context 700 wide whose column 0 is page column 100, and a page clip starting at 150 becomes 50.
bool ContextDescriptor::AttachPage(const GFXPage* page, const Palette* pal) {
    if (!page) return false;
    const PixelFormat f = FormatFromDepth(page->GetDepth());
    const int ox = page->GetOriginX(), oy = page->GetOriginY();
    const int bpp = BytesPerPixel(f);
    uint8_t* start = page->GetData();
    // The offset is added only to a real pointer, so a page without memory keeps a null pointer
    // and the test below disables the context.
    if (start) start += static_cast<ptrdiff_t>(oy) * page->GetPitch() + static_cast<ptrdiff_t>(ox) * bpp;
    ImageData::SetData(page->GetWidth() - ox, page->GetHeight() - oy, page->GetPitch(), f, start);
    if (page->GetDepth() <= 8 && pal) palette = *pal;
    depth = page->GetDepth();
    clipLeft = std::max(0, page->GetClipLeft() - ox);
    clipTop = std::max(0, page->GetClipTop() - oy);
    clipRight = std::min(page->GetClipRight() - ox, width - 1);
    clipBottom = std::min(page->GetClipBottom() - oy, height - 1);
    // width + ox is the page's full width again, so this finds a page clip that begins beyond the
    // page. The method still returns true then; drawing calls simply do nothing.
    disabled = (width + ox) < page->GetClipLeft() || (height + oy) < page->GetClipTop() || width <= 0 ||
               height <= 0 || !data;
    BuildTable();
    return true;
}

bool ContextDescriptor::ConvertSelfTo(PixelFormat f, int p, bool keyed, uint32_t keyRGB, int srcX, int srcY,
                                      int w, int h, uint32_t replaceRGB) {
    if (!ImageData::ConvertSelfTo(f, p, keyed, keyRGB, srcX, srcY, w, h, replaceRGB)) return false;
    // Read back from format after the conversion, since the base class has set it. The clip is
    // reset to the converted size, so a clip set earlier must be set again.
    depth = BitsPerPixel(format);
    ResetClip();
    BuildTable();
    return true;
}

bool ContextDescriptor::ConvertSelfToDepth(int d) {
    return ConvertSelfTo(FormatFromDepth(d));
}

// Checks the buffer's limits only: the clip and the disabled flag are ignored. The value is
// native, as from MapColor or GetDirectPixel.
void ContextDescriptor::PutDirectPixel(int x, int y, uint32_t native) {
    if (!data || x < 0 || y < 0 || x >= width || y >= height) return;
    if (!prims.putDirect) {
        GfxLog("ContextDescriptor::PutDirectPixel unsupported depth %d\n", depth);
        return;
    }
    prims.putDirect(*this, x, y, native);
}

uint32_t ContextDescriptor::GetDirectPixel(int x, int y) const {
    // Outside the buffer the answer is 0, so callers that read a mask this way treat the
    // surroundings as fully transparent. The clip plays no part.
    if (!data || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* row = Row(*this, y);
    switch (depth) {
    case 1:
        return Rd<1>(row, x);
    case 2:
        return Rd<2>(row, x);
    case 4:
        return Rd<4>(row, x);
    case 8:
        return Rd<8>(row, x);
    case 15:
    case 16:
        // Depth 15 and 16 share the same two-byte storage, so one reader serves both.
        return Rd<16>(row, x);
    case 24:
        return Rd<24>(row, x);
    case 32:
        return Rd<32>(row, x);
    default:
        GfxLog("ContextDescriptor::GetDirectPixel unsupported depth %d\n", depth);
        return 0;
    }
}

// Run-time form of RGBToNative, used for keys and single pixels. Because it depends on the current
// depth, the copy methods call it after Reconcile, which may change that depth.
uint32_t ContextDescriptor::MapColor(uint32_t rgb) const {
    switch (depth) {
    case 15:
        return RgbTo555(rgb);
    case 16:
        return RgbTo565(rgb);
    case 24:
        return rgb & 0xFFFFFF;
    case 32:
        return rgb;
    default:
        return palette.GetCount() ? static_cast<uint32_t>(palette.FindColor(rgb & 0xFFFFFF)) : 0;
    }
}

// The clip test is what allows putDirect to run unchecked, as the clip is kept within the buffer.
void ContextDescriptor::PutPixel(int x, int y, uint32_t rgb) {
    if (disabled || !data || !prims.putDirect) return;
    if (x < clipLeft || x > clipRight || y < clipTop || y > clipBottom) return;
    prims.putDirect(*this, x, y, MapColor(rgb));
}

// Reading obeys the clip too. A result of 0 may mean a black pixel, a point outside the clip or a
// disabled context.
uint32_t ContextDescriptor::GetPixel(int x, int y) const {
    if (disabled || !data || !prims.getRGB) return 0;
    if (x < clipLeft || x > clipRight || y < clipTop || y > clipBottom) return 0;
    return prims.getRGB(*this, x, y) & 0xFFFFFF;
}

void ContextDescriptor::PutPixelAlpha(int x, int y, uint32_t rgb, int alpha) {
    if (disabled || x < clipLeft || x > clipRight || y < clipTop || y > clipBottom) return;
    // The mix below divides by 256, so alpha 255 would not reach the new colour: from 0 to 255 it
    // would stop at 254. Full strength is therefore written directly.
    if (alpha > 254) {
        PutPixel(x, y, rgb);
        return;
    }
    if (alpha <= 0) return;
    const uint32_t e = GetPixel(x, y);
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const int ec = e >> s & 0xFF, rc = rgb >> s & 0xFF;
        // With ec = 200, rc = 100 and alpha 128 the change is -12800 >> 8 = -50, giving 150. The
        // result lies between the two values, so the cut to 8 bits below loses nothing.
        const int v = ec + (((rc - ec) * alpha) >> 8);
        out |= static_cast<uint32_t>(v & 0xFF) << s;
    }
    PutPixel(x, y, out);
}

// The ends may come in either order and both are drawn. After this clipping the depth routine can
// write without checks.
void ContextDescriptor::HLine(int x1, int x2, int y, uint32_t rgb) {
    if (disabled || !data || !prims.hLine) return;
    if (x1 > x2) std::swap(x1, x2);
    // The last test catches an empty clip, which would otherwise hand on a span whose end lies
    // before its start.
    if (y < clipTop || y > clipBottom || x2 < clipLeft || x1 > clipRight || clipLeft > clipRight) return;
    prims.hLine(*this, std::max(x1, clipLeft), std::min(x2, clipRight), y, rgb);
}

void ContextDescriptor::Line(int x1, int y1, int x2, int y2, uint32_t rgb) {
    if (disabled) return;
    // Nothing to step through beyond one edge of the clip; a very long line is clipped first.
    if ((x1 < clipLeft && x2 < clipLeft) || (x1 > clipRight && x2 > clipRight) || (y1 < clipTop && y2 < clipTop) ||
        (y1 > clipBottom && y2 > clipBottom))
        return;
    // Clipping may move the end points, so the distances below must be taken after it. Pixels that
    // still fall outside are dropped by PutPixel.
    if (IsLongLine(x1, y1, x2, y2) && !ClipLineToRect(x1, y1, x2, y2, clipLeft, clipTop, clipRight, clipBottom))
        return;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    PutPixel(x1, y1, rgb);
    if (dy < dx) {
        // The error term is doubled to stay in whole numbers. From (0,0) to (4,2) it starts at 0
        // and the line visits (1,1), (2,1), (3,2) and (4,2) after its first point.
        int e = 2 * dy - dx, y = y1;
        for (int x = x1; x != x2;) {
            x += sx;
            if (e < 0)
                e += 2 * dy;
            else {
                e += 2 * dy - 2 * dx;
                y += sy;
            }
            PutPixel(x, y, rgb);
        }
    } else {
        // Steep and exactly diagonal lines step along y instead, so no row is left empty. For a
        // single point the loop does not run and only the first PutPixel draws.
        int e = 2 * dx - dy, x = x1;
        for (int y = y1; y != y2;) {
            y += sy;
            if (e < 0)
                e += 2 * dx;
            else {
                e += 2 * dx - 2 * dy;
                x += sx;
            }
            PutPixel(x, y, rgb);
        }
    }
}

// Each step along the longer axis colours two neighbouring pixels, weighted by how close the exact
// line runs to each. The ends are drawn at full strength and left out of the loops.
void ContextDescriptor::AntialiasedLine(int x1, int y1, int x2, int y2, uint32_t rgb) {
    if (disabled) return;
    // Lines along an axis hit whole pixels, so there is nothing to smooth.
    if (x1 == x2 || y1 == y2) {
        Line(x1, y1, x2, y2, rgb);
        return;
    }
    PutPixel(x1, y1, rgb);
    PutPixel(x2, y2, rgb);
    const int dx = x2 - x1, dy = y2 - y1;
    if (std::abs(dx) >= std::abs(dy)) {
        // Swapping both pairs lets the loop count upward; the line itself stays the same.
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // Slope in 16.16 steps, taken after the swap so that its sign fits the new direction. From
        // (0,0) to (4,2) it is 32768, so at x = 1 the fraction f is 128 and the two rows get
        // weights 127 and 128.
        const long long s = static_cast<long long>(y2 - y1) * 65536 / std::abs(x2 - x1);
        long long yy = static_cast<long long>(static_cast<uint16_t>(y1)) << 16;
        for (int x = x1 + 1; x < x2; ++x) {
            yy += s;
            const int f = static_cast<int>((yy >> 8) & 0xFF);
            PutPixelAlpha(x, static_cast<int>(yy >> 16), rgb, 255 - f);
            PutPixelAlpha(x, static_cast<int>(yy >> 16) + 1, rgb, f);
        }
    } else {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const long long s = static_cast<long long>(x2 - x1) * 65536 / std::abs(y2 - y1);
        long long xx = static_cast<long long>(static_cast<uint16_t>(x1)) << 16;
        for (int y = y1 + 1; y < y2; ++y) {
            xx += s;
            const int f = static_cast<int>((xx >> 8) & 0xFF);
            PutPixelAlpha(static_cast<int>(xx >> 16), y, rgb, 255 - f);
            PutPixelAlpha(static_cast<int>(xx >> 16) + 1, y, rgb, f);
        }
    }
}

// The size is the outer one, so the far edges lie at x + w - 1 and y + h - 1. Corners are drawn
// twice, which does not matter with an opaque colour.
void ContextDescriptor::Rectangle(int x, int y, int w, int h, uint32_t rgb) {
    if (w <= 0 || h <= 0) return;
    HLine(x, x + w - 1, y, rgb);
    HLine(x, x + w - 1, y + h - 1, rgb);
    Line(x, y, x, y + h - 1, rgb);
    Line(x + w - 1, y, x + w - 1, y + h - 1, rgb);
}

void ContextDescriptor::Box(int x, int y, int w, int h, uint32_t rgb) {
    // Only the rows inside the clip are visited.
    const long long first = std::max<long long>(0, static_cast<long long>(clipTop) - y);
    // One past the last row to draw. With y = -990, h = 1000 and a clip from 0 to 99, j runs from
    // 990 to 999: ten rows instead of a thousand. The 64-bit sums keep extreme coordinates from
    // overflowing.
    const long long last = std::min<long long>(h, static_cast<long long>(clipBottom) - y + 1);
    for (long long j = first; j < last; ++j)
        HLine(x, x + w - 1, static_cast<int>(y + j), rgb);
}

void ContextDescriptor::FillBlend(int x, int y, int w, int h, uint32_t rgb, int alpha) {
    if (disabled || !data || !prims.blendFill) return;
    // The far corner must be worked out before x and y are moved to the clip. With x = -5 and w =
    // 10, x2 is 4, and after moving x to 0 five columns remain.
    int x2 = std::min(x + w - 1, clipRight), y2 = std::min(y + h - 1, clipBottom);
    x = std::max(x, clipLeft);
    y = std::max(y, clipTop);
    if (x > x2 || y > y2) return;
    prims.blendFill(*this, x, y, x2 - x + 1, y2 - y + 1, rgb, alpha);
}

// Walks one quarter of the outline in whole numbers and mirrors it into the other three. n is the
// half width at row offset dy and shrinks from |rx| to 0; err decides whether to step a row, a
// column or both. Radii of 2 give the offsets (2,0), (1,1) and (0,2).
void ContextDescriptor::Ellipse(int cx, int cy, int rx, int ry, uint32_t rgb) {
    long long n = std::abs(rx), b = std::abs(ry);
    const long long a = std::abs(rx);
    PutPixel(static_cast<int>(cx + n), cy, rgb);
    PutPixel(static_cast<int>(cx - n), cy, rgb);
    long long err = b * b * n, stepY = 0, dX = 2 * err;
    int dy = 0;
    while (n > 0) {
        if (err >= 1) {
            stepY += 2 * a * a;
            err -= stepY;
            ++dy;
        }
        if (err < 1) {
            dX -= 2 * b * b;
            --n;
            err += dX;
        }
        PutPixel(static_cast<int>(cx + n), cy + dy, rgb);
        PutPixel(static_cast<int>(cx - n), cy + dy, rgb);
        PutPixel(static_cast<int>(cx + n), cy - dy, rgb);
        PutPixel(static_cast<int>(cx - n), cy - dy, rgb);
    }
}

// The same walk as in Ellipse, with each pair of mirrored points joined by a horizontal line.
void ContextDescriptor::FilledEllipse(int cx, int cy, int rx, int ry, uint32_t rgb) {
    long long n = std::abs(rx), b = std::abs(ry);
    const long long a = std::abs(rx);
    HLine(static_cast<int>(cx - n), static_cast<int>(cx + n), cy, rgb);
    long long err = b * b * n, stepY = 0, dX = 2 * err;
    int dy = 0, lastDy = 0;
    while (n > 0) {
        if (err >= 1) {
            stepY += 2 * a * a;
            err -= stepY;
            ++dy;
        }
        if (err < 1) {
            dX -= 2 * b * b;
            --n;
            err += dX;
        }
        // A row is drawn when it is first reached. Further steps on that row only make it
        // narrower, so drawing them would repeat work; the end of the walk is drawn in any case.
        if (dy != lastDy || n == 0) {
            HLine(static_cast<int>(cx - n), static_cast<int>(cx + n), cy + dy, rgb);
            HLine(static_cast<int>(cx - n), static_cast<int>(cx + n), cy - dy, rgb);
            lastDy = dy;
        }
    }
}

// Compares the full ARGB value over the whole buffer but writes only inside the clip. The result
// is true even if all matches lie outside the clip and nothing changed.
bool ContextDescriptor::ReplaceColor(uint32_t oldARGB, uint32_t newRGB) {
    if (disabled || !data) return false;
    bool any = false;
    const uint32_t v = MapColor(newRGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ImageData::GetPixelARGB(x, y) == oldARGB) {
                any = true;
                if (x >= clipLeft && x <= clipRight && y >= clipTop && y <= clipBottom && prims.putDirect)
                    prims.putDirect(*this, x, y, v);
            }
    return any;
}

// Bounds are inclusive, and each bad value is replaced by the buffer's edge on that side rather
// than refusing the call. With a width of 100, 50 to 30 becomes 0 to 30, and 20 to 500 becomes 20
// to 99.
void ContextDescriptor::SetClip(int x1, int y1, int x2, int y2) {
    if (x1 < 0 || x1 >= width || x1 > x2) x1 = 0;
    if (y1 < 0 || y1 >= height || y1 > y2) y1 = 0;
    if (x2 < 0 || x2 >= width) x2 = width - 1;
    if (y2 < 0 || y2 >= height) y2 = height - 1;
    clipLeft = x1;
    clipTop = y1;
    clipRight = x2;
    clipBottom = y2;
}

// Converts this context, the source, and never the target. The change is lasting: afterwards the
// source has the target's format, a new table and a full clip. A copy within one context returns
// at once because the formats are equal.
bool ContextDescriptor::Reconcile(ContextDescriptor& target, bool logConversion, const char* failure) {
    if (target.format == format) return true;
    if (logConversion)
        GfxLog("ContextDescriptor::CopyArea  Format not matching  (%d != %d)", format, target.format);
    // Kept for the message, which is to name the format from before the attempt. A given failure
    // text is used as a format string and must take two integers.
    const PixelFormat old = format;
    if (!ConvertSelfTo(target.format)) {
        if (failure)
            GfxLog(failure, old, target.format);
        else {
            GfxLog("CopyArea: ConvertSelfTo failed");
            GfxLog("Format not matching  (%d != %d)", format, target.format);
        }
        return false;
    }
    if (logConversion)
        GfxLog("CopyArea - %x (%d,%d) Converted To %d!",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), width, height, depth);
    return true;
}

// Trims the rectangle first to the source's clip, then to the target's, changing its arguments in
// place. Each cut at the left or top moves source and target by the same amount, so pixels stay
// paired. False means nothing remains to copy.
bool ContextDescriptor::ClipAgainst(int& x, int& y, int& w, int& h, int& dstX, int& dstY,
                                    const ContextDescriptor& t) const {
    if (disabled || t.disabled || !data || !t.data || w <= 0 || h <= 0) return false;
    if (x > clipRight || y > clipBottom || x + w - 1 < clipLeft || y + h - 1 < clipTop) return false;
    // With clipLeft 0, x = -3, w = 10 and dstX = 5 become x = 0, w = 7 and dstX = 8.
    if (x < clipLeft) {
        dstX += clipLeft - x;
        w -= clipLeft - x;
        x = clipLeft;
    }
    if (y < clipTop) {
        dstY += clipTop - y;
        h -= clipTop - y;
        y = clipTop;
    }
    w = std::min(w, clipRight - x + 1);
    h = std::min(h, clipBottom - y + 1);
    if (dstX < t.clipLeft) {
        x += t.clipLeft - dstX;
        w -= t.clipLeft - dstX;
        dstX = t.clipLeft;
    }
    if (dstY < t.clipTop) {
        y += t.clipTop - dstY;
        h -= t.clipTop - dstY;
        dstY = t.clipTop;
    }
    w = std::min(w, t.clipRight - dstX + 1);
    h = std::min(h, t.clipBottom - dstY + 1);
    // The cuts above may have driven a size to zero or below, so it is tested only here, at the
    // end.
    return w > 0 && h > 0;
}

void ContextDescriptor::CopyArea(int x, int y, int w, int h, int dstX, int dstY, ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    if (!Reconcile(t, false, nullptr)) return;
    // The table entry is tested after Reconcile, which may have rebuilt the table for another
    // depth.
    if (!ClipAgainst(x, y, w, h, dstX, dstY, t) || !prims.copyRow) return;
    for (int i = 0; i < h; ++i)
        prims.copyRow(*this, x, y + i, w, dstX, dstY + i, t);
}

void ContextDescriptor::CopyAreaKeyed(int x, int y, int w, int h, int dstX, int dstY, uint32_t keyRGB,
                                      ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    if (!Reconcile(t, true, nullptr)) return;
    if (!ClipAgainst(x, y, w, h, dstX, dstY, t) || !prims.keyedCopyRow) return;
    // Mapped after Reconcile, so that the key is in the format the pixels now have.
    const uint32_t key = MapColor(keyRGB);
    for (int i = 0; i < h; ++i)
        prims.keyedCopyRow(*this, x, y + i, w, dstX, dstY + i, key, t);
}

void ContextDescriptor::CopyAreaAlpha(int x, int y, int w, int h, int dstX, int dstY, int alpha,
                                      ContextDescriptor* target) {
    // Tested before Reconcile, so that an invisible copy does not convert the source.
    if (alpha <= 0) return;
    ContextDescriptor& t = target ? *target : *this;
    if (!Reconcile(t, true, nullptr)) return;
    if (!ClipAgainst(x, y, w, h, dstX, dstY, t) || !prims.blendArea) return;
    // Capped because the blend uses 255 - alpha as a weight, which must not become negative.
    prims.blendArea(*this, x, y, w, h, dstX, dstY, std::min(alpha, 255), t);
}

void ContextDescriptor::CopyAreaMasked(int x, int y, int w, int h, int dstX, int dstY, int alpha,
                                       const ContextDescriptor& mask, ContextDescriptor* target) {
    CopyAreaMaskedKeyed(x, y, w, h, dstX, dstY, alpha, -1, mask, target);
}

void ContextDescriptor::CopyAreaMaskedKeyed(int x, int y, int w, int h, int dstX, int dstY, int alpha,
                                            int64_t keyRGB, const ContextDescriptor& mask,
                                            ContextDescriptor* target) {
    if (alpha <= 0) return;
    // MaskRows indexes the mask with source coordinates, so the mask must be 8 bits deep and
    // exactly as large as the source.
    if (mask.depth != 8 || mask.width != width || mask.height != height || !mask.data) return;
    ContextDescriptor& t = target ? *target : *this;
    if (!Reconcile(t, true, nullptr)) return;
    if (!ClipAgainst(x, y, w, h, dstX, dstY, t) || !prims.maskRows) return;
    // Minus one is passed on as no key; any other key is mapped to the format after conversion.
    const int64_t key = keyRGB < 0 ? -1 : static_cast<int64_t>(MapColor(static_cast<uint32_t>(keyRGB)));
    prims.maskRows(*this, x, y, w, h, dstX, dstY, std::min(alpha, 255), mask, t, key);
}

namespace {
// Adds each byte on its own and stops at 255, so 200 + 100 gives 255 and no carry spills into the
// next channel.
uint32_t AddBytes(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= std::min<uint32_t>(255, (a >> s & 0xFF) + (b >> s & 0xFF)) << s;
    return out;
}
} // namespace

void ContextDescriptor::CopyAreaAdd(int x, int y, int w, int h, int dstX, int dstY,
                                    ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    if (!Reconcile(t, true, nullptr)) return;
    if (!ClipAgainst(x, y, w, h, dstX, dstY, t)) return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            t.PutPixel(dstX + i, dstY + j, AddBytes(GetPixel(x + i, y + j), t.GetPixel(dstX + i, dstY + j)));
}

void ContextDescriptor::CopyAreaAddKeyed(int x, int y, int w, int h, int dstX, int dstY, uint32_t keyRGB,
                                         ContextDescriptor* target) {
    CopyAreaAddTinted(x, y, w, h, dstX, dstY, keyRGB, 0xFFFFFFFFu, target);
}

void ContextDescriptor::CopyAreaAddTinted(int x, int y, int w, int h, int dstX, int dstY, uint32_t keyRGB,
                                          uint32_t tintRGB, ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    if (!Reconcile(t, true, nullptr)) return;
    if (!ClipAgainst(x, y, w, h, dstX, dstY, t)) return;
    const uint32_t key = MapColor(keyRGB);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint32_t s = GetPixel(x + i, y + j);
            // Both the pixel and the key go through MapColor, so at 15 and 16 bits they are
            // compared after the same rounding.
            if (MapColor(s) == key) continue;
            t.PutPixel(dstX + i, dstY + j,
                       AddBytes(MultiplyColor(s, tintRGB), t.GetPixel(dstX + i, dstY + j)));
        }
}

void ContextDescriptor::CopyAreaTinted(int x, int y, int w, int h, int dstX, int dstY, uint32_t tintRGB,
                                       ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    if (!Reconcile(t, true, nullptr)) return;
    if (!ClipAgainst(x, y, w, h, dstX, dstY, t)) return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            t.PutPixel(dstX + i, dstY + j, MultiplyColor(GetPixel(x + i, y + j), tintRGB));
}

void ContextDescriptor::CopyAreaBlend(int x, int y, int w, int h, int dstX, int dstY,
                                      ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    // A source with alpha in a different format is read as it is, because converting it first
    // could lose the per-pixel alpha.
    const bool alphaSource = HasAlpha(format) && format != t.format;
    if (BytesPerPixel(format) != BytesPerPixel(t.format) || (!alphaSource && format != t.format)) {
        if (!Reconcile(t, true, nullptr)) return;
    }
    if (!ClipAgainst(x, y, w, h, dstX, dstY, t)) return;
    // Asked again instead of using alphaSource, since Reconcile may have made the formats equal by
    // now. In that case the rows are copied plainly below.
    if (HasAlpha(format) && format != t.format) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const uint32_t argb = ImageData::GetPixelARGB(x + i, y + j);
                t.PutPixelAlpha(dstX + i, dstY + j, argb & 0xFFFFFF, static_cast<int>(argb >> 24));
            }
        return;
    }
    if (!prims.copyRow) return;
    for (int i = 0; i < h; ++i)
        prims.copyRow(*this, x, y + i, w, dstX, dstY + i, t);
}

void ContextDescriptor::CopyAreaScaledKeyed(int srcW, int srcH, int dstX, int dstY, int dstW, int dstH,
                                            uint32_t keyRGB, ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    // Besides skipping empty work, this guards the divisions by dstW and dstH.
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return;
    if (!Reconcile(t, true, nullptr)) return;
    if (disabled || t.disabled || !data || !t.data || !prims.getRGB) return;
    srcW = std::min(srcW, width);
    srcH = std::min(srcH, height);
    // Taken after the source size is trimmed to the context, so the part that exists is stretched
    // over the whole target rectangle.
    const long long stepX = 65536LL * srcW / dstW, stepY = 65536LL * srcH / dstH;
    const uint32_t key = MapColor(keyRGB);
    long long sy = 0;
    for (int j = 0; j < dstH; ++j, sy += stepY) {
        const int ty = dstY + j;
        // continue still runs the loop's own increment, so sy keeps in step with j; the same holds
        // for sx below.
        if (ty < t.clipTop || ty > t.clipBottom) continue;
        long long sx = 0;
        for (int i = 0; i < dstW; ++i, sx += stepX) {
            const int tx = dstX + i;
            if (tx < t.clipLeft || tx > t.clipRight) continue;
            const int px = static_cast<int>(sx >> 16), py = static_cast<int>(sy >> 16);
            const uint32_t native = GetDirectPixel(px, py);
            if (native == key) continue;
            // The formats agree after Reconcile, so the stored value is written without a round
            // trip through RGB. The clip has been tested above, as putDirect requires.
            t.prims.putDirect(t, tx, ty, native);
        }
    }
}

void ContextDescriptor::CopyAreaScaledMasked(int srcW, int srcH, int dstX, int dstY, int dstW, int dstH,
                                             int alpha, const ContextDescriptor& mask,
                                             ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    if (alpha <= 0 || dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return;
    // The mask is sampled at the same scaled position as the source, so both must have the same
    // size.
    if (mask.depth != 8 || mask.width != width || mask.height != height || !mask.data) return;
    if (!Reconcile(t, true, nullptr)) return;
    if (disabled || t.disabled || !data || !t.data || !prims.scaledMaskBlit) return;
    prims.scaledMaskBlit(*this, std::min(srcW, width), std::min(srcH, height), dstX, dstY, dstW, dstH,
                         std::min(alpha, 255), mask, t);
}

void ContextDescriptor::CopyAreaScaledTinted(int srcW, int srcH, int dstX, int dstY, int dstW, int dstH,
                                             uint32_t keyRGB, uint32_t tintRGB, ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return;
    if (!Reconcile(t, true, nullptr)) return;
    if (disabled || t.disabled || !data || !t.data || !prims.getRGB) return;
    srcW = std::min(srcW, width);
    srcH = std::min(srcH, height);
    const long long stepX = 65536LL * srcW / dstW, stepY = 65536LL * srcH / dstH;
    const uint32_t key = MapColor(keyRGB);
    long long sy = 0;
    for (int j = 0; j < dstH; ++j, sy += stepY) {
        long long sx = 0;
        for (int i = 0; i < dstW; ++i, sx += stepX) {
            const int px = static_cast<int>(sx >> 16), py = static_cast<int>(sy >> 16);
            if (GetDirectPixel(px, py) == key) continue;
            // PutPixel applies the target's clip, so the loops need no test of their own. getRGB
            // is used because GetPixel would also apply the source's clip.
            t.PutPixel(dstX + i, dstY + j, MultiplyColor(prims.getRGB(*this, px, py) & 0xFFFFFF, tintRGB));
        }
    }
}

// Runs over the target points around the centre (x, y) and works out which source pixel falls on
// each, so turning or enlarging leaves no holes. write receives target then source coordinates,
// both in range. The target's clip is respected here; the source's is not consulted.
template <typename Write>
void ContextDescriptor::Rotate(int x, int y, float angle, float scaleX, float scaleY, ContextDescriptor& t,
                               Write write) {
    if (disabled || t.disabled || !data || !t.data || scaleX == 0.0f || scaleY == 0.0f) return;
    const double c = std::cos(angle), s = std::sin(angle);
    const double hw = width * std::fabs(scaleX) / 2.0, hh = height * std::fabs(scaleY) / 2.0;
    // Half the diagonal bounds the picture at any angle. A 30 by 40 context at scale 1 gives 25,
    // plus one for rounding: 26.
    const int reach = static_cast<int>(std::ceil(std::sqrt(hw * hw + hh * hh))) + 1;
    const int left = std::max(x - reach, t.clipLeft), right = std::min(x + reach, t.clipRight);
    const int top = std::max(y - reach, t.clipTop), bottom = std::min(y + reach, t.clipBottom);
    for (int ty = top; ty <= bottom; ++ty)
        for (int tx = left; tx <= right; ++tx) {
            // Back from the target point into the unturned, unscaled context.
            const double dx = tx + 0.5 - x, dy = ty + 0.5 - y;
            // Turns back by the angle, undoes the scale and moves the origin from the centre to
            // the corner. The 0.5 aims at pixel centres: with no turn, scale 1, width 4 and x =
            // 10, target column 8 gives u = 0.5 and so column 0. A negative scale mirrors the
            // picture.
            const double u = (dx * c + dy * s) / scaleX + width / 2.0;
            const double v = (-dx * s + dy * c) / scaleY + height / 2.0;
            // Tested before the cast to int, which rounds toward zero and would turn -0.5 into a
            // valid column 0.
            if (u < 0 || v < 0 || u >= width || v >= height) continue;
            write(tx, ty, static_cast<int>(u), static_cast<int>(v));
        }
}

void ContextDescriptor::CopyAreaRotated(int x, int y, float angle, float scaleX, float scaleY,
                                        ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    // putDirect may be called unchecked in the callback, since Rotate visits only points inside
    // the target's clip.
    if (!Reconcile(t, true, nullptr) || !t.prims.putDirect) return;
    Rotate(x, y, angle, scaleX, scaleY, t,
           [&](int tx, int ty, int sx, int sy) { t.prims.putDirect(t, tx, ty, GetDirectPixel(sx, sy)); });
}

void ContextDescriptor::CopyAreaRotatedMasked(int x, int y, float angle, float scaleX, float scaleY,
                                              int alpha, const ContextDescriptor& mask,
                                              ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    if (alpha <= 0 || mask.depth != 8 || mask.width != width || mask.height != height || !mask.data) return;
    if (!Reconcile(t, true, nullptr) || !prims.getRGB) return;
    Rotate(x, y, angle, scaleX, scaleY, t, [&](int tx, int ty, int sx, int sy) {
        // The mask byte at the source pixel scales the overall alpha, which is capped at 255
        // first.
        const int a = std::min(alpha, 255) * static_cast<int>(mask.GetDirectPixel(sx, sy)) / 255;
        if (a > 0) t.PutPixelAlpha(tx, ty, prims.getRGB(*this, sx, sy) & 0xFFFFFF, a);
    });
}

void ContextDescriptor::CopyAreaRotatedKeyed(int x, int y, float angle, float scaleX, float scaleY,
                                             uint32_t keyRGB, ContextDescriptor* target) {
    ContextDescriptor& t = target ? *target : *this;
    if (!Reconcile(t, true, nullptr) || !t.prims.putDirect) return;
    const uint32_t key = MapColor(keyRGB);
    Rotate(x, y, angle, scaleX, scaleY, t, [&](int tx, int ty, int sx, int sy) {
        const uint32_t v = GetDirectPixel(sx, sy);
        if (v != key) t.prims.putDirect(t, tx, ty, v);
    });
}

// Copies with a run list that says which pixels to show. Each row starts with a two-byte length,
// low byte first, followed by its runs; a run byte holds a state in the top two bits and a pixel
// count in the lower six. The list must describe every row down to the last one drawn, as no
// length is checked here.
void ContextDescriptor::CopyAreaCompressed(int x, int y, int w, int h, int dstX, int dstY,
                                           const uint8_t* runList, const ContextDescriptor* mask,
                                           ContextDescriptor* target) {
    if (!runList) return;
    ContextDescriptor& t = target ? *target : *this;
    if (!Reconcile(t, false, "ContextDescriptor::CopyAreaCompressed Conversion from %d to %d failed")) return;
    // ClipAgainst moves x and y, but the list counts from the unclipped corner, so that corner is
    // kept.
    const int origX = x, origY = y;
    if (!ClipAgainst(x, y, w, h, dstX, dstY, t) || !prims.copyPixel) return;
    const int bpp = BytesPerPixel(format);
    // The list describes the rectangle: skip the rows cut off at its top.
    const uint8_t* list = runList;
    // A row whose length bytes are 5 and 0 takes up 7 bytes in all.
    for (int r = 0; r < y - origY; ++r)
        list += 2 + (list[0] | list[1] << 8);
    for (int j = 0; j < h; ++j) {
        const int count = list[0] | list[1] << 8;
        const uint8_t* run = list + 2;
        const uint8_t* end = run + count;
        int pos = origX; // context column where the next run starts
        while (run < end && pos < x + w) {
            // The byte 0x4A means state 1 with 10 pixels.
            const int state = *run >> 6;
            int len = *run & 0x3F;
            // Six bits reach only 63, so a count of 0 stands for a run as wide as the whole
            // context.
            if (len == 0) len = width;
            ++run;
            // States 2 and 3 draw nothing; they only move pos on.
            if (state < 2) {
                // Only the part of the run inside the trimmed columns is drawn. With x = 5, a run
                // of 10 starting at 0 covers 5 to 9.
                const int from = std::max(pos, x), to = std::min(pos + len, x + w);
                for (int px = from; px < to; ++px) {
                    uint8_t* d = Row(t, dstY + j) + (dstX + px - x) * bpp;
                    const uint8_t* s = Row(*this, y + j) + px * bpp;
                    // State 1 takes its alpha from the mask at the source position. Without a
                    // mask, or at a depth with no blend routine, the pixel is copied solid.
                    if (state == 1 && mask && prims.blendPixel)
                        prims.blendPixel(d, s, static_cast<int>(mask->GetDirectPixel(px, y + j)));
                    else
                        prims.copyPixel(d, s);
                }
            }
            pos += len;
        }
        // The run loop may stop early at the right edge, so the next row is found from the stored
        // length and not from run.
        list = end;
    }
}

// Here this context is the mask: its bytes are used as alpha for painting one colour onto the
// target. Reconcile is not called, since converting would destroy the mask values. Targets of
// other depths than 15, 16, 24 and 32 stay unchanged.
void ContextDescriptor::DrawAlphaMask(int x, int y, int w, int h, int dstX, int dstY, uint32_t rgb,
                                      ContextDescriptor* target) {
    if (depth != 8 || !target) return;
    ContextDescriptor& t = *target;
    if (!ClipAgainst(x, y, w, h, dstX, dstY, t)) return;
    const uint32_t c = t.MapColor(rgb);
    for (int j = 0; j < h; ++j) {
        const uint8_t* m = Row(*this, y + j) + x;
        uint8_t* d = Row(t, dstY + j);
        for (int i = 0; i < w; ++i) {
            const uint32_t a = m[i];
            const int tx = dstX + i;
            if (t.depth == 15 || t.depth == 16) {
                const uint32_t old = Rd<16>(d, tx);
                // At 16 bits green has six bits and red starts at bit 11; at 15 bits green has
                // five and red starts at bit 10. Blue takes the lowest five in both.
                const int gBits = t.depth == 16 ? 6 : 5, rShift = t.depth == 16 ? 11 : 10;
                const uint32_t gMask = (1u << gBits) - 1;
                // Mixes within the narrow fields without widening them: 31 over 0 with a = 128
                // gives 3968 / 255 = 15.
                auto mix = [&](uint32_t cv, uint32_t ov) { return (cv * a + ov * (255 - a)) / 255; };
                const uint32_t r = mix(c >> rShift & 31, old >> rShift & 31);
                const uint32_t g = mix(c >> 5 & gMask, old >> 5 & gMask);
                const uint32_t b = mix(c & 31, old & 31);
                Wr<16>(d, tx, r << rShift | g << 5 | b);
            } else if (t.depth == 24 || t.depth == 32) {
                const int bpp = t.depth / 8;
                uint8_t* p = d + tx * bpp;
                // Only the three colour bytes are mixed, so at 32 bits the target's fourth byte is
                // kept.
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<uint8_t>(((c >> (8 * k) & 0xFF) * a + p[k] * (255 - a)) / 255);
            }
        }
    }
}

ContextDescriptor* ContextDescriptor::ConvertToDepth(int d, int p, bool keyed, uint32_t keyRGB, int srcX,
                                                     int srcY, int w, int h) const {
    return ConvertToFormat(FormatFromDepth(d), p, keyed, keyRGB, srcX, srcY, w, h);
}

// Returns a new context that the caller must delete, or null on failure, and leaves this one
// unchanged. A size of 0 means the full width or height.
ContextDescriptor* ContextDescriptor::ConvertToFormat(PixelFormat f, int p, bool keyed, uint32_t keyRGB,
                                                      int srcX, int srcY, int w, int h) const {
    if (w == 0) w = width;
    if (h == 0) h = height;
    auto* result = new ContextDescriptor();
    if (!result->CreateData(w, h, f, p)) {
        GfxLog("ContextDescriptor::ConvertTo: CreateData failed");
        delete result;
        return nullptr;
    }
    if (PaletteEntries(f) && palette.GetCount()) {
        // The smaller count keeps the copy, at three bytes per entry, within both palettes.
        const int n = std::min(palette.GetCount(), result->palette.GetCount());
        std::memcpy(result->palette.GetEntries(), palette.GetEntries(), static_cast<size_t>(n) * 3);
    }
    if (!ConvertInto(result, keyed, keyRGB, srcX, srcY, w, h, 0)) {
        GfxLog("ContextDescriptor::ConvertTo: ConvertInto failed");
        delete result;
        return nullptr;
    }
    return result;
}

// Copies the whole buffer, whatever the clip, into a new image that the caller must delete.
Image* ContextDescriptor::ToImage() const {
    if (!data) return nullptr;
    auto* image = new Image(width, height, depth);
    // The two line lengths may differ through padding; the shorter one keeps each copy inside both
    // rows. If bytesPerLine is 0, the image's own length is used.
    const int bytes =
        std::min(image->GetBytesPerLine(), bytesPerLine ? bytesPerLine : image->GetBytesPerLine());
    for (int y = 0; y < height; ++y)
        std::memcpy(image->GetData() + static_cast<size_t>(y) * image->GetBytesPerLine(), Row(*this, y),
                    bytes);
    return image;
}

Image* ContextDescriptor::CopyToImage(int x, int y, int w, int h) const {
    if (!data || w <= 0 || h <= 0) return nullptr;
    auto* image = new Image(w, h, depth);
    // A second view over the same pixels, so the copy never converts this context.
    ContextDescriptor source;
    source.SetData(width, height, pitch, format, data);
    // Palette, flag and clip are set after SetData, because it resets the clip to the full area.
    source.palette = palette;
    source.disabled = disabled;
    source.clipLeft = clipLeft;
    source.clipTop = clipTop;
    source.clipRight = clipRight;
    source.clipBottom = clipBottom;
    // A view onto the new image's pixels, so the copy below writes straight into it. Parts cut off
    // by the clip are not written.
    ContextDescriptor view(*image);
    source.CopyArea(x, y, w, h, 0, 0, &view);
    return image;
}

} // namespace Nuvo::Graphic
