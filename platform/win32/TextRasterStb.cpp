// The system font on Windows, rasterised by stb_truetype (libstb-dev; FreeType has no mingw build).
// The font files are Liberation Sans in the program's "fonts" folder, else the system's Arial.
#include "platform/TextRaster.h"

#include "platform/Cp1252.h"
#include "platform/Files.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include "stb_truetype.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

struct Glyph {
    bool loaded = false;
    int advance = 0;
    int left = 0; // bitmap offset from the pen
    int top = 0;  // bitmap top above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage; // width * rows, 0..255
};

uint32_t Encode(uint32_t rgb, int depth) {
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    switch (depth) {
    case 15:
        return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case 16:
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case 8:
        return rgb & 0xFF;
    default:
        return rgb & 0xFFFFFF;
    }
}

uint32_t Decode(uint32_t value, int depth) {
    switch (depth) {
    case 15: {
        uint32_t r = (value >> 10) & 31, g = (value >> 5) & 31, b = value & 31;
        return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    }
    case 16: {
        uint32_t r = (value >> 11) & 31, g = (value >> 5) & 63, b = value & 31;
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    default:
        return value & 0xFFFFFF;
    }
}

int BytesPerPixel(int depth) {
    switch (depth) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

uint32_t ReadPixel(const uint8_t* p, int bpp) {
    switch (bpp) {
    case 1:
        return p[0];
    case 2:
        return static_cast<uint32_t>(p[0] | (p[1] << 8));
    case 3:
        return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    default:
        return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
    }
}

void WritePixel(uint8_t* p, int bpp, uint32_t v) {
    switch (bpp) {
    case 1:
        p[0] = static_cast<uint8_t>(v);
        break;
    case 2:
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        break;
    case 3:
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        break;
    default:
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
        break;
    }
}

uint32_t Blend(uint32_t under, uint32_t over, int alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = static_cast<int>((under >> shift) & 0xFF), b = static_cast<int>((over >> shift) & 0xFF);
        out |= static_cast<uint32_t>((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}

bool ReadFontFile(const std::string& path, std::vector<unsigned char>& bytes) {
    FileHandle file = FileOpen(path, FileMode::Read);
    if (!file) return false;
    const int64_t size = FileSize(file);
    // Font files are a few megabytes; refuse anything absurd.
    bool ok = size > 0 && size <= (64 << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = FileRead(file, bytes.data(), size) == size;
    }
    FileClose(file);
    return ok;
}

} // namespace

struct TextRaster::Impl {
    std::vector<unsigned char> file;
    stbtt_fontinfo font{};
    bool open = false;
    float scale = 0;
    bool antialias = false;
    int ascent = 0;
    int cellHeight = 0;
    mutable Glyph glyphs[256];

    void Close() {
        open = false;
        file.clear();
        file.shrink_to_fit();
        for (auto& g : glyphs)
            g = Glyph{};
    }

    const Glyph& GlyphOf(uint8_t code) const {
        Glyph& g = glyphs[code];
        if (g.loaded) return g;
        g = Glyph{};
        g.loaded = true;
        const int index = stbtt_FindGlyphIndex(&font, static_cast<int>(Cp1252ToUnicode(code)));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font, index, &advance, &bearing);
        g.advance = static_cast<int>(std::lround(advance * scale));
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* bitmap = stbtt_GetGlyphBitmap(&font, scale, scale, index, &w, &h, &xoff, &yoff);
        if (bitmap == nullptr) return g;
        g.left = xoff;
        g.top = -yoff;
        g.width = w;
        g.rows = h;
        // Coverage as it is: whole-pixel drawing takes the pixels covered at least half.
        g.coverage.assign(bitmap, bitmap + static_cast<size_t>(w) * h);
        stbtt_FreeBitmap(bitmap, nullptr);
        return g;
    }
};

TextRaster::TextRaster() : impl_(std::make_unique<Impl>()) {}
TextRaster::~TextRaster() = default;

std::string TextRaster::FontFolder() {
    const std::string exe = ExecutablePath();
    const size_t slash = exe.find_last_of("\\/");
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "\\fonts";
}

bool TextRaster::Open(const std::string& /*face*/, int height, int weight) {
    // Liberation Sans is the metric twin of Arial and the stand-in for the default GUI font; on a
    // system without the program's copy, Arial itself.
    const bool bold = weight >= 600;
    if (OpenFile(FontFolder() + (bold ? "\\LiberationSans-Bold.ttf" : "\\LiberationSans-Regular.ttf"), height))
        return true;
    const char* windows = std::getenv("WINDIR");
    return windows && OpenFile(std::string(windows) + (bold ? "\\Fonts\\arialbd.ttf" : "\\Fonts\\arial.ttf"), height);
}

bool TextRaster::OpenFile(const std::string& path, int height) {
    Close();
    if (height == 0 || height > 1000 || height < -1000) return false;
    Impl& f = *impl_;
    if (!ReadFontFile(path, f.file)) return false;
    const int offset = stbtt_GetFontOffsetForIndex(f.file.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.font, f.file.data(), offset)) {
        Close();
        return false;
    }
    int ascender = 0, descender = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.font, &ascender, &descender, &gap);
    double units = ascender - descender;
    if (units <= 0) {
        Close();
        return false;
    }
    if (height > 0) {
        // The cell (ascent plus descent) is `height` pixels.
        f.scale = stbtt_ScaleForPixelHeight(&f.font, static_cast<float>(height));
        f.cellHeight = height;
        f.ascent = static_cast<int>(std::lround(height * ascender / units));
    } else {
        // The em square is -height pixels.
        const double em = -height;
        f.scale = stbtt_ScaleForMappingEmToPixels(&f.font, static_cast<float>(em));
        f.ascent = static_cast<int>(std::lround(ascender * f.scale));
        f.cellHeight = static_cast<int>(std::lround(units * f.scale));
    }
    f.open = true;
    return true;
}

