// igfconv: look at and edit the engine's picture files with ordinary tools.
//
//   igfconv to-png IN.igf OUT.png [--key] [--scale N]
//       any depth the engine loads (1, 2, 4, 8, 15, 16, 24, 32); 8-bit and
//       smaller pictures use the palette stored in the file, else a grey ramp.
//       --key writes the transparent colour as fully transparent pixels.
//   igfconv from-png IN.png OUT.igf [--depth D] [--key RRGGBB] [--compress]
//       D is 8, 15, 16 (default), 24 or 32; transparent PNG pixels become the
//       key colour (default FF00FF), which is also the picture's transparent
//       colour. 8-bit needs at most 256 colours and stores the palette.
//       --compress builds and stores the run list (not at depth 8, where no loader reads it).
//   igfconv font IN.igf OUT.png [--scale N]
//       a font file as a 16 x 16 sheet of its glyphs, by character code.
//   igfconv info IN.igf
//
// Pictures are read and written with the engine's own Image and Font code.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/Grafik/Font.h"
#include "Common/Grafik/Image.h"
#include "Common/Grafik/Palette.h"
#include "tools/igfconv/PngRead.h"

using Nuvo::Graphic::Image;
using Nuvo::Graphic::Palette;
using igfconv::ReadPng;
using igfconv::Rgba;

namespace {

// Returns the exit code 1, so a command can report and leave in one statement: return Fail(...).
// Usage errors exit with 2 instead.
int Fail(const std::string& msg) {
    std::fprintf(stderr, "igfconv: %s\n", msg.c_str());
    return 1;
}

// Enlarges while writing: each source pixel becomes a block of scale x scale output pixels, so the
// picture in memory stays at its own size.
bool WritePng(const std::string& path, const Rgba& img, int scale) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // No error callbacks were given, so libpng reports a failure by jumping back to this setjmp.
    // Errors in the calls below therefore land in this branch too, which frees the structs and
    // closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    const int W = img.width * scale, H = img.height * scale;
    png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(W) * 4);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Integer division picks the source pixel: at scale 3, output columns 0 to 2 read
            // source column 0 and columns 3 to 5 read column 1.
            uint32_t p = img.px[static_cast<size_t>(y / scale) * img.width + x / scale];
            // The words are 0xAARRGGBB while PNG wants the bytes R, G, B, A, so 0xFF303048 goes
            // out as 30 30 48 FF.
            row[x * 4 + 0] = (p >> 16) & 0xFF;
            row[x * 4 + 1] = (p >> 8) & 0xFF;
            row[x * 4 + 2] = p & 0xFF;
            row[x * 4 + 3] = (p >> 24) & 0xFF;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only here, so a full disk can show up first as a failing
    // fclose.
    return std::fclose(f) == 0;
}

// Stretches a value of the given bit width to 0..255, rounding down, so that the largest value
// becomes full brightness: 5-bit 31 gives 255 and 5-bit 16 gives 131. A plain shift would leave
// white at 248.
uint32_t Expand(uint32_t v, int bits) {
    return v * 255 / ((1u << bits) - 1);
}

