// The system font on Windows, rasterised by stb_truetype (libstb-dev; FreeType has no mingw build).
// The font files are Liberation Sans in the program's "fonts" folder, else the system's Arial.
#include "platform/TextRaster.h"

#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/TextRasterPixels.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include "stb_truetype.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

using namespace textraster;

namespace {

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

const Glyph& TextRaster::GlyphOf(uint8_t code) const {
    return impl_->GlyphOf(code);
}

bool TextRaster::Antialiased() const {
    return impl_->antialias;
}

} // namespace platform
