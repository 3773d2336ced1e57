// iconmake: the program's icon at the sizes a desktop asks for, from one pixel-art source.
// Usage: vantor_iconmake SOURCE.xpm OUTPUT_FOLDER SIZE...  writes OUTPUT_FOLDER/vantor-SIZE.png.
// Each icon pixel is the average of 8 x 8 samples of the source taken over its area (colours
// weighted by their cover), so whole multiples of the source size keep hard pixel edges and
// other sizes stay even.

#include "platform/PngFile.h"
#include "tools/assetc/Xpm.h"

#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vantor_iconmake SOURCE.xpm OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    VantorTools::XpmImage source;
    std::string error;
    if (!VantorTools::LoadXpm(argv[1], source, error)) {
        std::fprintf(stderr, "vantor_iconmake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "vantor_iconmake: size %s is not 1 to 1024\n", argv[i]);
            return 2;
        }
        const std::vector<uint32_t> pixels = Resample(source, size);
        const std::string name = std::string(argv[2]) + "/vantor-" + std::to_string(size) + ".png";
        if (!platform::WritePngWithAlpha(name, pixels.data(), size, size, &error)) {
            std::fprintf(stderr, "vantor_iconmake: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
