/*
 * Converts page rows of several pixel depths into 32-bit 0x00RRGGBB memory, scaled, copied with a
 * scroll offset, or fitted between black borders. The entry points that read a page first check
 * it, and the row converter relies on that check instead of testing bounds itself. Stretching
 * converts a source row once, widens it, and copies the finished output row for the destination
 * rows that repeat it. The fitted variant computes a rectangle, blackens what lies around it and
 * hands the inside to the plain stretch. Pitches are in bytes, so row addresses are computed
 * through byte pointers.
 */
#include "platform/Stretch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// 16-bit pixel -> 0x00RRGGBB tables; channels expanded as v*255/31 and v*255/63.
struct Tables {
    // Bit 15 of the pixel is ignored here, so 0x7FFF and 0xFFFF both give white.
    uint32_t from555[65536];
    uint32_t from565[65536];
    Tables() {
        // Division truncates: a 5-bit value of 16 becomes 16 * 255 / 31 = 131, while 0 and 31 map
        // exactly to 0 and 255.
        for (uint32_t p = 0; p < 65536; ++p) {
            from555[p] =
                ((p >> 10 & 31) * 255 / 31) << 16 | ((p >> 5 & 31) * 255 / 31) << 8 | (p & 31) * 255 / 31;
            from565[p] =
                ((p >> 11 & 31) * 255 / 31) << 16 | ((p >> 5 & 63) * 255 / 63) << 8 | (p & 31) * 255 / 31;
        }
    }
};

// Built at the first 15- or 16-bit row and then kept for the rest of the run (512 KiB); C++ makes
// the initialisation of a local static thread-safe.
const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

// Depth 15 takes two bytes like 16, which a plain depth / 8 would get wrong.
int BytesOf(int depth) {
    return depth == 8 ? 1 : depth <= 16 ? 2 : depth / 8;
}

// The gate for the code below: positive sizes, a known depth, a palette for depth 8, and a pitch
// that holds a full row. The last test also turns away negative pitches, so rows run downwards in
// memory.
bool Usable(const PixelSource& page) {
    if (!page.pixels || page.width <= 0 || page.height <= 0) return false;
    if (page.depth != 8 && page.depth != 15 && page.depth != 16 && page.depth != 24 && page.depth != 32)
        return false;
    if (page.depth == 8 && !page.palette) return false;
    return page.pitch >= page.width * BytesOf(page.depth);
}

// Converts n pixels of one page row starting at column x into 0x00RRGGBB.
void ConvertRow(const PixelSource& page, const uint8_t* row, int x, int n, uint32_t* out) {
    switch (page.depth) {
    case 8: {
        const uint8_t* s = row + x;
        for (int i = 0; i < n; ++i)
            out[i] = page.palette[s[i]] & 0xFFFFFF;
        break;
    }
    case 15:
    case 16: {
        const uint32_t* lut = page.depth == 15 ? GetTables().from555 : GetTables().from565;
        const uint8_t* s = row + x * 2;
        for (int i = 0; i < n; ++i) {
            uint16_t v;
            // memcpy reads the pixel in host byte order without needing the row to be aligned.
            std::memcpy(&v, s + i * 2, 2);
            out[i] = lut[v];
        }
        break;
    }
    case 24: {
        const uint8_t* s = row + x * 3;
        for (int i = 0; i < n; ++i, s += 3)
            out[i] = static_cast<uint32_t>(s[0] | s[1] << 8 | s[2] << 16);
        break;
    }
    // Only depth 32 gets here, because Usable has rejected the others. The top byte is dropped.
    default: {
        const uint8_t* s = row + x * 4;
        for (int i = 0; i < n; ++i) {
            uint32_t v;
            std::memcpy(&v, s + i * 4, 4);
            out[i] = v & 0xFFFFFF;
        }
        break;
    }
    }
}

