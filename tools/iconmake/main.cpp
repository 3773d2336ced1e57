// iconmake: the program's icon at the sizes a desktop asks for, from one pixel-art source.
// Usage: vantor_iconmake SOURCE.xpm OUTPUT_FOLDER SIZE...  writes OUTPUT_FOLDER/vantor-SIZE.png;
//        vantor_iconmake --ico SOURCE.xpm OUT.ico SIZE...  a Windows icon file with those sizes;
//        vantor_iconmake --cpp SOURCE.xpm OUT.cpp ID SIZE  the icon as a C++ source that makes it
//                                                          the program's icon resource ID.
// Each icon pixel is the average of 8 x 8 samples of the source taken over its area (colours
// weighted by their cover), so whole multiples of the source size keep hard pixel edges and
// other sizes stay even.

#include "platform/PngFile.h"
#include "tools/assetc/Xpm.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> Resample(const VantorTools::XpmImage& source, int size) {
    constexpr int kSamples = 8;
    std::vector<uint32_t> out(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double a = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const int u = static_cast<int>((x + (sx + 0.5) / kSamples) * source.width / size);
                    const int v = static_cast<int>((y + (sy + 0.5) / kSamples) * source.height / size);
                    const uint32_t p = source.At(u, v);
                    const double alpha = (p >> 24) / 255.0;
                    a += alpha;
                    r += alpha * ((p >> 16) & 0xFF);
                    g += alpha * ((p >> 8) & 0xFF);
                    b += alpha * (p & 0xFF);
                }
            }
            uint32_t pixel = 0;
            if (a > 0) {
                auto channel = [&](double sum) { return static_cast<uint32_t>(sum / a + 0.5); };
                const auto alpha = static_cast<uint32_t>(a * 255.0 / (kSamples * kSamples) + 0.5);
                pixel = (alpha << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
            }
            out[static_cast<size_t>(y) * size + x] = pixel;
        }
    }
    return out;
}

int ParseSize(const char* text) {
    const int size = std::atoi(text);
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "vantor_iconmake: size %s is not 1 to 1024\n", text);
        return 0;
    }
    return size;
}

void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One icon image as Windows stores it: a 32-bit bottom-up bitmap of twice the height (the colour
// rows, then the 1-bit mask rows that mark the fully transparent pixels).
std::string IcoBitmap(const std::vector<uint32_t>& pixels, int size) {
    const int maskStride = (size + 31) / 32 * 4;
    std::string out;
    Put32(out, 40);
    Put32(out, size);
    Put32(out, size * 2);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(size * size * 4 + maskStride * size));
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x)
            Put32(out, pixels[static_cast<size_t>(y) * size + x]); // B, G, R, A in memory order
    for (int y = size - 1; y >= 0; --y) {
        std::string row(maskStride, '\0');
        for (int x = 0; x < size; ++x)
            if ((pixels[static_cast<size_t>(y) * size + x] >> 24) == 0) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
        out += row;
    }
    return out;
}

// A .ico file: the images up to 128 pixels as bitmaps, larger ones as PNG (as Windows expects).
int WriteIco(const VantorTools::XpmImage& source, const std::string& name, const std::vector<int>& sizes) {
    std::vector<std::string> images;
    for (int size : sizes) {
        const std::vector<uint32_t> pixels = Resample(source, size);
        if (size <= 128) {
            images.push_back(IcoBitmap(pixels, size));
            continue;
        }
        std::string error;
        const std::string png = name + ".tmp.png";
        if (!platform::WritePngWithAlpha(png, pixels.data(), size, size, &error)) {
            std::fprintf(stderr, "vantor_iconmake: %s\n", error.c_str());
            return 1;
        }
        std::ifstream in(png, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        in.close();
        std::remove(png.c_str());
        images.push_back(bytes.str());
    }
    std::string out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(sizes.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        out += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
        out += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
        out += '\0';
        out += '\0';
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::string& image : images)
        out += image;
    std::ofstream file(name, std::ios::binary);
    file << out;
    file.close();
    if (!file) {
        std::fprintf(stderr, "vantor_iconmake: cannot write %s\n", name.c_str());
        return 1;
    }
    return 0;
}

// The icon as a C++ source: its 0xAARRGGBB pixels and a registration under resource `id`.
int WriteSource(const VantorTools::XpmImage& source, const std::string& name, int id, int size) {
    const std::vector<uint32_t> pixels = Resample(source, size);
    std::ofstream out(name);
    out << "// Made by vantor_iconmake from assets/icon/icon.xpm: the program's icon, " << size << " x " << size
        << ".\n#include \"platform/IconResource.h\"\n\nnamespace {\nconst uint32_t kPixels[] = {";
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % 8 == 0) out << "\n   ";
        char word[16];
        std::snprintf(word, sizeof word, " 0x%08X,", pixels[i]);
        out << word;
    }
    out << "\n};\nconst platform::IconRegistration kIcon(" << id << ", " << size << ", " << size
        << ", kPixels);\n} // namespace\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "vantor_iconmake: cannot write %s\n", name.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int first = mode == "--ico" || mode == "--cpp" ? 2 : 1;
    if (argc < first + 3 || (mode == "--cpp" && argc != 6)) {
        std::fprintf(stderr, "usage: vantor_iconmake SOURCE.xpm OUTPUT_FOLDER SIZE...\n"
                             "       vantor_iconmake --ico SOURCE.xpm OUT.ico SIZE...\n"
                             "       vantor_iconmake --cpp SOURCE.xpm OUT.cpp ID SIZE\n");
        return 2;
    }
    VantorTools::XpmImage source;
    std::string error;
    if (!VantorTools::LoadXpm(argv[first], source, error)) {
        std::fprintf(stderr, "vantor_iconmake: %s: %s\n", argv[first], error.c_str());
        return 1;
    }
    if (mode == "--cpp") {
        const int size = ParseSize(argv[5]);
        return size == 0 ? 2 : WriteSource(source, argv[3], std::atoi(argv[4]), size);
    }
    if (mode == "--ico") {
        std::vector<int> sizes;
        for (int i = 4; i < argc; ++i) {
            sizes.push_back(ParseSize(argv[i]));
            if (sizes.back() > 256) std::fprintf(stderr, "vantor_iconmake: an .ico holds at most 256 pixels\n");
            if (sizes.back() == 0 || sizes.back() > 256) return 2;
        }
        return WriteIco(source, argv[3], sizes);
    }
    for (int i = 3; i < argc; ++i) {
        const int size = ParseSize(argv[i]);
        if (size == 0) return 2;
        const std::vector<uint32_t> pixels = Resample(source, size);
        const std::string name = std::string(argv[2]) + "/vantor-" + std::to_string(size) + ".png";
        if (!platform::WritePngWithAlpha(name, pixels.data(), size, size, &error)) {
            std::fprintf(stderr, "vantor_iconmake: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