// Reads the header fields and, for tags 6 and 7, the palette stored after the pixels.
bool ReadIgfExtras(const std::string& path, int& tag, Palette& pal, bool& hasPalette) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[14];
    // False means only that the 14 header bytes could not be read. A missing or cut-off palette
    // still returns true, with hasPalette left false and pal untouched.
    if (!in.read(reinterpret_cast<char*>(h), 14)) return false;
    tag = h[0];
    hasPalette = false;
    if (tag != 6 && tag != 7) return true;
    int depth = h[1];
    // Width and height are little-endian 16-bit values: the bytes 40 01 make 0x0140, which is 320.
    int w = h[6] | h[7] << 8, hh = h[8] | h[9] << 8;
    // The rows start right after the 14-byte header, so this is the offset of the first byte
    // behind the pixels. It must use the same row length as Image, padding included.
    std::streamoff at = 14 + static_cast<std::streamoff>(Image::BytesPerLineFor(w, depth)) * hh;
    // With tag 7 a block stands between pixels and palette, led by its own 4-byte little-endian
    // length. A length of 100 moves the offset on by 104.
    if (tag == 7) {
        in.seekg(at);
        unsigned char s[4];
        if (!in.read(reinterpret_cast<char*>(s), 4)) return true;
        at += 4 + (s[0] | s[1] << 8 | s[2] << 16 | static_cast<uint32_t>(s[3]) << 24);
    }
    // One more byte precedes the 256 RGB triples; it is stepped over without being looked at.
    in.seekg(at + 1);
    unsigned char rgb[768];
    if (!in.read(reinterpret_cast<char*>(rgb), 768)) return true;
    for (int i = 0; i < 256; ++i)
        pal.SetColor(i, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    hasPalette = true;
    return true;
}

// Returns 0xRRGGBB with the top byte clear; callers add the opaque alpha themselves. The palette
// matters only up to depth 8. Nothing checks x and y, so they must lie inside the picture, and a
// depth without a case comes back as black.
uint32_t PixelRgb(const Image& img, int x, int y, const Palette& pal) {
    const int d = img.GetDepth();
    const uint8_t* row = img.GetData() + static_cast<size_t>(y) * img.GetBytesPerLine();
    uint32_t p;
    switch (d) {
    case 1:
    case 2:
    case 4: {
        int bit = x * d;
        // The leftmost pixel sits in the highest bits of its byte. At depth 2, x = 5 starts at bit
        // 10: byte 1, shifted right by 8 - 2 - 2 = 4 and masked with 3.
        p = (row[bit / 8] >> (8 - d - bit % 8)) & ((1u << d) - 1);
        return pal.Red(p) << 16 | pal.Green(p) << 8 | pal.Blue(p);
    }
    case 8:
        p = row[x];
        return pal.Red(p) << 16 | pal.Green(p) << 8 | pal.Blue(p);
    case 15:
        p = row[x * 2] | row[x * 2 + 1] << 8;
        return Expand(p >> 10 & 31, 5) << 16 | Expand(p >> 5 & 31, 5) << 8 | Expand(p & 31, 5);
    case 16:
        p = row[x * 2] | row[x * 2 + 1] << 8;
        // Green has six bits here, against five at depth 15, which also moves red up by one bit.
        return Expand(p >> 11 & 31, 5) << 16 | Expand(p >> 5 & 63, 6) << 8 | Expand(p & 31, 5);
    case 24:
        return row[x * 3 + 2] << 16 | row[x * 3 + 1] << 8 | row[x * 3];
    case 32:
        // The fourth byte is left out, so whatever is stored there does not affect the colour.
        return (row[x * 4 + 2] << 16 | row[x * 4 + 1] << 8 | row[x * 4]);
    }
    return 0;
}

// Gives the stored value itself, a palette index or packed colour, with no conversion. That is the
// form the transparent colour and the glyphs' colour 0 are compared in; PixelRgb's result would
// not match them.
uint32_t RawPixel(const Image& img, int x, int y) {
    const int d = img.GetDepth();
    const uint8_t* row = img.GetData() + static_cast<size_t>(y) * img.GetBytesPerLine();
    if (d < 8) {
        int bit = x * d;
        return (row[bit / 8] >> (8 - d - bit % 8)) & ((1u << d) - 1);
    }
    uint32_t v = 0;
    // Depth 15 needs its own case because 15 / 8 is 1, yet its pixels take two bytes.
    int bytes = d == 15 ? 2 : d / 8;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(row[x * bytes + i]) << (8 * i);
    return d == 32 ? v : v;
}

// Returns 0 to 255, or -1 when the file cannot be opened or is empty. The cast through unsigned
// char keeps a first byte of 0xFF from turning into -1 where char is signed.
int FirstByte(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char c;
    if (!in.get(c)) return -1;
    return static_cast<unsigned char>(c);
}

