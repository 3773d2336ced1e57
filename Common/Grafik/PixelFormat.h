#pragma once
// Pixel formats of the graphics layer and their size mappings.

#include <cstdint>

namespace Nuvo::Graphic {

using PixelFormat = int32_t;

constexpr PixelFormat PF_UNKNOWN = 0;
constexpr PixelFormat PF_P8 = 1;
constexpr PixelFormat PF_A1R5G5B5 = 2;
constexpr PixelFormat PF_X1R5G5B5 = 3;
constexpr PixelFormat PF_R5G6B5 = 4;
constexpr PixelFormat PF_R8G8B8 = 5;
constexpr PixelFormat PF_X8R8G8B8 = 6;
constexpr PixelFormat PF_A8R8G8B8 = 7;
constexpr PixelFormat PF_A8 = 8;
constexpr PixelFormat PF_A4R4G4B4 = 9;
constexpr PixelFormat PF_P4 = 11;
constexpr PixelFormat PF_P1 = 12;
constexpr PixelFormat PF_P2 = 13;

// Bits of a pixel as a depth: PF_X1R5G5B5 answers 15. 0 for unknown ids.
int BitsPerPixel(PixelFormat format);
// Whole bytes per pixel; 0 for the sub-byte formats and unknown ids.
int BytesPerPixel(PixelFormat format);
bool HasAlpha(PixelFormat format);
// 1, 2, 4, 8, 15, 16, 24, 32 -> the format a page or image of that depth uses; else 0.
PixelFormat FormatFromDepth(int depth);
// Palette entries a paletted format carries (0 for direct colour).
int PaletteEntries(PixelFormat format);

} // namespace Nuvo::Graphic
