#pragma once
// Writing pictures as PNG files (automation screenshots, tools).

#include <cstdint>
#include <string>

namespace platform {

// Writes `width` x `height` pixels of 0x00RRGGBB, row by row, as an 8-bit RGB PNG. The file is
// replaced only when the new one is complete. False (with the reason in *error) on failure.
bool WritePng(const std::string& utf8Name, const uint32_t* pixels, int width, int height,
              std::string* error = nullptr);
// The same for pixels of 0xAARRGGBB, written as an 8-bit RGBA PNG (icons).
bool WritePngWithAlpha(const std::string& utf8Name, const uint32_t* pixels, int width, int height,
                       std::string* error = nullptr);

} // namespace platform