// Checks the tag before loading, so a font or foreign file gets its own message. After true, the
// picture has pixel data, a size above zero and a depth that PixelRgb and RawPixel can read.
bool LoadImage(const std::string& path, Image& img, std::string& error) {
    int tag = FirstByte(path);
    if (tag < 0) {
        error = path + ": cannot read";
        return false;
    }
    if (tag == 3) {
        error = path + ": this is a font file; use `igfconv font`";
        return false;
    }
    if (tag != 1 && tag != 5 && tag != 6 && tag != 7) {
        error = path + ": not an IGF picture (tag " + std::to_string(tag) + ")";
        return false;
    }
    if (!img.Load(path.c_str()) || !img.GetData() || img.GetWidth() == 0 || img.GetHeight() == 0) {
        error = path + ": damaged or empty IGF picture";
        return false;
    }
    int d = img.GetDepth();
    if (d != 1 && d != 2 && d != 4 && d != 8 && d != 15 && d != 16 && d != 24 && d != 32) {
        error = path + ": unsupported depth " + std::to_string(d);
        return false;
    }
    return true;
}

int ToPng(const std::string& in, const std::string& out, bool key, int scale) {
    Image img;
    std::string error;
    if (!LoadImage(in, img, error)) return Fail(error);
    int tag = 0;
    bool hasPal = false;
    Palette pal(256);
    // Opens the file a second time, just for the palette. The result may be ignored: hasPal stays
    // false on failure, which leads to the grey ramp below.
    ReadIgfExtras(in, tag, pal, hasPal);
    // The ramp spreads the 2^depth values evenly from black to white: depth 2 gives 0, 85, 170,
    // 255. The modulo repeats it through the rest of the 256 entries.
    if (!hasPal && img.GetDepth() <= 8) {
        int n = 1 << img.GetDepth();
        for (int i = 0; i < 256; ++i) {
            uint8_t g = static_cast<uint8_t>(std::min(255, (i % n) * 255 / (n - 1)));
            pal.SetColor(i, g, g, g);
        }
    }
    Rgba rgba;
    rgba.Resize(img.GetWidth(), img.GetHeight(), 0);
    for (int y = 0; y < img.GetHeight(); ++y) {
        for (int x = 0; x < img.GetWidth(); ++x) {
            // Compares stored values, not colours: in an 8-bit picture another index with the same
            // RGB as the transparent one stays opaque.
            bool transparent = key && RawPixel(img, x, y) == img.GetTransparentColor();
            rgba.At(x, y) = transparent ? 0 : 0xFF000000u | PixelRgb(img, x, y, pal);
        }
    }
    if (!WritePng(out, rgba, scale)) return Fail(out + ": cannot write");
    return 0;
}

