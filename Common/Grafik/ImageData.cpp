/*
 * Describes a block of pixels by format, pitch and palette, and converts between formats. The
 * memory is either its own, from CreateData or a copy, or borrowed through SetData; ownsData
 * records which, and FreeData goes by it. ConvertInto fills a target prepared by the caller, while
 * ConvertTo and ConvertSelfTo prepare the target themselves. On the general path a pixel is read
 * as a raw number, taken apart into channels at their stored widths, resized and packed again; the
 * copying and bulk paths are shortcuts that must give the same results.
 */
#include "Common/Grafik/ImageData.h"

#include "Common/Grafik/GfxLog.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Nuvo::Graphic {

ImageData::ImageData() = default;

ImageData::ImageData(const ImageData& other) {
    *this = other;
}

// The copy owns its memory and is packed, even when the source is padded or borrowed. Rows are
// copied one by one since the two pitches can differ. When memory runs out, data stays null while
// size and format are already set.
ImageData& ImageData::operator=(const ImageData& other) {
    if (this == &other) return *this;
    FreeData();
    width = other.width;
    height = other.height;
    format = other.format;
    bytesPerLine = other.bytesPerLine;
    pitch = bytesPerLine;
    colorKey = other.colorKey;
    keyEnabled = other.keyEnabled;
    palette = other.palette;
    const size_t size = static_cast<size_t>(std::max(0, pitch)) * std::max(0, height);
    if (size > 0 && other.data) {
        data = new (std::nothrow) uint8_t[size];
        if (data) {
            ownsData = true;
            for (int y = 0; y < height; ++y)
                std::memcpy(data + static_cast<size_t>(y) * pitch,
                            other.data + static_cast<size_t>(y) * other.pitch, bytesPerLine);
        }
    }
    return *this;
}

ImageData::~ImageData() {
    FreeData();
}

void ImageData::FreeData() {
    if (ownsData) delete[] data;
    data = nullptr;
    ownsData = false;
}

// Works from the current width and format, so both must be set before the call. Formats with less
// than a byte per pixel round up: 5 pixels take 3 bytes at 4 bits and 2 at 2 bits, and 9 pixels at
// 1 bit take 2.
int ImageData::GetBytesPerLine() const {
    switch (format) {
    case PF_P8:
    case PF_A8:
        return width;
    case PF_A1R5G5B5:
    case PF_X1R5G5B5:
    case PF_R5G6B5:
    case PF_A4R4G4B4:
        return width * 2;
    case PF_R8G8B8:
        return width * 3;
    case PF_X8R8G8B8:
    case PF_A8R8G8B8:
        return width * 4;
    case PF_P4:
        return (width + 1) / 2;
    case PF_P1:
        return (width + 7) / 8;
    case PF_P2:
        return (width + 3) / 4;
    default:
        return 0;
    }
}

// Sets up zeroed memory of its own; a pitch of 0 means packed rows. An empty size succeeds with
// data left null, a failed allocation also resets the size to 0.
bool ImageData::CreateData(int w, int h, PixelFormat f, int p) {
    FreeData();
    width = std::max(0, w);
    height = std::max(0, h);
    format = f;
    bytesPerLine = GetBytesPerLine();
    pitch = p ? p : bytesPerLine;
    // Computed in 64 bits so that an oversized request is seen and refused: 40000 x 40000 at 4
    // bytes is 6400000000, above the limit of 0x7FFFFFFF.
    const long long size = static_cast<long long>(pitch) * height;
    if (size > 0) {
        data = (size <= 0x7FFFFFFF) ? new (std::nothrow) uint8_t[static_cast<size_t>(size)]() : nullptr;
        if (!data) {
            GfxLog("ImageData::CreateData new failed to alloc %d bytes", static_cast<int>(size));
            width = height = 0;
            return false;
        }
        ownsData = true;
    }
    palette.Clear();
    if (const int n = PaletteEntries(f)) palette.Resize(n);
    return true;
}