// Widens one converted row: whole-number factors write runs, other widths go through a column map.
template <int K> void Repeat(const uint32_t* line, int n, uint32_t* out) {
    for (int i = 0; i < n; ++i) {
        const uint32_t v = line[i];
        for (int k = 0; k < K; ++k)
            out[k] = v;
        out += K;
    }
}

} // namespace

void FillXrgb(uint32_t* dst, int width, int height, int pitch, uint32_t value) {
    // StretchFitXrgb counts on this for borders of zero height.
    if (!dst || width <= 0 || height <= 0) return;
    for (int y = 0; y < height; ++y) {
        uint32_t* row =
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + static_cast<ptrdiff_t>(y) * pitch);
        std::fill(row, row + width, value);
    }
}

bool StretchToXrgb(const PixelSource& page, uint32_t* dst, int dstWidth, int dstHeight, int dstPitch) {
    if (!Usable(page) || !dst) return false;
    // An empty destination is a success with nothing to draw, and leaving here also keeps the
    // divisions by dstWidth and dstHeight valid.
    if (dstWidth <= 0 || dstHeight <= 0) return true;
    const int sw = page.width, sh = page.height;
    // Scratch buffers kept per thread, so repeated calls seldom allocate and threads don't share
    // them.
    thread_local std::vector<uint32_t> line;
    thread_local std::vector<int> columns;
    line.resize(static_cast<size_t>(sw));
    // True only for exact multiples, so factor is then at least 1: a 320-pixel page on 640 gives
    // 2, on 700 it takes the column map.
    const bool whole = dstWidth % sw == 0;
    const int factor = dstWidth / sw;
    if (!whole) {
        columns.resize(static_cast<size_t>(dstWidth));
        // Rounds down, so the index stays below sw. A page 3 wide on 7 columns gives 0 0 0 1 1 2
        // 2. The 64-bit product can't overflow.
        for (int x = 0; x < dstWidth; ++x)
            columns[x] = static_cast<int>(static_cast<int64_t>(x) * sw / dstWidth);
    }
    const auto* src = static_cast<const uint8_t*>(page.pixels);
    // No source row is -1, so the first destination row is always converted.
    int lastSource = -1;
    uint32_t* lastRow = nullptr;
    for (int y = 0; y < dstHeight; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) +
                                                    static_cast<ptrdiff_t>(y) * dstPitch);
        // Source rows come in rising order, so repeats are adjacent: 2 rows on 5 give 0 0 0 1 1.
        // When shrinking, some source rows are skipped.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * sh / dstHeight);
        if (sy == lastSource) {
            // Reads back the row written just before, so the destination must be readable memory
            // as well.
            std::memcpy(out, lastRow, static_cast<size_t>(dstWidth) * 4);
            continue;
        }
        const uint8_t* row = src + static_cast<ptrdiff_t>(sy) * page.pitch;
        // At equal width the row is converted straight into the destination, without the scratch
        // line.
        if (whole && factor == 1) {
            ConvertRow(page, row, 0, sw, out);
        } else {
            ConvertRow(page, row, 0, sw, line.data());
            if (whole) {
                switch (factor) {
                case 2:
                    Repeat<2>(line.data(), sw, out);
                    break;
                case 3:
                    Repeat<3>(line.data(), sw, out);
                    break;
                case 4:
                    Repeat<4>(line.data(), sw, out);
                    break;
                case 5:
                    Repeat<5>(line.data(), sw, out);
                    break;
                case 6:
                    Repeat<6>(line.data(), sw, out);
                    break;
                // Factors of 7 and more.
                default:
                    for (int i = 0; i < sw; ++i)
                        std::fill(out + i * factor, out + (i + 1) * factor, line[i]);
                    break;
                }
            } else {
                const uint32_t* l = line.data();
                const int* c = columns.data();
                for (int x = 0; x < dstWidth; ++x)
                    out[x] = l[c[x]];
            }
        }
        lastSource = sy;
        lastRow = out;
    }
    return true;
}

