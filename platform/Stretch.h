#pragma once
// Page pixels (depth 8 with palette, 15, 16, 24, 32) converted into 32-bit 0x00RRGGBB memory of any
// size: nearest-neighbour stretched (each destination pixel takes one page pixel) or copied 1:1.
// Written for speed: every page row is converted once and repeated rows are block copies.

#include "platform/Window.h"

#include <cstdint>

namespace platform {

// Stretches the whole page over dstWidth x dstHeight. False (nothing written) for an unusable page.
bool StretchToXrgb(const PixelSource& page, uint32_t* dst, int dstWidth, int dstHeight, int dstPitch);

// Copies the page 1:1 starting at page pixel (scrollX, scrollY); destination pixels without a page
// pixel become black.
bool CopyToXrgb(const PixelSource& page, uint32_t* dst, int dstWidth, int dstHeight, int dstPitch,
                int scrollX, int scrollY);

// Both in one call, shaped like Window::Present.
bool PresentToXrgb(const PixelSource& page, uint32_t* dst, int dstWidth, int dstHeight, int dstPitch,
                   bool stretch, int scrollX = 0, int scrollY = 0);

// The largest rectangle of the page's aspect ratio inside dstWidth x dstHeight, centred: a whole
// multiple of the page size when one fits, otherwise the largest exact fit of either side.
Rect FitRect(int pageWidth, int pageHeight, int dstWidth, int dstHeight);

// Fills a block of 32-bit memory with one value.
void FillXrgb(uint32_t* dst, int width, int height, int pitch, uint32_t value);

// Letterboxed stretch: the page scaled into FitRect of the destination, the borders black.
bool StretchFitXrgb(const PixelSource& page, uint32_t* dst, int dstWidth, int dstHeight, int dstPitch);

} // namespace platform