// Borrows memory that the caller must keep alive and release itself. The palette and the colour
// key are not touched.
void ImageData::SetData(int w, int h, int p, PixelFormat f, void* memory) {
    FreeData();
    width = w;
    height = h;
    format = f;
    bytesPerLine = GetBytesPerLine();
    pitch = p ? p : bytesPerLine;
    data = static_cast<uint8_t*>(memory);
    ownsData = false;
}

// A point outside gives the start of the data, so GetPixel returns the first pixel's value there.
// Where pixels share a byte, the address is that of the byte holding the pixel: at 1 bit per
// pixel, x = 10 gives byte 1.
uint8_t* ImageData::GetPixelAddress(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return data;
    const int bpp = BytesPerPixel(format);
    if (bpp) return data + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bpp;
    return data + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * BitsPerPixel(format) / 8;
}

uint32_t ImageData::GetPixel(int x, int y) const {
    const uint8_t* p = GetPixelAddress(x, y);
    if (!p) return 0;
    switch (format) {
    case PF_P8:
    case PF_A8:
        return *p;
    case PF_A1R5G5B5:
    case PF_X1R5G5B5:
    case PF_R5G6B5:
    case PF_A4R4G4B4:
        return static_cast<uint32_t>(p[0] | p[1] << 8);
    case PF_R8G8B8:
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    case PF_X8R8G8B8:
    case PF_A8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        GfxLog("ImageData::GetPixel unsupported format %d\n", format);
        return 0;
    }
}

namespace {

uint32_t PaletteRGB(const Palette& palette, uint32_t index) {
    if (palette.GetCount() <= 0 || index >= static_cast<uint32_t>(palette.GetCount())) return 0;
    const uint8_t* e = palette.GetEntries() + index * 3;
    return static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
}

} // namespace

uint32_t ImageData::GetPixelARGB(int x, int y) const {
    switch (format) {
    case PF_P8:
    case PF_A8:
        return 0xFF000000u | PaletteRGB(palette, GetPixel(x, y));
    case PF_A1R5G5B5: {
        const uint32_t p = GetPixel(x, y);
        return ((p & 0x8000) ? 0xFF000000u : 0) | Rgb555ToRgb(p);
    }
    case PF_X1R5G5B5:
        return 0xFF000000u | Rgb555ToRgb(GetPixel(x, y));
    case PF_R5G6B5:
        return 0xFF000000u | Rgb565ToRgb(GetPixel(x, y));
    case PF_R8G8B8:
        return 0xFF000000u | GetPixel(x, y);
    case PF_X8R8G8B8:
        return 0xFF000000u | (GetPixel(x, y) & 0xFFFFFF);
    case PF_A8R8G8B8:
        return GetPixel(x, y);
    case PF_A4R4G4B4: {
        const uint32_t p = GetPixel(x, y);
        // Multiplying by 17 spreads 4 bits over 8, taking 15 to 255 and 8 to 136, so 0xF80A
        // becomes 0xFF8800AA.
        return ((p >> 12) & 15) * 17 << 24 | ((p >> 8) & 15) * 17 << 16 | ((p >> 4) & 15) * 17 << 8 |
               (p & 15) * 17;
    }
    default:
        GfxLog("ImageData::GetPixel unsupported format %d\n", format);
        return 0;
    }
}

