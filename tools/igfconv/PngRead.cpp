#include "tools/igfconv/PngRead.h"

#include <png.h>

#include <cstring>
#include <filesystem>

namespace igfconv {

bool ReadPng(const std::string& path, Rgba& img, std::string& error) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) {
        error = path + ": " + pi.message;
        return false;
    }
    if (pi.width > 65535 || pi.height > 65535) {
        png_image_free(&pi);
        error = path + ": picture larger than an IGF file can hold (65535 x 65535)";
        return false;
    }
    // Deflate packs at most 1032 bytes into one. Counting a byte a pixel, a small file that declares
    // a huge picture is damaged (or no art for this game): it is refused before the pixels are
    // allocated.
    std::error_code ec;
    const uintmax_t fileBytes = std::filesystem::file_size(path, ec);
    const uint64_t rawBytes = static_cast<uint64_t>(pi.width) * pi.height;
    if (ec || rawBytes > static_cast<uint64_t>(fileBytes) * 1032 + 65536) {
        png_image_free(&pi);
        error = path + ": declares " + std::to_string(pi.width) + " x " + std::to_string(pi.height) +
                " pixels, more than its " + std::to_string(ec ? 0 : fileBytes) + " bytes can hold";
        return false;
    }
    pi.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB words
    img.Resize(pi.width, pi.height, 0);
    if (!png_image_finish_read(&pi, nullptr, img.px.data(), 0, nullptr)) {
        error = path + ": " + pi.message;
        png_image_free(&pi);
        return false;
    }
    return true;
}

} // namespace igfconv
