#pragma once
// Reading a PNG picture into 32-bit pixels for igfconv (and its fuzz test).

#include <cstdint>
#include <string>
#include <vector>

namespace igfconv {

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint32_t> px; // 0xAARRGGBB

    void Resize(int w, int h, uint32_t fill) {
        width = w;
        height = h;
        px.assign(static_cast<size_t>(w) * h, fill);
    }
    uint32_t& At(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
};

// Reads the picture; false with the reason in `error` when it cannot (or when it declares more
// pixels than the file can hold: nothing is allocated for those).
bool ReadPng(const std::string& path, Rgba& img, std::string& error);

} // namespace igfconv