namespace {

// One pixel taken apart: channels at their stored widths (0 bits = channel absent).
struct Channels {
    uint32_t r = 0, g = 0, b = 0, a = 0;
    int rBits = 0, gBits = 0, bBits = 0, aBits = 0;
    uint32_t index = 0;
};

// Narrowing drops the low bits; widening scales so that the largest value stays the largest: from
// 5 to 8 bits, 31 gives 255 and 16 gives 16 * 255 / 31 = 131, rounded down. A channel of 0 bits is
// absent and passes through. Going from 5 to 6 bits uses Widen5To6 as the bulk path does, so both
// agree.
uint32_t Resize(uint32_t v, int from, int to) {
    if (from == to || from == 0) return v;
    if (to < from) return v >> (from - to);
    if (from == 5 && to == 6) return Widen5To6(v);
    if (from == 1) return v ? (1u << to) - 1 : 0;
    return v * ((1u << to) - 1) / ((1u << from) - 1);
}

// The table of pairs ConvertInto can do. A format is paired with itself just for the keyed case,
// because the copy without a key is done before this is asked. A new pair also needs its branches
// in ReadRaw, Decode, Encode and WriteRaw, which give 0 or do nothing, without a message, for
// formats they do not know.
bool Supported(PixelFormat s, PixelFormat t, bool keyed) {
    switch (s) {
    case PF_P8:
        return t == PF_A1R5G5B5 || t == PF_X1R5G5B5 || t == PF_R5G6B5 || t == PF_R8G8B8 || t == PF_X8R8G8B8 ||
               t == PF_A8R8G8B8;
    case PF_A1R5G5B5:
        return (t == PF_A1R5G5B5 && keyed) || t == PF_X1R5G5B5 || t == PF_R5G6B5 || t == PF_A8R8G8B8;
    case PF_X1R5G5B5:
        return t == PF_A1R5G5B5 || (t == PF_X1R5G5B5 && keyed) || t == PF_R5G6B5 || t == PF_R8G8B8 ||
               t == PF_X8R8G8B8 || t == PF_A8R8G8B8 || t == PF_A4R4G4B4;
    case PF_R5G6B5:
        return t == PF_A1R5G5B5 || t == PF_X1R5G5B5;
    case PF_R8G8B8:
        return t == PF_A1R5G5B5 || t == PF_X1R5G5B5 || t == PF_R5G6B5 || t == PF_X8R8G8B8 || t == PF_A8R8G8B8;
    case PF_X8R8G8B8:
        return t == PF_A1R5G5B5 || t == PF_X1R5G5B5 || t == PF_R5G6B5 || t == PF_R8G8B8 || t == PF_A8R8G8B8 ||
               t == PF_A8 || t == PF_A4R4G4B4;
    case PF_A8R8G8B8:
        return t == PF_A1R5G5B5 || t == PF_X1R5G5B5 || t == PF_R5G6B5 || t == PF_R8G8B8 ||
               (t == PF_A8R8G8B8 && keyed) || t == PF_A8 || t == PF_A4R4G4B4;
    case PF_A8:
        return t == PF_X1R5G5B5 || t == PF_R5G6B5 || t == PF_A8R8G8B8 || (t == PF_A8 && keyed);
    case PF_P4:
    case PF_P1:
        return t == PF_P8 || t == PF_X1R5G5B5 || t == PF_R5G6B5 || t == PF_R8G8B8 || t == PF_X8R8G8B8;
    default:
        return false;
    }
}

uint32_t ReadRaw(const uint8_t* row, int x, PixelFormat f) {
    switch (f) {
    case PF_P8:
    case PF_A8:
        return row[x];
    case PF_A1R5G5B5:
    case PF_X1R5G5B5:
    case PF_R5G6B5:
    case PF_A4R4G4B4:
        return static_cast<uint32_t>(row[x * 2] | row[x * 2 + 1] << 8);
    case PF_R8G8B8:
        return static_cast<uint32_t>(row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16);
    case PF_X8R8G8B8:
    case PF_A8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    case PF_P4:
        // The leftmost pixel sits in the highest bits: byte 0xA3 holds the 4-bit pixels 10 and 3,
        // and in the case below 0x1B holds the 2-bit pixels 0, 1, 2 and 3.
        return (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4;
    case PF_P2:
        return (row[x / 4] >> (6 - 2 * (x & 3))) & 3;
    case PF_P1:
        return (row[x / 8] >> (7 - (x & 7))) & 1;
    default:
        return 0;
    }
}

// Notes the width of each channel beside its value, so that Encode can resize without knowing the
// source format. The two formats with alpha take it out first and fall through to the colour
// layout they share with their neighbour.
Channels Decode(uint32_t p, PixelFormat f, const Palette& palette) {
    Channels c;
    switch (f) {
    case PF_P8:
    case PF_P4:
    case PF_P2:
    case PF_P1: {
        const uint32_t rgb = PaletteRGB(palette, p);
        c.index = p;
        c.r = rgb >> 16 & 0xFF, c.g = rgb >> 8 & 0xFF, c.b = rgb & 0xFF;
        c.rBits = c.gBits = c.bBits = 8;
        break;
    }
    case PF_A1R5G5B5:
        c.a = p >> 15 & 1, c.aBits = 1;
        [[fallthrough]];
    case PF_X1R5G5B5:
        c.r = p >> 10 & 31, c.g = p >> 5 & 31, c.b = p & 31;
        c.rBits = c.gBits = c.bBits = 5;
        break;
    case PF_R5G6B5:
        c.r = p >> 11 & 31, c.g = p >> 5 & 63, c.b = p & 31;
        c.rBits = 5, c.gBits = 6, c.bBits = 5;
        break;
    case PF_A8R8G8B8:
        c.a = p >> 24, c.aBits = 8;
        [[fallthrough]];
    case PF_R8G8B8:
    case PF_X8R8G8B8:
        c.r = p >> 16 & 0xFF, c.g = p >> 8 & 0xFF, c.b = p & 0xFF;
        c.rBits = c.gBits = c.bBits = 8;
        break;
    default:
        break;
    }
    return c;
}

void WriteRaw(uint8_t* row, int x, PixelFormat f, uint32_t v) {
    switch (f) {
    case PF_P8:
    case PF_A8:
        row[x] = static_cast<uint8_t>(v);
        break;
    case PF_A1R5G5B5:
    case PF_X1R5G5B5:
    case PF_R5G6B5:
    case PF_A4R4G4B4:
        row[x * 2] = static_cast<uint8_t>(v);
        row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
        break;
    case PF_R8G8B8:
        row[x * 3] = static_cast<uint8_t>(v);
        row[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
        break;
    case PF_X8R8G8B8:
    case PF_A8R8G8B8:
        std::memcpy(row + x * 4, &v, 4);
        break;
    default:
        break;
    }
}

// Packs channels into the target layout; `alpha8` is the pixel's alpha on 8 bits.
uint32_t Encode(const Channels& c, PixelFormat t, uint32_t alpha8) {
    auto ch = [&](uint32_t v, int from, int to) { return Resize(v, from, to); };
    switch (t) {
    case PF_A1R5G5B5:
        // The single alpha bit is set from 128 upwards, so 127 becomes transparent and 128 opaque.
        return (alpha8 >= 128 ? 0x8000u : 0) | ch(c.r, c.rBits, 5) << 10 | ch(c.g, c.gBits, 5) << 5 |
               ch(c.b, c.bBits, 5);
    case PF_X1R5G5B5:
        return ch(c.r, c.rBits, 5) << 10 | ch(c.g, c.gBits, 5) << 5 | ch(c.b, c.bBits, 5);
    case PF_R5G6B5:
        return ch(c.r, c.rBits, 5) << 11 | ch(c.g, c.gBits, 6) << 5 | ch(c.b, c.bBits, 5);
    case PF_R8G8B8:
    case PF_X8R8G8B8:
        return ch(c.r, c.rBits, 8) << 16 | ch(c.g, c.gBits, 8) << 8 | ch(c.b, c.bBits, 8);
    case PF_A8R8G8B8:
        return alpha8 << 24 | ch(c.r, c.rBits, 8) << 16 | ch(c.g, c.gBits, 8) << 8 | ch(c.b, c.bBits, 8);
    case PF_A4R4G4B4:
        return (alpha8 >> 4) << 12 | ch(c.r, c.rBits, 4) << 8 | ch(c.g, c.gBits, 4) << 4 |
               ch(c.b, c.bBits, 4);
    case PF_A8:
        return alpha8;
    default:
        return 0;
    }
}

} // namespace

// Converts a rectangle into the target, starting at the target's top left corner; w or h of 0
// means the full size. With keyed set, pixels of the colour keyRGB get alpha 0 in colour targets
// that hold alpha. An empty area is a success, an unsupported pair is not, even when the area is
// empty.
bool ImageData::ConvertInto(ImageData* target, bool keyed, uint32_t keyRGB, int srcX, int srcY, int w, int h,
                            uint32_t replaceRGB) const {
    if (!target) {
        GfxLog("ImageData::ConvertInto no targetdata");
        return false;
    }
    if (w == 0) w = width;
    if (h == 0) h = height;
    srcX = std::max(0, srcX);
    srcY = std::max(0, srcY);
    // A source 100 wide with srcX 80, w 50 and a target 64 wide gives min(50, 20, 64) = 20
    // columns.
    w = std::min({w, width - srcX, target->width});
    h = std::min({h, height - srcY, target->height});
    const PixelFormat s = format, t = target->format;

    if (s == t && !keyed) {
        if (w <= 0 || h <= 0 || !data || !target->data) return true;
        // A 15-bit pixel occupies 16 bits in memory; counted as 15, a row of 10 pixels would copy
        // 19 of its 20 bytes.
        const int bits = BitsPerPixel(s) == 15 ? 16 : BitsPerPixel(s);
        const int bytes = std::min((w * bits + 7) / 8, target->GetBytesPerLine());
        for (int y = 0; y < h; ++y)
            std::memmove(target->data + static_cast<size_t>(y) * target->pitch,
                         GetPixelAddress(srcX, srcY + y), bytes);
        return true;
    }
    if (!Supported(s, t, keyed)) {
        GfxLog("ImageData::ConvertInto missing conversion code from %d to %d", s, t);
        return false;
    }
    if (w <= 0 || h <= 0 || !data || !target->data) return true;

    // Bulk paths: the same results as the per-pixel rules below, in tight loops over whole rows.
    if (!keyed && ((s == PF_X1R5G5B5 && t == PF_R5G6B5) || (s == PF_R5G6B5 && t == PF_X1R5G5B5) ||
                   (s == PF_A8 && t == PF_A8R8G8B8))) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* srow = data + static_cast<size_t>(srcY + y) * pitch;
            uint8_t* trow = target->data + static_cast<size_t>(y) * target->pitch;
            if (s == PF_A8) {
                for (int x = 0; x < w; ++x) {
                    const uint32_t v = 0x00FFFFFFu | static_cast<uint32_t>(srow[srcX + x]) << 24;
                    std::memcpy(trow + x * 4, &v, 4);
                }
                continue;
            }
            for (int x = 0; x < w; ++x) {
                uint16_t p;
                // Pixels go through memcpy because a pitch chosen by the caller may put them at
                // odd addresses.
                std::memcpy(&p, srow + (srcX + x) * 2, 2);
                const uint16_t out =
                    s == PF_X1R5G5B5
                        ? static_cast<uint16_t>((p >> 10 & 31) << 11 | Widen5To6(p >> 5 & 31) << 5 | (p & 31))
                        : static_cast<uint16_t>((p >> 11) << 10 | (p >> 6 & 31) << 5 | (p & 31));
                std::memcpy(trow + x * 2, &out, 2);
            }
        }
        return true;
    }

