/*
 * Renders single characters of a scalable font through FreeType and keeps them as coverage bitmaps
 * of 0 to 255, whichever pixel format FreeType delivers. Opening a font fixes the size and the
 * cell metrics; a character is rendered when first asked for and then served from a table indexed
 * by its Windows-1252 byte. Closing the font or switching antialiasing empties that table. Glyphs
 * may be requested only while a font is open.
 */
#include "platform/TextRaster.h"

#include "platform/Cp1252.h"
#include "platform/TextRasterPixels.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifndef VANTOR_FONT_DIR
#define VANTOR_FONT_DIR "/usr/share/fonts/truetype/liberation2"
#endif

namespace platform {

using namespace textraster;

struct TextRaster::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool antialias = false;
    int ascent = 0;
    int cellHeight = 0;
    // Mutable because const measuring and drawing fill it on demand.
    mutable Glyph glyphs[256];

    ~Impl() { Close(); }

    // The face goes before the library that owns it, as FT_Done_FreeType would destroy it too.
    // Clearing the pointers makes a second call harmless. The antialias setting survives.
    void Close() {
        if (face) FT_Done_Face(face);
        face = nullptr;
        if (library) FT_Done_FreeType(library);
        library = nullptr;
        for (auto& g : glyphs)
            g = Glyph{};
    }

    const Glyph& GlyphOf(uint8_t code) const {
        Glyph& g = glyphs[code];
        if (g.loaded) return g;
        g = Glyph{};
        // Marked before loading, so a character that fails to load stays an empty glyph with no
        // advance and is not tried again.
        g.loaded = true;
        FT_UInt index = FT_Get_Char_Index(face, Cp1252ToUnicode(code));
        FT_Int32 flags = FT_LOAD_RENDER | (antialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
        if (FT_Load_Glyph(face, index, flags) != 0) return g;
        FT_GlyphSlot slot = face->glyph;
        // Advances are in 1/64 pixel and adding 32 rounds to nearest: 410 gives 6, 420 gives 7.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        const FT_Bitmap& bm = slot->bitmap;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
        for (int row = 0; row < g.rows; ++row) {
            const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
            for (int col = 0; col < g.width; ++col) {
                uint8_t c;
                // Mono bitmaps pack eight pixels in a byte, leftmost in the top bit: column 10 is
                // mask 0x20 of byte 1. Gray levels are scaled to 0..255, and other modes come out
                // blank.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    c = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                    c = static_cast<uint8_t>(src[col] * 255 / std::max(1, bm.num_grays - 1));
                else
                    c = 0;
                g.coverage[static_cast<size_t>(row) * g.width + col] = c;
            }
        }
        return g;
    }
};

TextRaster::TextRaster() : impl_(std::make_unique<Impl>()) {}
TextRaster::~TextRaster() = default;

std::string TextRaster::FontFolder() {
    return VANTOR_FONT_DIR;
}

// The face name is not used; only the weight chooses between the two files.
bool TextRaster::Open(const std::string& /*face*/, int height, int weight) {
    // Liberation Sans is the metric twin of Arial and the stand-in for the default GUI font.
    std::string file =
        FontFolder() + (weight >= 600 ? "/LiberationSans-Bold.ttf" : "/LiberationSans-Regular.ttf");
    return OpenFile(file, height);
}

bool TextRaster::OpenFile(const std::string& path, int height) {
    // The previous font is gone even if the new one then fails to open.
    Close();
    if (height == 0 || height > 1000 || height < -1000) return false;
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        return false;
    }
    if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0 || !FT_IS_SCALABLE(impl_->face)) {
        Close();
        return false;
    }
    FT_Face f = impl_->face;
    FT_Size_RequestRec req{};
    // CELL fits ascender minus descender into the height, NOMINAL fits the em square. The request
    // is in 1/64 pixel.
    req.type = height > 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
    req.height = static_cast<FT_Long>(std::abs(height)) * 64;
    if (FT_Request_Size(f, &req) != 0) {
        Close();
        return false;
    }
    // FreeType's descender is normally negative, so subtracting it adds the part below the
    // baseline.
    double units = f->ascender - f->descender;
    if (units <= 0) units = f->units_per_EM;
    // With ascender 900, descender -300 and 1000 units per em, height 24 gives an ascent of 18,
    // and height -20 gives an ascent of 18 in a cell of 24.
    if (height > 0) {
        impl_->cellHeight = height;
        impl_->ascent = static_cast<int>(std::lround(height * f->ascender / units));
    } else {
        double em = -height;
        impl_->ascent = static_cast<int>(std::lround(em * f->ascender / f->units_per_EM));
        impl_->cellHeight = static_cast<int>(std::lround(em * units / f->units_per_EM));
    }
    return true;
}

void TextRaster::Close() {
    impl_->Close();
    impl_->ascent = impl_->cellHeight = 0;
}

bool TextRaster::IsOpen() const {
    return impl_->face != nullptr;
}

void TextRaster::SetAntialias(bool on) {
    if (impl_->antialias == on) return;
    impl_->antialias = on;
    // Cached coverage was rendered for the other mode, so each glyph must be rendered again.
    for (auto& g : impl_->glyphs)
        g = Glyph{};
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
