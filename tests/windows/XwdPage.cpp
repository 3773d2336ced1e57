// windows_xwdpage ROOT.xwd PAGE.png [FIRST_ROW]: finds the page in a screenshot of the X root
// window (xwd -root), scaled by a whole factor as the game window shows it. Rows from FIRST_ROW
// on are compared (the rows above may be animated); 95 % of them must match exactly. Prints the
// place and the scale; exit 0 when found, 1 when not, 2 for unreadable files.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> px; // 0x00RRGGBB
};

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

int Shift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// ZPixmap, 24 or 32 bits per pixel, true colour: what Xvfb gives at depth 24.
bool ReadXwd(const char* path, Picture& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100) return false;
    const uint32_t headerSize = Be32(b, 0), format = Be32(b, 8), width = Be32(b, 16), height = Be32(b, 20);
    const uint32_t byteOrder = Be32(b, 28), bpp = Be32(b, 44), perLine = Be32(b, 48);
    const uint32_t red = Be32(b, 56), green = Be32(b, 60), blue = Be32(b, 64), colors = Be32(b, 76);
    if (format != 2 || (bpp != 32 && bpp != 24) || width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    const size_t data = size_t(headerSize) + size_t(colors) * 12;
    if (b.size() < data + size_t(perLine) * height || perLine < width * (bpp / 8)) return false;
    out.width = int(width);
    out.height = int(height);
    out.px.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &b[data + size_t(y) * perLine + size_t(x) * (bpp / 8)];
            const uint32_t n = bpp / 8;
            uint32_t v = 0; // byte order 0: least significant byte first
            for (uint32_t i = 0; i < n; ++i)
                v |= uint32_t(p[i]) << (8 * (byteOrder == 0 ? i : n - 1 - i));
            const uint32_t r = (v & red) >> Shift(red), g = (v & green) >> Shift(green), bl = (v & blue) >> Shift(blue);
            out.px[size_t(y) * width + x] = r << 16 | g << 8 | bl;
        }
    }
    return true;
}

bool ReadPng(const char* path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> buffer(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return false;
    out.width = int(image.width);
    out.height = int(image.height);
    out.px.resize(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i)
        out.px[i] = buffer[i] & 0xFFFFFF; // BGRA in memory is 0xAARRGGBB as a little-endian word
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: windows_xwdpage ROOT.xwd PAGE.png [FIRST_ROW]\n");
        return 2;
    }
    Picture root, page;
    if (!ReadXwd(argv[1], root)) {
        std::fprintf(stderr, "cannot read %s as a true-colour xwd dump\n", argv[1]);
        return 2;
    }
    if (!ReadPng(argv[2], page)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    const int firstRow = argc > 3 ? std::atoi(argv[3]) : 0;
    if (firstRow < 0 || firstRow >= page.height) return 2;
    const long total = long(page.height - firstRow) * page.width;
    for (int scale = 1; scale <= 8; ++scale) {
        const int w = page.width * scale, h = page.height * scale;
        for (int top = 0; top + h <= root.height; ++top) {
            for (int left = 0; left + w <= root.width; ++left) {
                // Each page pixel is sampled at the centre of its block on the screen.
                long misses = 0;
                for (int y = firstRow; y < page.height && misses * 20 <= total; ++y)
                    for (int x = 0; x < page.width; ++x) {
                        const uint32_t s = root.px[size_t(top + y * scale + scale / 2) * root.width +
                                                   size_t(left + x * scale + scale / 2)];
                        if (s != page.px[size_t(y) * page.width + x]) ++misses;
                    }
                if (misses * 20 <= total) {
                    std::printf("page found at %d,%d scaled %dx (%ld of %ld pixels differ)\n", left, top, scale,
                                misses, total);
                    return 0;
                }
            }
        }
    }
    std::printf("page not found on the screen\n");
    return 1;
}