    // The key in the source's own encoding, and which bits of a pixel are compared with it.
    int64_t key = -1;
    uint32_t keyMask = 0xFFFFFFFF;
    if (keyed) {
        switch (s) {
        case PF_P8:
        case PF_P4:
        case PF_P2:
        case PF_P1:
            // The first entry with the colour becomes the key; other indices with the same colour
            // do not count. If none has it, key stays -1 and no pixel matches.
            for (int i = 0; i < palette.GetCount(); ++i)
                if (PaletteRGB(palette, i) == (keyRGB & 0xFFFFFF)) {
                    key = i;
                    break;
                }
            break;
        case PF_A1R5G5B5:
        case PF_X1R5G5B5:
            // The mask leaves out the alpha bit, so a pixel matches by its colour whether that bit
            // is set or not.
            key = RgbTo555(keyRGB), keyMask = 0x7FFF;
            break;
        case PF_R5G6B5:
            key = RgbTo565(keyRGB);
            break;
        case PF_A8:
            key = keyRGB & 0xFF;
            break;
        default:
            // The top byte is ignored: with the key 0xFF00FF, the pixel 0x80FF00FF matches too.
            key = keyRGB & 0xFFFFFF, keyMask = 0xFFFFFF;
            break;
        }
    }
    const bool targetAlpha = t == PF_A1R5G5B5 || t == PF_A8R8G8B8 || t == PF_A4R4G4B4;
    const bool sourceAlpha = s == PF_A1R5G5B5 || s == PF_A8R8G8B8;
    Channels replacement;
    // A replaceRGB of 0 means that key pixels keep their own colour, so black cannot be asked for
    // as a replacement.
    if (replaceRGB) replacement = Decode(replaceRGB & 0xFFFFFF, PF_X8R8G8B8, palette);