int FromPng(const std::string& in, const std::string& out, int depth, uint32_t keyRgb, bool compress) {
    // No loader reads the run list of an 8-bit picture (it is stored with its palette).
    if (compress && depth == 8) return Fail("--compress is not available at depth 8: no loader reads its run list");
    Rgba src;
    std::string error;
    if (!ReadPng(in, src, error)) return Fail(error);
    // Packs 0xRRGGBB into the pixel value of the chosen depth by dropping low bits: FF00FF becomes
    // 0x7C1F at depth 15 and 0xF81F at 16. Depth 8 goes through the index map instead.
    auto native = [&](uint32_t rgb) -> uint32_t {
        uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
        switch (depth) {
        case 15:
            return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        case 16:
            return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        default:
            return rgb & 0xFFFFFF;
        }
    };
    Palette pal(256);
    std::map<uint32_t, int> index;
    if (depth == 8) {
        // Index 0 is the key colour, whether the picture uses it or not.
        index[keyRgb] = 0;
        for (uint32_t p : src.px) {
            // Alpha below 128 counts as transparent. The pixel loop further down must use the same
            // rule, or index[rgb] would meet an unknown colour and quietly add it as index 0.
            uint32_t rgb = (p >> 24) < 128 ? keyRgb : p & 0xFFFFFF;
            if (!index.count(rgb)) {
                // The map already holds the key colour, so 256 entries mean 255 others. The test
                // comes before the insertion, which keeps each index within 0 to 255.
                if (index.size() == 256)
                    return Fail(in + ": more than 255 colours besides the key colour (index 0); choose a "
                                     "depth of 15 or more, or make one of its colours the key with --key");
                // The size is taken before the insertion, so the first colour that is not the key
                // gets index 1, the next 2, in order of appearance.
                int i = static_cast<int>(index.size());
                index[rgb] = i;
            }
        }
        // The map runs in colour order, but each entry carries its index, so the palette slots
        // match the pixel values.
        for (auto& [rgb, i] : index)
            pal.SetColor(i, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
    }
    uint32_t keyNative = depth == 8 ? 0 : native(keyRgb);
    Image img(src.width, src.height, depth, 0, keyNative);
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            uint32_t p = src.At(x, y);
            uint32_t rgb = (p >> 24) < 128 ? keyRgb : p & 0xFFFFFF;
            img.PutPixel(x, y, depth == 8 ? static_cast<uint32_t>(index[rgb]) : native(rgb));
        }
    }
    // The run list is built from the finished pixels, so this has to come after the loop and
    // before Save, which is told to store it. A result of 0 is taken as failure.
    if (compress && img.Compress(true) == 0) return Fail("cannot build the run list");
    if (!img.Save(out.c_str(), compress, depth == 8 ? &pal : nullptr)) return Fail(out + ": cannot write");
    return 0;
}

// Goes over the 256 codes twice: first to find the largest glyph, which sets one cell size for the
// whole sheet, then to draw.
int FontSheet(const std::string& in, const std::string& out, int scale) {
    if (FirstByte(in) != 3) return Fail(in + ": not a font file");
    Nuvo::Graphic::Font font(false);
    if (!font.Load(in.c_str())) return Fail(in + ": cannot load the font");
    // Starting at 1 keeps the cells valid even when the font has no glyphs.
    int cw = 1, ch = 1;
    for (int c = 0; c < 256; ++c) {
        if (Image* g = font.GetGlyph(c)) {
            cw = std::max(cw, g->GetWidth());
            ch = std::max(ch, g->GetHeight());
        }
    }
    // Bounds the sheet before it is allocated: at most 16 * 258 + 1 = 4129 pixels a side, before
    // scaling.
    if (cw > 256 || ch > 256) return Fail(in + ": glyphs too large for a sheet");
    // The two extra pixels are the grid line and one blank column or row. With glyphs 8 wide, the
    // line is at 0, the glyph at 1 to 8, the gap at 9 and the next line at 10.
    const int cellW = cw + 2, cellH = ch + 2;
    Rgba sheet;
    // The extra pixel each way holds the closing grid line at the right and bottom edges.
    sheet.Resize(16 * cellW + 1, 16 * cellH + 1, 0xFF000000);
    Palette grey = Palette::GreyRamp(256);
    for (int c = 0; c < 256; ++c) {
        // Code 65 lands in column 1, row 4, as 65 = 4 * 16 + 1.
        int ox = (c % 16) * cellW, oy = (c / 16) * cellH;
        // The bounds are inclusive because neighbouring cells share their lines; the last ones
        // fall on the sheet's extra pixel.
        for (int i = 0; i <= cellW; ++i) {
            sheet.At(ox + i, oy) = 0xFF303048;
            sheet.At(ox + i, oy + cellH) = 0xFF303048;
        }
        for (int i = 0; i <= cellH; ++i) {
            sheet.At(ox, oy + i) = 0xFF303048;
            sheet.At(ox + cellW, oy + i) = 0xFF303048;
        }
        Image* g = font.GetGlyph(c);
        // A code without a glyph keeps its empty framed cell, so the positions of the others still
        // tell their codes.
        if (!g || !g->GetData()) continue;
        int d = g->GetDepth();
        // Glyphs do not pass through LoadImage, so their depth is checked here before the pixel
        // readers see them.
        if (d != 1 && d != 2 && d != 4 && d != 8 && d != 15 && d != 16 && d != 24 && d != 32) continue;
        for (int y = 0; y < g->GetHeight(); ++y)
            for (int x = 0; x < g->GetWidth(); ++x)
                if (RawPixel(*g, x, y) != 0) // glyphs are keyed on colour 0
                    sheet.At(ox + 1 + x, oy + 1 + y) = 0xFF000000u | PixelRgb(*g, x, y, grey);
    }
    if (!WritePng(out, sheet, scale)) return Fail(out + ": cannot write");
    return 0;
}