void TextRaster::Close() {
    impl_->Close();
    impl_->ascent = impl_->cellHeight = 0;
}

bool TextRaster::IsOpen() const {
    return impl_->open;
}

void TextRaster::SetAntialias(bool on) {
    if (impl_->antialias == on) return;
    impl_->antialias = on;
}

int TextRaster::Ascent() const {
    return impl_->ascent;
}
int TextRaster::CellHeight() const {
    return impl_->cellHeight;
}

TextExtent TextRaster::Measure(const std::string& text) const {
    TextExtent e;
    if (!IsOpen()) return e;
    for (unsigned char c : text)
        e.width += impl_->GlyphOf(c).advance;
    e.height = impl_->cellHeight;
    return e;
}

TextExtent TextRaster::MeasureChar(uint8_t code) const {
    return Measure(std::string(1, static_cast<char>(code)));
}

void TextRaster::Draw(const TextTarget& target, int x, int y, const std::string& text, uint32_t color,
                      bool opaque, uint32_t background) const {
    int bpp = BytesPerPixel(target.depth);
    if (!IsOpen() || target.pixels == nullptr || bpp == 0 || target.width <= 0 || target.height <= 0 ||
        target.pitch < target.width * bpp)
        return;
    auto* base = static_cast<uint8_t*>(target.pixels);
    const uint32_t ink = Encode(color, target.depth);

    if (opaque) {
        TextExtent e = Measure(text);
        const uint32_t paper = Encode(background, target.depth);
        int x0 = std::max(0, x), x1 = std::min(target.width, x + e.width);
        int y0 = std::max(0, y), y1 = std::min(target.height, y + e.height);
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px)
                WritePixel(base + py * target.pitch + px * bpp, bpp, paper);
    }

    const bool blend = impl_->antialias && target.depth != 8;
    int pen = x;
    const int baseline = y + impl_->ascent;
    for (unsigned char c : text) {
        const Glyph& g = impl_->GlyphOf(c);
        for (int row = 0; row < g.rows; ++row) {
            int py = baseline - g.top + row;
            if (py < 0 || py >= target.height) continue;
            for (int col = 0; col < g.width; ++col) {
                int px = pen + g.left + col;
                if (px < 0 || px >= target.width) continue;
                int cov = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (cov == 0) continue;
                uint8_t* p = base + py * target.pitch + px * bpp;
                if (!blend || cov == 255) {
                    if (blend || cov >= 128) WritePixel(p, bpp, ink);
                    continue;
                }
                uint32_t under = Decode(ReadPixel(p, bpp), target.depth);
                WritePixel(p, bpp, Encode(Blend(under, color & 0xFFFFFF, cov), target.depth));
            }
        }
        pen += g.advance;
    }
}

} // namespace platform