    for (int y = 0; y < h; ++y) {
        const uint8_t* srow = data + static_cast<size_t>(srcY + y) * pitch;
        uint8_t* trow = target->data + static_cast<size_t>(y) * target->pitch;
        const int bpp = BytesPerPixel(s);
        for (int x = 0; x < w; ++x) {
            const int sx = srcX + x;
            const uint32_t p =
                bpp ? ReadRaw(srow + static_cast<size_t>(sx) * bpp, 0, s) : ReadRaw(srow, sx, s);
            bool isKey = keyed && key >= 0 && (p & keyMask) == static_cast<uint32_t>(key);
            // Such a pixel ends with alpha 0 from its own bit anyway; clearing the flag makes it
            // keep its colour and not take the replacement.
            if (isKey && s == PF_A1R5G5B5 && t == PF_A8R8G8B8 && !(p & 0x8000)) isKey = false;

            uint32_t out;
            // An A8 source has no colour, so the colour targets get a fixed one, and the value
            // decides between that and 0 or becomes the alpha.
            if (s == PF_A8) {
                if (t == PF_X1R5G5B5)
                    out = p ? 0x7FFF : 0;
                else if (t == PF_R5G6B5)
                    out = p ? 0xF81F : 0;
                else if (t == PF_A8R8G8B8)
                    out = 0x00FFFFFFu | (isKey ? 0 : p) << 24;
                else
                    out = p; // A8 into A8: copied unchanged
            } else if (t == PF_P8) {
                // Of the pairs in Supported, P4 and P1 sources get here. The index stays the same,
                // so the target needs the source's palette, which ConvertTo and ConvertSelfTo
                // copy.
                out = p; // indices unpacked
            } else if (t == PF_A8) {
                out = isKey ? 0 : (s == PF_A8R8G8B8 ? p >> 24 : 255);
            } else {
                // The key changes the alpha and not the colour unless there is a replacement;
                // without one, a target that has no alpha receives the key pixel like any other.
                const Channels c = (isKey && replaceRGB) ? replacement : Decode(p, s, palette);
                uint32_t alpha8 = 255;
                if (isKey)
                    alpha8 = 0;
                else if (sourceAlpha)
                    alpha8 = Resize(Decode(p, s, palette).a, s == PF_A1R5G5B5 ? 1 : 8, 8);
                out = Encode(c, t, targetAlpha ? alpha8 : 0);
            }
            WriteRaw(trow, x, t, out);
        }
    }
    return true;
}