bool CopyToXrgb(const PixelSource& page, uint32_t* dst, int dstWidth, int dstHeight, int dstPitch,
                int scrollX, int scrollY) {
    if (!Usable(page) || !dst) return false;
    const auto* src = static_cast<const uint8_t*>(page.pixels);
    // Destination columns [x0, x1) have page pixels.
    const int x0 = std::clamp(-scrollX, 0, std::max(0, dstWidth));
    // The lower bound x0 keeps x1 from falling below x0 when the page is scrolled out of view. A
    // page 100 wide on 200 columns gives [20, 120) for scrollX -20 and [0, 70) for scrollX 30.
    const int x1 = std::clamp(page.width - scrollX, x0, std::max(0, dstWidth));
    for (int y = 0; y < dstHeight; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) +
                                                    static_cast<ptrdiff_t>(y) * dstPitch);
        const int sy = y + scrollY;
        if (sy < 0 || sy >= page.height || x1 <= x0) {
            std::fill(out, out + dstWidth, 0u);
            continue;
        }
        std::fill(out, out + x0, 0u);
        // Column x0 + scrollX is 0 or more, since x0 is at least -scrollX whenever any columns
        // overlap.
        ConvertRow(page, src + static_cast<ptrdiff_t>(sy) * page.pitch, x0 + scrollX, x1 - x0, out + x0);
        std::fill(out + x1, out + dstWidth, 0u);
    }
    return true;
}

// The scroll offsets have no effect when stretching.
bool PresentToXrgb(const PixelSource& page, uint32_t* dst, int dstWidth, int dstHeight, int dstPitch,
                   bool stretch, int scrollX, int scrollY) {
    return stretch ? StretchToXrgb(page, dst, dstWidth, dstHeight, dstPitch)
                   : CopyToXrgb(page, dst, dstWidth, dstHeight, dstPitch, scrollX, scrollY);
}

Rect FitRect(int pageWidth, int pageHeight, int dstWidth, int dstHeight) {
    Rect r;
    if (pageWidth <= 0 || pageHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return r;
    int w, h;
    // Integer division makes this 0 as soon as the page is larger than the destination in either
    // direction. A 320x200 page in 1000x700 gets 3: 960x600 at (20, 50).
    const int factor = std::min(dstWidth / pageWidth, dstHeight / pageHeight);
    if (factor >= 1) {
        w = pageWidth * factor;
        h = pageHeight * factor;
    } else if (static_cast<int64_t>(dstWidth) * pageHeight <= static_cast<int64_t>(dstHeight) * pageWidth) {
        w = dstWidth;
        h = std::max(1, static_cast<int>(static_cast<int64_t>(dstWidth) * pageHeight / pageWidth));
    } else {
        // The height limits: 640x480 in 320x200 becomes 266x200 with left at 27. The minimum of 1
        // keeps very narrow pages visible.
        h = dstHeight;
        w = std::max(1, static_cast<int>(static_cast<int64_t>(dstHeight) * pageWidth / pageHeight));
    }
    r.left = (dstWidth - w) / 2;
    r.top = (dstHeight - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

bool StretchFitXrgb(const PixelSource& page, uint32_t* dst, int dstWidth, int dstHeight, int dstPitch) {
    if (!Usable(page) || !dst) return false;
    const Rect r = FitRect(page.width, page.height, dstWidth, dstHeight);
    auto rowAt = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) +
                                           static_cast<ptrdiff_t>(y) * dstPitch);
    };
    // The bands above and below are cleared at full width; the loop then clears only the sides, so
    // page pixels are not first painted black.
    FillXrgb(dst, dstWidth, r.top, dstPitch, 0);
    FillXrgb(rowAt(r.bottom), dstWidth, dstHeight - r.bottom, dstPitch, 0);
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = rowAt(y);
        std::fill(row, row + r.left, 0u);
        std::fill(row + r.right, row + dstWidth, 0u);
    }
    // The pitch stays that of the whole destination, because only the start address moves into the
    // rectangle.
    return StretchToXrgb(page, rowAt(r.top) + r.left, r.Width(), r.Height(), dstPitch);
}

} // namespace platform
