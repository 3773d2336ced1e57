#pragma once
// Reader for XPM pictures (the XPM3 text form written by GIMP, ImageMagick and
// by hand): the editable source format of the game's sprites, tiles, title and font.

#include <cstdint>
#include <string>
#include <vector>

namespace VantorTools {

struct XpmImage {
    int width = 0;
    int height = 0;
    // Row by row, 0xAARRGGBB; fully transparent pixels ("None") are 0x00000000,
    // every other pixel has alpha 0xFF.
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    static bool Opaque(uint32_t argb) { return (argb >> 24) != 0; }
};

// Largest picture accepted, so a damaged header cannot ask for unbounded memory.
constexpr int kXpmMaxSide = 4096;

// Parses XPM text. On failure returns false and sets `error` to a one-line reason.
bool ParseXpm(const std::string& text, XpmImage& out, std::string& error);

// Reads and parses a file; the error names the line's problem, not the file.
bool LoadXpm(const std::string& path, XpmImage& out, std::string& error);

} // namespace VantorTools