ImageData* ImageData::ConvertTo(PixelFormat f, int p, bool keyed, uint32_t keyRGB, int srcX, int srcY, int w,
                                int h, uint32_t replaceRGB) const {
    if (w == 0) w = width;
    if (h == 0) h = height;
    // Clips as ConvertInto will, so the result has exactly the size that gets filled. A size
    // clipped to 0 is read there as the full width or height, but the empty target brings it back
    // to 0.
    w = std::max(0, std::min(w, width - std::max(0, srcX)));
    h = std::max(0, std::min(h, height - std::max(0, srcY)));
    auto* result = new ImageData();
    if (!result->CreateData(w, h, f, p)) {
        delete result;
        GfxLog("ImageData::ConvertTo Unsupported Conversion %d to %d.\n", format, f);
        return nullptr;
    }
    if (PaletteEntries(f) && palette.GetCount()) {
        const int n = std::min(palette.GetCount(), result->palette.GetCount());
        std::memcpy(result->palette.GetEntries(), palette.GetEntries(), static_cast<size_t>(n) * 3);
    }
    bool ok;
    // When the format stays and has no alpha that could hold the key, the key is dropped and the
    // rows are copied.
    if (f == format && (!keyed || !HasAlpha(f)))
        ok = ConvertInto(result, false, 0, srcX, srcY, w, h, 0);
    else
        ok = ConvertInto(result, keyed, keyRGB, srcX, srcY, w, h, replaceRGB);
    if (!ok) {
        delete result;
        GfxLog("ImageData::ConvertTo Unsupported Conversion %d to %d.\n", format, f);
        return nullptr;
    }
    return result;
}