// The first byte decides the route: 3 goes to the font loader, anything else, an unreadable file's
// -1 included, to LoadImage, which words the error.
int Info(const std::string& in) {
    int first = FirstByte(in);
    if (first == 3) {
        Nuvo::Graphic::Font font(false);
        if (!font.Load(in.c_str())) return Fail(in + ": cannot load the font");
        int n = 0;
        for (int c = 0; c < 256; ++c)
            n += font.GetGlyph(c) != nullptr;
        std::printf("%s: font file, %d glyphs, depth %d\n", in.c_str(), n, font.GetDepth());
        return 0;
    }
    Image img;
    std::string error;
    if (!LoadImage(in, img, error)) return Fail(error);
    std::printf("%s: IGF tag %d, %d x %d, depth %d, transparent colour 0x%X, run list %u bytes\n", in.c_str(),
                first, img.GetWidth(), img.GetHeight(), img.GetDepth(), img.GetTransparentColor(),
                img.GetRunListSize());
    return 0;
}

int Usage() {
    std::fprintf(
        stderr, "usage: igfconv to-png IN.igf OUT.png [--key] [--scale N]\n"
                "       igfconv from-png IN.png OUT.igf [--depth 8|15|16|24|32] [--key RRGGBB] [--compress]\n"
                "       igfconv font IN.igf OUT.png [--scale N]\n"
                "       igfconv info IN.igf\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Each command needs at least one file name after it.
    if (argc < 3) return Usage();
    std::string cmd = argv[1];
    bool key = false, compress = false;
    int scale = 1, depth = 16;
    uint32_t keyRgb = 0xFF00FF;
    std::vector<std::string> pos;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Only from-png takes a colour after --key; elsewhere it is a plain switch. The mask keeps
        // the key in the 24-bit form the PNG pixels are compared in. A --scale or --depth with no
        // value behind it falls through to the test for unknown options and ends in the usage
        // text.
        if (a == "--key" && cmd == "from-png" && i + 1 < argc)
            keyRgb = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 16)) & 0xFFFFFF;
        else if (a == "--key")
            key = true;
        else if (a == "--compress")
            compress = true;
        else if (a == "--scale" && i + 1 < argc)
            scale = std::atoi(argv[++i]);
        else if (a == "--depth" && i + 1 < argc)
            depth = std::atoi(argv[++i]);
        else if (a.rfind("--", 0) == 0)
            return Usage();
        else
            pos.push_back(a);
    }
    // Also catches text that is no number, since atoi turns that into 0.
    if (scale < 1 || scale > 16) return Fail("scale must be 1 to 16");
    if (cmd == "to-png" && pos.size() == 2) return ToPng(pos[0], pos[1], key, scale);
    if (cmd == "from-png" && pos.size() == 2) {
        if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
            return Fail("depth must be 8, 15, 16, 24 or 32");
        return FromPng(pos[0], pos[1], depth, keyRgb, compress);
    }
    if (cmd == "font" && pos.size() == 2) return FontSheet(pos[0], pos[1], scale);
    if (cmd == "info" && pos.size() == 1) return Info(pos[0]);
    return Usage();
}
