// Drawing images onto pages: opaque, keyed (mirrored, shadowed, half-blended), through run lists,
// tinted through alpha values, with a colour replaced, and row-scaled.
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/GfxLog.h"
#include "Common/Grafik/Image.h"
#include "Common/Grafik/ImageData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Nuvo::Graphic {

namespace {

// Reads a pixel as a number with the lowest byte first. The argument is bytes, not bits, so a
// 15-bit page must pass 2. The three-byte case stops at p[2], which matters for the last pixel of
// a buffer; any size other than 1, 2 or 3 reads four bytes.
inline uint32_t LoadPx(const uint8_t* p, int bpp) {
    switch (bpp) {
    case 1:
        return *p;
    case 2:
        return static_cast<uint32_t>(p[0] | p[1] << 8);
    case 3:
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Mirror of LoadPx: bits above the pixel size are dropped, and with three bytes the first byte of
// the next pixel stays untouched.
inline void StorePx(uint8_t* p, int bpp, uint32_t v) {
    switch (bpp) {
    case 1:
        *p = static_cast<uint8_t>(v);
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
        std::memcpy(p, &v, 4);
        break;
    }
}

// Copies one opaque run with word moves: whole 16-byte words and one last word that may overlap
// the one before (the same bytes again), so no byte-by-byte tail; shorter runs take two 8-, 4-
// or 2-byte moves. Runs are short, so this beats a library call. Both ends are loaded before
// either is stored: the compiler cannot know that page and sprite do not overlap, and a store
// between the loads would make the second load wait for it.
struct Word16 {
    uint64_t a, b;
};

// A run of 16 bytes or more.
inline void CopyWideRun(uint8_t* d, const uint8_t* s, uint32_t bytes) {
    Word16 first, last;
    std::memcpy(&first, s, 16);
    std::memcpy(&last, s + bytes - 16, 16);
    // The strict comparison leaves the final 1 to 16 bytes to the last word. With 40 bytes the
    // loop copies 16 to 31 and the last word covers 24 to 39; with 32 bytes the loop does not run
    // at all.
    for (uint32_t i = 16; i + 16 < bytes; i += 16) {
        Word16 middle;
        std::memcpy(&middle, s + i, 16);
        std::memcpy(d + i, &middle, 16);
    }
    std::memcpy(d, &first, 16);
    std::memcpy(d + bytes - 16, &last, 16);
}

// A run of 8 to 15 bytes.
inline void CopyMiddleRun(uint8_t* d, const uint8_t* s, uint32_t bytes) {
    uint64_t first, last;
    std::memcpy(&first, s, 8);
    std::memcpy(&last, s + bytes - 8, 8);
    std::memcpy(d, &first, 8);
    std::memcpy(d + bytes - 8, &last, 8);
}

// Picks the largest move that fits inside the run, so nothing outside it is read or written. Five
// bytes become the 4-byte moves 0 to 3 and 1 to 4, three bytes become 0 to 1 and 1 to 2. A length
// of zero or less copies nothing.
inline void CopyRun(uint8_t* d, const uint8_t* s, int bytes) {
    if (bytes >= 16) {
        CopyWideRun(d, s, static_cast<uint32_t>(bytes));
    } else if (bytes >= 8) {
        CopyMiddleRun(d, s, static_cast<uint32_t>(bytes));
    } else if (bytes >= 4) {
        uint32_t first, last;
        std::memcpy(&first, s, 4);
        std::memcpy(&last, s + bytes - 4, 4);
        std::memcpy(d, &first, 4);
        std::memcpy(d + bytes - 4, &last, 4);
    } else if (bytes >= 2) {
        uint16_t first, last;
        std::memcpy(&first, s, 2);
        std::memcpy(&last, s + bytes - 2, 2);
        std::memcpy(d, &first, 2);
        std::memcpy(d + bytes - 2, &last, 2);
    } else if (bytes == 1) {
        *d = *s;
    }
}

// The rows of a sprite not cut at the sides: every opaque run is used whole, straight from the
// opaque spans (no transparent runs to step over), whose offsets and lengths are already in bytes.
void PutSpanRows(uint8_t* dst, const uint8_t* src, const uint32_t* spans, const uint32_t* spansEnd, int rows,
                 int line, int pitch) {
    // Each row in the span array is a count followed by that many offset and length pairs. The
    // offsets start at the left edge of the sprite, so dst and src must both stand at column 0 of
    // the first row to draw.
    for (int row = 0; row < rows && spans < spansEnd; ++row) {
        const uint32_t count = *spans++;
        for (uint32_t i = 0; i < count; ++i, spans += 2)
            CopyRun(dst + spans[0], src + spans[0], static_cast<int>(spans[1]));
        src += line;
        dst += pitch;
    }
}

// Channel layout of a page depth for the tint and blend arithmetic.
struct Layout {
    int rShift, gShift, bShift, rBits, gBits, bBits;
};

// Gives the position and width of each channel, or false for depths without separate channels, in
// which case l is left as it was and must not be used. For 15 bits the top bit belongs to no
// channel, so a blended pixel has it cleared.
bool LayoutOf(int depth, Layout& l) {
    switch (depth) {
    case 15:
        l = {10, 5, 0, 5, 5, 5};
        return true;
    case 16:
        l = {11, 5, 0, 5, 6, 5};
        return true;
    case 24:
    case 32:
        l = {16, 8, 0, 8, 8, 8};
        return true;
    default:
        return false;
    }
}

// Each channel (a*wa + b*wb) / 32.
inline uint32_t Mix32(uint32_t a, uint32_t b, int wa, const Layout& l, uint32_t keepHigh) {
    const int wb = 32 - wa;
    auto ch = [&](int shift, int bits) {
        const uint32_t m = (1u << bits) - 1;
        return (((a >> shift & m) * wa + (b >> shift & m) * wb) / 32) << shift;
    };
    return ch(l.rShift, l.rBits) | ch(l.gShift, l.gBits) | ch(l.bShift, l.bBits) | (b & keepHigh);
}

} // namespace

// Translates the run list into byte spans for one pixel size. A list row is a 16-bit count, low
// byte first, then that many run bytes: bit 7 marks a transparent run, the low seven bits are its
// length, and length 0 means the full width. With width 10 and 2 bytes per pixel, the row 02 00 83
// 07 becomes 1, 6, 14: one span at byte 6, 14 bytes long. Any failure leaves opaqueSpans empty,
// which callers read as not built.
bool Image::BuildOpaqueSpans(int bpp) {
    opaqueSpans.clear();
    spanBpp = bpp;
    if (!runList || bpp <= 0) return false;
    // Lists are checked against the image when they are loaded or built; stay safe regardless.
    const uint8_t* list = runList;
    const uint8_t* listEnd = runList + runListSize;
    std::vector<uint32_t> spans;
    for (int row = 0; row < height; ++row) {
        // A row whose header or runs reach past the end of the list rejects the whole list, so a
        // partial result is never stored.
        if (list + 2 > listEnd) return false;
        const int count = list[0] | list[1] << 8;
        const uint8_t* run = list + 2;
        const uint8_t* end = run + count;
        if (end > listEnd) return false;
        // The count is only known after the row has been read, so its slot is reserved now. It is
        // remembered as an index because push_back may move the vector's memory.
        const size_t countAt = spans.size();
        spans.push_back(0);
        int pos = 0;
        for (; run < end; ++run) {
            const int len = (*run & 0x7F) ? (*run & 0x7F) : width;
            // Runs may end before the right edge, leaving the rest of the row undrawn, but they
            // may not pass it. This keeps every stored span inside the row.
            if (pos + len > width) return false;
            if (!(*run & 0x80)) {
                spans.push_back(static_cast<uint32_t>(pos * bpp));
                spans.push_back(static_cast<uint32_t>(len * bpp));
                ++spans[countAt];
            }
            pos += len;
        }
        list = end;
    }
    // Stored only after all rows passed. A fully transparent image still succeeds, because each
    // row contributes a count of 0; an image without rows yields false.
    opaqueSpans = std::move(spans);
    return !opaqueSpans.empty();
}

// The caches are recognised by their bytes per pixel alone. A changed run list or width at the
// same pixel size would go unnoticed, so this has to be called after such a change. Zero works as
// the empty mark because no drawing path asks for a pixel size of 0.
void Image::DropDrawCaches() {
    opaqueSpans.clear();
    spanBpp = 0;
    runGroups.clear();
    groupBpp = 0;
}

// Sorts the opaque runs by length class so that PutCompressed can run one tight loop for each copy
// routine instead of choosing per run. The classes match the limits in CopyRun: 16 bytes and up, 8
// to 15, and below 8. Each entry carries its row, since the order from top to bottom is lost.
bool Image::BuildRunGroups(int bpp) {
    runGroups.clear();
    groupBpp = 0;
    // Spans already built for this pixel size are reused; otherwise they are built now, and a list
    // that fails there leaves the groups empty too.
    if (!((spanBpp == bpp && !opaqueSpans.empty()) || BuildOpaqueSpans(bpp))) return false;
    std::vector<GroupedRun> wide, middle, narrow;
    const uint32_t* spans = opaqueSpans.data();
    const uint32_t* spansEnd = spans + opaqueSpans.size();
    for (uint32_t row = 0; row < height && spans < spansEnd; ++row) {
        const uint32_t count = *spans++;
        for (uint32_t i = 0; i < count && spans + 2 <= spansEnd; ++i, spans += 2) {
            const GroupedRun run{row, spans[0], spans[1]};
            (run.bytes >= 16 ? wide : run.bytes >= 8 ? middle : narrow).push_back(run);
        }
    }
    runGroups = std::move(wide);
    // groupEnds holds the indexes where the wide and the middle class end; the narrow class runs
    // to the end of the vector. An empty class simply gives two equal borders.
    groupEnds[0] = static_cast<uint32_t>(runGroups.size());
    runGroups.insert(runGroups.end(), middle.begin(), middle.end());
    groupEnds[1] = static_cast<uint32_t>(runGroups.size());
    runGroups.insert(runGroups.end(), narrow.begin(), narrow.end());
    // Set last, so the groups count as valid only once they are complete.
    groupBpp = bpp;
    return true;
}

// Draws through the run list by one of three routes: grouped runs for a sprite that is not cut,
// spans when only rows are cut, and the raw list when columns are cut or the spans cannot be
// built. The caller passes dst at the first visible pixel but src at column 0 of the first visible
// row, so only source offsets include skipX.
void Image::PutCompressed(GFXPage* page, uint8_t* dst, const uint8_t* src, int visibleWidth,
                          int visibleHeight, int skipX, int skipY, int bpp) {
    if (!runList) {
        GfxLog("Fehler: Image.PutCompressed No CompressList found.");
        return;
    }
    const uint8_t* list = runList;
    const uint8_t* listEnd = runList + runListSize;
    for (int r = 0; r < skipY && list + 2 <= listEnd; ++r)
        list += 2 + (list[0] | list[1] << 8);
    const int line = GetBytesPerLine();
    const int pitch = page->GetPitch();
    const int right = skipX + visibleWidth;
    // Drawing the groups out of row order is harmless, because the opaque runs of a sprite do not
    // overlap and each copy stays within its own run.
    if (skipX == 0 && skipY == 0 && visibleWidth == width && visibleHeight == height &&
        (groupBpp == bpp || BuildRunGroups(bpp))) {
        const GroupedRun* run = runGroups.data();
        const GroupedRun* wideEnd = run + groupEnds[0];
        const GroupedRun* middleEnd = run + groupEnds[1];
        const GroupedRun* end = run + runGroups.size();
        auto to = [&](const GroupedRun* r) {
            // The row is widened before multiplying, so the offset is worked out in signed,
            // pointer-sized arithmetic.
            return dst + static_cast<ptrdiff_t>(r->row) * pitch + r->offset;
        };
        auto from = [&](const GroupedRun* r) {
            return src + static_cast<ptrdiff_t>(r->row) * line + r->offset;
        };
        for (; run < wideEnd; ++run)
            CopyWideRun(to(run), from(run), run->bytes);
        for (; run < middleEnd; ++run)
            CopyMiddleRun(to(run), from(run), run->bytes);
        for (; run < end; ++run)
            CopyRun(to(run), from(run), static_cast<int>(run->bytes));
        return;
    }
    if (skipX == 0 && visibleWidth == width &&
        ((spanBpp == bpp && !opaqueSpans.empty()) || BuildOpaqueSpans(bpp))) {
        const uint32_t* spans = opaqueSpans.data();
        const uint32_t* spansEnd = spans + opaqueSpans.size();
        // A skipped row takes one entry for its count and two for each span, so a count of 3
        // advances by 7. Only the spans need moving, as dst and src already point at the first
        // visible row.
        for (int r = 0; r < skipY && spans < spansEnd; ++r)
            spans += 1 + 2 * spans[0];
        PutSpanRows(dst, src, spans, spansEnd, visibleHeight, line, pitch);
        return;
    }
    for (int row = 0; row < visibleHeight; ++row) {
        if (list + 2 > listEnd) break;
        const int count = list[0] | list[1] << 8;
        const uint8_t* run = list + 2;
        // A count that reaches beyond the list is cut at its end, so a short list draws fewer runs
        // instead of reading on.
        const uint8_t* end = std::min(run + count, listEnd);
        int pos = 0;
        while (run < end && pos < right) {
            const bool transparent = (*run & 0x80) != 0;
            int len = *run & 0x7F;
            if (len == 0) len = width;
            ++run;
            if (!transparent) {
                // Cuts the run to the visible columns. With skipX 3, a run covering 0 to 4 gives
                // from 3 and to 5, so two pixels go to the start of dst. A run wholly outside
                // gives to <= from and is passed over.
                const int from = std::max(pos, skipX),
                          to = std::min(std::min(pos + len, right), static_cast<int>(width));
                if (to > from)
                    std::memcpy(dst + static_cast<ptrdiff_t>(from - skipX) * bpp,
                                src + static_cast<ptrdiff_t>(from) * bpp,
                                static_cast<size_t>(to - from) * bpp);
            }
            pos += len;
        }
        // The next row is found from the count, not from where the loop stopped, since the loop
        // may leave early at the right edge.
        list = std::min(list + 2 + count, listEnd);
        src += line;
        dst += pitch;
    }
}

// Tints the page with one colour, taking the image's own bytes as alpha values. The run list of
// this image says which pixels to visit. The mask supplies no shape here, only the colour.
void Image::PutCompressedAlpha(GFXPage* page, uint8_t* dst, const uint8_t* src, int visibleWidth,
                               int visibleHeight, int skipX, int skipY, const Image* mask) {
    if (!page) {
        GfxLog("Fehler: Image.PutCompressedAlpha No ActualPage found.");
        return;
    }
    if (!runList) {
        GfxLog("Fehler: Image.PutCompressedAlpha No CompressList found.");
        return;
    }
    Layout l;
    if (!LayoutOf(page->GetDepth(), l)) {
        GfxLog("Fehler: Image.PutAlphaSector Unsupported Imageformat for Operation.");
        return;
    }
    // Fifteen bits divided by 8 would give one byte, so that depth is named separately.
    const int bpp = page->GetDepth() == 15 ? 2 : page->GetDepth() / 8;
    // The colour is split with the page's channel layout, so it has to be in the page's pixel
    // format already. Without a mask it is 0, which darkens towards black.
    const uint32_t colour = mask ? mask->GetTransparentColor() : 0;
    const uint32_t keepHigh = page->GetDepth() == 32 ? 0xFF000000u : 0;
    const uint8_t* list = runList;
    const uint8_t* listEnd = runList + runListSize;
    for (int r = 0; r < skipY && list + 2 <= listEnd; ++r)
        list += 2 + (list[0] | list[1] << 8);
    const int right = skipX + visibleWidth;
    for (int row = 0; row < visibleHeight && list + 2 <= listEnd; ++row) {
        const int count = list[0] | list[1] << 8;
        const uint8_t* run = list + 2;
        const uint8_t* end = std::min(run + count, listEnd);
        int pos = 0;
        while (run < end && pos < right) {
            const bool transparent = (*run & 0x80) != 0;
            int len = *run & 0x7F;
            if (len == 0) len = width;
            ++run;
            if (!transparent) {
                const int from = std::max(pos, skipX),
                          to = std::min(std::min(pos + len, right), static_cast<int>(width));
                for (int i = from; i < to; ++i) {
                    const int a = src[i];
                    // Values up to 7 would become weight 0 and leave the page as it is. The
                    // highest weight is 255 / 8 = 31, so even full alpha keeps 1/32 of the page
                    // colour.
                    if (a <= 7) continue;
                    uint8_t* p = dst + static_cast<ptrdiff_t>(i - skipX) * bpp;
                    StorePx(p, bpp, Mix32(colour, LoadPx(p, bpp), a / 8, l, keepHigh));
                }
            }
            pos += len;
        }
        list = std::min(list + 2 + count, listEnd);
        src += width; // one byte per pixel
        dst += page->GetPitch();
    }
}

// Blends this image onto the page with weights taken from the mask. Both the run list and the
// alpha values belong to the mask, while the colours come from src.
void Image::PutCompressedAlphaMask(GFXPage* page, uint8_t* dst, const uint8_t* src, int visibleWidth,
                                   int visibleHeight, int skipX, int skipY, const Image* mask) {
    if (!mask) {
        GfxLog("Fehler: Image.PutCompressedAlphaMask No MaskImage found.");
        return;
    }
    if (!mask->runList) {
        GfxLog("Fehler: Image.PutCompressedAlphaMask No CompressList found.");
        return;
    }
    Layout l;
    // Only 15 and 16 bits are accepted, because the pixel loop steps through source and page in
    // fixed units of two bytes.
    if (!page || !(page->GetDepth() == 15 || page->GetDepth() == 16) || !LayoutOf(page->GetDepth(), l)) {
        GfxLog("Fehler: Image.PutAlphaMaskSector Unsupported Imageformat for Operation.");
        return;
    }
    const int line = GetBytesPerLine();
    const int maskLine = mask->GetBytesPerLine();
    const uint8_t* list = mask->runList;
    const uint8_t* listEnd = mask->runList + mask->runListSize;
    for (int r = 0; r < skipY && list + 2 <= listEnd; ++r)
        list += 2 + (list[0] | list[1] << 8);
    // The narrower of image and mask sets the right edge, so neither row is read past its width
    // when the two sizes differ.
    const int right = std::min(skipX + visibleWidth, static_cast<int>(std::min(width, mask->width)));
    for (int row = 0; row < visibleHeight && list + 2 <= listEnd; ++row) {
        // dst and src were moved down by the caller, but the mask is addressed from its own first
        // row, so skipY is added here.
        const int maskRow = skipY + row;
        if (maskRow >= mask->height) break;
        const uint8_t* mrow = mask->data + static_cast<size_t>(maskRow) * maskLine;
        const int count = list[0] | list[1] << 8;
        const uint8_t* run = list + 2;
        const uint8_t* end = std::min(run + count, listEnd);
        int pos = 0;
        while (run < end && pos < right) {
            const bool transparent = (*run & 0x80) != 0;
            int len = *run & 0x7F;
            if (len == 0) len = mask->width;
            ++run;
            if (!transparent) {
                const int from = std::max(pos, skipX), to = std::min(pos + len, right);
                for (int i = from; i < to; ++i) {
                    // An 8-bit mask is read directly; other depths go through GetPixel and use the
                    // low byte of the result. A value of 128 gives weight 16, an even mix of image
                    // and page.
                    const int w = (mask->depth == 8 ? mrow[i] : (mask->GetPixel(i, maskRow) & 0xFF)) / 8;
                    uint8_t* p = dst + static_cast<ptrdiff_t>(i - skipX) * 2;
                    const uint32_t s = LoadPx(src + static_cast<ptrdiff_t>(i) * 2, 2);
                    StorePx(p, 2, Mix32(s, LoadPx(p, 2), w, l, 0));
                }
            }
            pos += len;
        }
        list = std::min(list + 2 + count, listEnd);
        src += line;
        dst += page->GetPitch();
    }
}

// Clips the image, brings it to the page depth and hands it to the routine that the flags select.
// An image lying wholly outside the clip area counts as success. Problems found after GFXBegin are
// only logged, so true does not prove that anything was drawn.
bool Image::PutImage(GFXPage* page, int x, int y, uint32_t flags, Image* mask) {
    if (!data || !page) return false;
    x += page->GetOriginX();
    y += page->GetOriginY();
    const int pageDepth = page->GetDepth();
    // The code below reads data with the page's pixel size, so a different depth must be converted
    // first. The exception is an 8-bit image with exactly PUT_ALPHA: its bytes are alpha values,
    // and converting them as colours would destroy them.
    if (depth != pageDepth && !(depth == 8 && flags == PUT_ALPHA)) {
        const unsigned oldDepth = depth;
        bool ok;
        if (pageDepth == 8) {
            Palette pagePalette(256);
            page->GetPalette(pagePalette);
            ok = Convert(pageDepth, &pagePalette);
        } else {
            ok = Convert(pageDepth, &Palette::GreyRamp(256));
        }
        if (!ok) {
            GfxLog("Image.PutImage: Depth %u is not equal to actual screen %d.", oldDepth, pageDepth);
            return false;
        }
    }
    // Has to be settled before the single flag bits are tested. Without a run list it becomes 0,
    // which is the opaque copy and ignores the transparent colour.
    if (flags == PUT_AUTO) flags = runList ? PUT_COMPRESSED : 0;

    if (x + width <= page->GetClipLeft() || y + height <= page->GetClipTop() || x > page->GetClipRight() ||
        y > page->GetClipBottom())
        return true;

    // The clip borders on the right and bottom are inclusive, hence the - 1 and + 1 below. A
    // 20-pixel-wide image at x = -5 with columns 0 to 639 gives skipX 5 and visibleW 14 - 0 + 1 =
    // 15.
    const int skipX = std::max(0, page->GetClipLeft() - x);
    const int skipY = std::max(0, page->GetClipTop() - y);
    const int visibleW = std::min(x + width - 1, page->GetClipRight()) - (x + skipX) + 1;
    const int visibleH = std::min(y + height - 1, page->GetClipBottom()) - (y + skipY) + 1;
    if (visibleW <= 0 || visibleH <= 0) return true;

    // Every way out from here must pass GFXEnd, which is why the cases below leave with break
    // instead of return. The page's data pointer is fetched only after this call.
    page->GFXBegin();
    uint8_t* pageData = page->GetData();
    const int pitch = page->GetPitch();
    const int line = GetBytesPerLine();
    if (!pageData) {
        page->GFXEnd();
        return true;
    }

    auto opaque = [&](int bpp) {
        for (int j = 0; j < visibleH; ++j)
            std::memcpy(pageData + static_cast<ptrdiff_t>(y + skipY + j) * pitch +
                            static_cast<ptrdiff_t>(x + skipX) * bpp,
                        data + static_cast<size_t>(skipY + j) * line + static_cast<size_t>(skipX) * bpp,
                        static_cast<size_t>(visibleW) * bpp);
    };
    // The keyed copy with optional mirroring; `write` decides what a non-transparent pixel becomes.
    auto keyed = [&](int bpp, uint32_t keyMask, auto write) {
        // Key and pixel are masked alike, so bits of transparentColor above the pixel size cannot
        // prevent a match.
        const uint32_t key = transparentColor & keyMask;
        for (int j = 0; j < visibleH; ++j) {
            // Mirroring counts back from the full size, not from the visible part, so clipping
            // removes the pixels that land outside after the flip. With width 10 and skipX 2, the
            // first visible column reads source column 7. Only this keyed copy looks at the mirror
            // flags.
            const int sy = (flags & PUT_MIRROR_Y) ? height - 1 - skipY - j : skipY + j;
            const uint8_t* srow = data + static_cast<size_t>(sy) * line;
            uint8_t* drow = pageData + static_cast<ptrdiff_t>(y + skipY + j) * pitch +
                            static_cast<ptrdiff_t>(x + skipX) * bpp;
            for (int i = 0; i < visibleW; ++i) {
                const int sx = (flags & PUT_MIRROR_X) ? width - 1 - skipX - i : skipX + i;
                const uint32_t p = LoadPx(srow + static_cast<size_t>(sx) * bpp, bpp);
                if ((p & keyMask) == key) continue;
                uint8_t* d = drow + static_cast<ptrdiff_t>(i) * bpp;
                StorePx(d, bpp, write(p, d, sx, sy));
            }
        }
    };
    uint8_t* firstDst = pageData + static_cast<ptrdiff_t>(y + skipY) * pitch;
    const uint8_t* firstRow = data + static_cast<size_t>(skipY) * line;

    switch (pageDepth) {
    case 15:
    case 16: {
        uint8_t* dst = firstDst + static_cast<ptrdiff_t>(x + skipX) * 2;
        // The order of these tests is the precedence when several flags are set: run lists win
        // over alpha, and alpha over the keyed forms. The shadow and half variants are reached
        // only if PUT_TRANSPARENT is set as well.
        if (flags & PUT_COMPRESSED) {
            PutCompressed(page, dst, firstRow, visibleW, visibleH, skipX, skipY, 2);
        } else if (flags & PUT_ALPHA) {
            PutCompressedAlpha(page, dst, data + static_cast<size_t>(skipY) * width, visibleW, visibleH,
                               skipX, skipY, mask);
        } else if (flags & PUT_ALPHA_MASK) {
            PutCompressedAlphaMask(page, dst, firstRow, visibleW, visibleH, skipX, skipY, mask);
        } else if (!(flags & PUT_TRANSPARENT)) {
            opaque(2);
        } else if (flags & PUT_SHADOW) {
            if (!mask) {
                GfxLog("Fehler: Image.PutImage No MaskImage found for Mask Operation.");
                break;
            }
            if (mask->depth != pageDepth) mask->Convert(pageDepth, &Palette::GreyRamp(256));
            // The result of Convert is not looked at, so this second test is what catches a mask
            // that could not be converted.
            if (mask->depth != pageDepth || !mask->data) {
                GfxLog("Fehler: Image.PutImage MaskImage depth does not match");
                break;
            }
            const uint32_t shade = depth == 16 ? 0x7BCF : 0x3DEF;
            keyed(2, 0xFFFF, [&](uint32_t p, uint8_t*, int sx, int sy) {
                // Pixels beyond the mask or on its transparent colour keep their full brightness.
                // The coordinates arrive already mirrored, so the mask flips together with the
                // image.
                const bool inMask = sx < mask->width && sy < mask->height;
                if (!inMask || mask->GetPixel(sx, sy) == mask->transparentColor) return p;
                return (p >> 1) & shade;
            });
        } else if (flags & PUT_HALF) {
            const uint32_t m = depth == 16 ? 0xF79E : 0x7BDE;
            // The sum of two 16-bit words can need 17 bits; it is formed in uint32_t and halved
            // before StorePx cuts it to 16.
            keyed(2, 0xFFFF,
                  [&](uint32_t p, uint8_t* d, int, int) { return ((p & m) + (LoadPx(d, 2) & m)) >> 1; });
        } else {
            keyed(2, 0xFFFF, [](uint32_t p, uint8_t*, int, int) { return p; });
        }
        break;
    }
    case 8: {
        if (flags & PUT_COMPRESSED)
            PutCompressed(page, firstDst + x + skipX, firstRow, visibleW, visibleH, skipX, skipY, 1);
        else if (!(flags & PUT_TRANSPARENT))
            opaque(1);
        else
            keyed(1, 0xFF, [](uint32_t p, uint8_t*, int, int) { return p; });
        break;
    }
    case 24:
    case 32: {
        const int bpp = pageDepth / 8;
        uint8_t* dst = firstDst + static_cast<ptrdiff_t>(x + skipX) * bpp;
        if (flags & PUT_COMPRESSED) {
            PutCompressed(page, dst, firstRow, visibleW, visibleH, skipX, skipY, bpp);
        } else if (!(flags & PUT_TRANSPARENT)) {
            if (flags & PUT_ALPHA)
                PutCompressedAlpha(page, dst, data + static_cast<size_t>(skipY) * width, visibleW, visibleH,
                                   skipX, skipY, mask);
            else
                opaque(bpp);
        } else if (flags & PUT_SHADOW) {
            GfxLog("Status: Image.PutImage Baustelle.");
        } else if (pageDepth == 32 && depth == 32) {
            // All 32 bits take part in the comparison, so a pixel with the key's colour but a
            // different top byte is drawn.
            keyed(4, 0xFFFFFFFF, [](uint32_t p, uint8_t*, int, int) { return p; });
        } else if (depth == 24) {
            keyed(3, 0xFFFFFF, [](uint32_t p, uint8_t*, int, int) { return p; });
        } else if (depth == 32) {
            // Composited with the image's own alpha: 0 skips, full copies, between blends.
            keyed(4, 0xFFFFFFFF, [&](uint32_t p, uint8_t* d, int, int) -> uint32_t {
                const uint32_t a = p >> 24;
                if (a == 0) return LoadPx(d, bpp);
                if (a >= 0xFF) return p;
                const uint32_t old = LoadPx(d, bpp);
                uint32_t out = 0;
                for (int s = 0; s < 24; s += 8)
                    out |= (((old >> s & 0xFF) * (255 - a) + (p >> s & 0xFF) * a) / 256) << s;
                return out;
            });
        } else {
            GfxLog("Fehler: Image.PutImage Image is not True Color.");
        }
        break;
    }
    case 1:
    case 4: {
        if (flags & PUT_TRANSPARENT) {
            GfxLog(pageDepth == 1 ? "1-bit transparent not supported yet\n"
                                  : "4-bit transparent not supported yet\n");
            break;
        }
        if (flags & PUT_COMPRESSED) {
            GfxLog(pageDepth == 1 ? "1-bit-Compressed not supported yet\n"
                                  : "4-bit-Compressed not supported yet\n");
            break;
        }
        // Whole bytes only: the image rows land at the byte that holds column x.
        const int firstByte = (x + skipX) * pageDepth / 8;
        const int srcByte = skipX * pageDepth / 8;
        int bytes = pageDepth == 1 ? line - srcByte : visibleW / 2;
        // The two limits keep the copy inside the page row and inside the image row, and a result
        // of zero or less copies nothing.
        bytes = std::min(bytes, pitch - firstByte);
        bytes = std::min(bytes, line - srcByte);
        if (bytes > 0)
            for (int j = 0; j < visibleH; ++j)
                std::memcpy(pageData + static_cast<ptrdiff_t>(y + skipY + j) * pitch + firstByte,
                            data + static_cast<size_t>(skipY + j) * line + srcByte,
                            static_cast<size_t>(bytes));
        break;
    }
    default:
        GfxLog("Fehler: Image.PutImage Unsupported Format %lu.", static_cast<unsigned long>(depth));
        break;
    }
    page->GFXEnd();
    return true;
}

// Draws an 8-bit image while exchanging one palette index for another; the image itself is not
// changed. Unlike PutImage it never converts, so a different depth returns false, and so does a
// position wholly outside the clip area.
bool Image::PutImageReplaceColor(GFXPage* page, int x, int y, uint32_t oldIndex, uint32_t newIndex) {
    if (!page) {
        GfxLog("Image.PutImageReplaceColor: pPage = NULL");
        return false;
    }
    if (page->GetDepth() != depth || !data) return false;
    x += page->GetOriginX();
    y += page->GetOriginY();
    if (x + width <= page->GetClipLeft() || y + height <= page->GetClipTop() || x > page->GetClipRight() ||
        y > page->GetClipBottom())
        return false;
    if (depth != 8) return true;
    const int skipX = std::max(0, page->GetClipLeft() - x);
    const int skipY = std::max(0, page->GetClipTop() - y);
    const int visibleW = std::min(x + width - 1, page->GetClipRight()) - (x + skipX) + 1;
    const int visibleH = std::min(y + height - 1, page->GetClipBottom()) - (y + skipY) + 1;
    page->GFXBegin();
    if (uint8_t* pageData = page->GetData())
        for (int j = 0; j < visibleH; ++j) {
            const uint8_t* s = data + static_cast<size_t>(skipY + j) * width + skipX;
            uint8_t* d = pageData + static_cast<ptrdiff_t>(y + skipY + j) * page->GetPitch() + x + skipX;
            for (int i = 0; i < visibleW; ++i) {
                // The transparent test comes first, so an oldIndex equal to the transparent colour
                // is never replaced.
                if (s[i] == (transparentColor & 0xFF)) continue;
                d[i] = s[i] == (oldIndex & 0xFF) ? static_cast<uint8_t>(newIndex) : s[i];
            }
        }
    page->GFXEnd();
    return true;
}

// Draws each row with its own width, taken from a table of factors that is stretched over the
// image height and shifted by phase. Rows keep their height and stay centred on the image's
// middle. Changing phase from call to call moves the shape along the image.
bool Image::PutImageScale(GFXPage* page, int x, int y, const float* widthTable, int phase, int tableLength) {
    if (!page) {
        GfxLog("Image.PutImageScale pPage = NULL.");
        return false;
    }
    if (page->GetDepth() != depth) {
        GfxLog("Image.PutImageScale Wrong Depth.");
        return false;
    }
    switch (depth) {
    case 8:
        GfxLog("Status: Image.PutImageScale 8 Bit gibt's noch nicht.");
        return true;
    case 24:
        GfxLog("Status: Image.PutImageScale 24 Bit gibt's noch nicht.");
        return true;
    case 32:
        GfxLog("Status: Image.PutImageScale 32 Bit gibt's noch nicht.");
        return true;
    case 15:
    case 16:
        break;
    default:
        return false;
    }
    if (!data || !widthTable || tableLength <= 0) return false;
    x += page->GetOriginX();
    y += page->GetOriginY();
    page->GFXBegin();
    uint8_t* pageData = page->GetData();
    const int line = GetBytesPerLine();
    for (int i = 0; i < height && pageData; ++i) {
        const int py = y + i;
        // Rows above or below the page are skipped one by one, so the row address formed later is
        // valid.
        if (py < 0 || py >= page->GetHeight()) continue;
        // The first row meets the first table entry and the last row the last one: with height 5
        // and 9 entries, row 2 lands on 8 * 2 / 4 = 4. A single row has no span to divide by and
        // uses 0.
        double e = height > 1 ? static_cast<double>(tableLength - 1) * i / (height - 1) : 0.0;
        e += phase;
        // The table is treated as a ring. With 9 entries, position 10 becomes 1. fmod keeps the
        // sign, so -2 stays negative and needs the added length to become 7.
        e = std::fmod(e, static_cast<double>(tableLength));
        if (e < 0) e += tableLength;
        const int k = static_cast<int>(std::floor(e));
        // The entry after the last is the first, so the interpolation also closes the ring without
        // reading past the table.
        const int next = (k + 1) % tableLength;
        const double f = e - k;
        const double scale = widthTable[k] + (widthTable[next] - widthTable[k]) * f;
        const int t = static_cast<int>(scale * width);
        if (t <= 0) continue;
        // Source pixels per drawn pixel. A width of 40 with factor 0.5 gives t 20, step 2 and a
        // start 10 pixels to the right of x. The test on t above keeps this from dividing by zero.
        const double step = static_cast<double>(width) / t;
        const int start = x + (width - t) / 2;
        const uint8_t* srow = data + static_cast<size_t>(i) * line;
        uint8_t* drow = pageData + static_cast<ptrdiff_t>(py) * page->GetPitch();
        for (int n = 0; n <= t; ++n) {
            const int px = start + n;
            // Left of the page later pixels may still be visible, so the loop goes on; past the
            // right edge none can be, so it ends.
            if (px < 0) continue;
            if (px >= page->GetWidth()) break;
            // n includes t, where n * step reaches the full width: 20 * 2 = 40 for 40 columns. The
            // limit turns that into the last column, 39.
            const int sx = std::min(static_cast<int>(n * step), static_cast<int>(width) - 1);
            std::memcpy(drow + px * 2, srow + sx * 2, 2);
        }
    }
    page->GFXEnd();
    return true;
}

} // namespace Nuvo::Graphic