// Converts into a temporary and changes this object once nothing more can fail, so an error leaves
// it as it was. When the format stays and there is no key, or no alpha to hold it, the call
// returns at once and neither the rectangle nor the pitch is applied.
bool ImageData::ConvertSelfTo(PixelFormat f, int p, bool keyed, uint32_t keyRGB, int srcX, int srcY, int w,
                              int h, uint32_t replaceRGB) {
    if (f == format && (!keyed || !HasAlpha(f))) return true;
    if (w == 0) w = width;
    if (h == 0) h = height;
    ImageData temp;
    bool ok = temp.CreateData(std::max(0, std::min(w, width - std::max(0, srcX))),
                              std::max(0, std::min(h, height - std::max(0, srcY))), f, 0);
    if (ok && PaletteEntries(f) && palette.GetCount()) {
        const int n = std::min(palette.GetCount(), temp.palette.GetCount());
        std::memcpy(temp.palette.GetEntries(), palette.GetEntries(), static_cast<size_t>(n) * 3);
    }
    if (ok) ok = ConvertInto(&temp, keyed, keyRGB, srcX, srcY, w, h, replaceRGB);
    if (!ok) {
        GfxLog("ImageData::ConvertSelfTo Unsupported Conversion %d to %d (%d,%x)", format, f, keyed ? 1 : 0,
               keyRGB);
        return false;
    }
    // The temporary is packed, so a second buffer is made whose rows have the pitch asked for.
    const int newPitch = p ? p : temp.bytesPerLine;
    const long long size = static_cast<long long>(newPitch) * temp.height;
    uint8_t* memory = nullptr;
    if (size > 0) {
        memory = (size <= 0x7FFFFFFF) ? new (std::nothrow) uint8_t[static_cast<size_t>(size)]() : nullptr;
        if (!memory) {
            GfxLog("ImageData::ConvertSelfTo new failed to alloc %d bytes", static_cast<int>(size));
            return false;
        }
    }
    // The old memory can go now, since ConvertInto has finished reading it. Format and width must
    // be set before GetBytesPerLine, which works from them.
    FreeData();
    format = f;
    width = temp.width;
    height = temp.height;
    bytesPerLine = GetBytesPerLine();
    pitch = newPitch;
    data = memory;
    ownsData = memory != nullptr;
    for (int y = 0; y < height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * pitch, temp.data + static_cast<size_t>(y) * temp.pitch,
                    std::min(bytesPerLine, pitch));
    colorKey = keyRGB;
    if (f == PF_P8) palette = temp.palette;
    return true;
}

} // namespace Nuvo::Graphic
