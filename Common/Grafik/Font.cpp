/*
 * Keeps a bitmap font as a table from character code to glyph image, measures and draws text with
 * it, and reads and writes it on disk. The font owns its images and deletes them when they are
 * replaced, cleared or destroyed. Text is handled byte by byte, each byte being a code. In a
 * fixed-pitch font each drawn glyph advances by the cell width, otherwise by its own image width.
 * Both loaders read glyph pixels through one checked helper, and a damaged glyph ends loading
 * while the glyphs before it are kept.
 */
#include "Common/Grafik/Font.h"

#include "Common/Grafik/GfxLog.h"
#include "Common/Grafik/PixelFormat.h"
#include "Common/Grafik/StreamUse.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Nuvo::Graphic {

namespace {

// Reads a w x h glyph of `depth` whose rows the stream must really hold; null when it does not.
Image* ReadGlyphImage(IO::IIOStream& s, uint32_t w, uint32_t h, int depth) {
    // The limit comes before the casts to int, so a huge 32-bit size from the file cannot turn
    // negative.
    if (w > 65535 || h > 65535) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(Image::BytesPerLineFor(static_cast<int>(w), depth)) * h;
    const int64_t size = s.GetSize(), pos = s.Tell();
    // Rejects a glyph larger than the rest of the stream before any memory is taken. A stream that
    // reports no size or position skips this test and is caught by the short read below.
    if (size > 0 && pos >= 0 && static_cast<int64_t>(bytes) > size - pos) return nullptr;
    std::vector<uint8_t> pixels;
    // Reading in steps of 1 MiB lets the buffer grow only as data really arrives, so a false size
    // costs at most one step too many.
    constexpr uint64_t chunk = 1 << 20;
    while (pixels.size() < bytes) {
        const size_t at = pixels.size();
        const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk, bytes - at));
        pixels.resize(at + want);
        if (s.Read(pixels.data() + at, static_cast<int64_t>(want)) < static_cast<int64_t>(want))
            return nullptr;
    }
    // The image is made only after all rows have been read, so the early returns have nothing to
    // free. A width or height of 0 gives an image without pixels, not null.
    auto* image = new Image(static_cast<int>(w), static_cast<int>(h), depth, 0, 0);
    if (bytes && image->GetData()) std::memcpy(image->GetData(), pixels.data(), static_cast<size_t>(bytes));
    return image;
}

bool ValidGlyphDepth(int d) {
    return d == 1 || d == 2 || d == 4 || d == 8 || d == 15 || d == 16 || d == 24 || d == 32;
}

} // namespace

Font::Font(bool fixed) : fixedPitch(fixed) {
    CreateEmptyEntries();
}

Font::Font(int w, int h) : fixedPitch(true), cellHeight(h), cellWidth(w) {
    CreateEmptyEntries();
}

Font::~Font() {
    for (auto& [code, glyph] : glyphs)
        delete glyph.image;
}

void Font::CreateEmptyEntries() {
    // Gives each byte value an entry without an image, so GetEntry finds one before any glyph is
    // set.
    for (uint32_t c = 0; c < 256; ++c)
        glyphs.emplace(c, Glyph{});
}

void Font::Clear() {
    for (auto& [code, glyph] : glyphs)
        delete glyph.image;
    // Removes the empty entries too; SetFixedSize creates them again, while ReadFNT fills the
    // table from nothing.
    glyphs.clear();
    fixedPitch = true;
    cellWidth = cellHeight = 0;
}

void Font::SetFixedSize(int w, int h) {
    Clear();
    fixedPitch = true;
    cellWidth = w;
    cellHeight = h;
    CreateEmptyEntries();
}

void Font::SetGlyph(uint32_t code, Image* image) {
    Glyph& g = glyphs[code];
    // The font takes over the image. Setting the same image again must not delete it, hence the
    // comparison.
    if (g.image != image) delete g.image;
    g.image = image;
    // The cell only ever widens here; a narrower replacement does not shrink it.
    if (fixedPitch && image && image->GetWidth() > cellWidth) cellWidth = image->GetWidth();
}

Image* Font::GetGlyph(uint32_t code) const {
    const auto it = glyphs.find(code);
    return it == glyphs.end() ? nullptr : it->second.image;
}

Glyph* Font::GetEntry(uint32_t code) {
    const auto it = glyphs.find(code);
    return it == glyphs.end() ? nullptr : &it->second;
}

int Font::GetTextWidth(const char* text) {
    if (!text || !*text) return 0;
    int sum = 0;
    // Unsigned, so that a code such as 0xC4 is looked up as 196 and not as a negative number.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (fixedPitch) {
            sum += cellWidth + spacing;
            continue;
        }
        if (const Image* image = GetGlyph(*p)) sum += image->GetWidth() + spacing;
    }
    // Spacing belongs between characters, so the last one is taken off: three cells of 8 with
    // spacing 1 give 27 - 1 = 26. A sum of 0 is returned as it is, so text without glyphs does not
    // come out negative.
    return sum == 0 ? 0 : sum - spacing;
}

int Font::GetTextHeight(const char* text) {
    // Without text, the height comes from a sample with capitals, umlauts and descenders, which
    // stands for the height of a line.
    if (!text || !*text) text = "AZ\xC4\xD6\xDCyg\\";
    int height = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (const Image* image = GetGlyph(*p)) height = std::max(height, image->GetHeight());
    return height;
}

bool Font::PutString(GFXPage* page, int x, int y, const char* text, uint32_t flags, Image* mask) {
    if (!text) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const auto it = glyphs.find(*p);
        if (it == glyphs.end() || !it->second.image) continue;
        Glyph& g = it->second;
        uint32_t drawFlags = flags;
        // Automatic mode is decided per glyph: one with a run list keeps PUT_AUTO, one without is
        // drawn with PUT_TRANSPARENT.
        if (flags == PUT_AUTO) drawFlags = g.image->GetRunList() ? PUT_AUTO : PUT_TRANSPARENT;
        g.image->PutImage(page, x + g.xOffset, y + g.yOffset + yOffset, drawFlags, mask);
        x += (fixedPitch ? cellWidth : g.image->GetWidth()) + spacing;
    }
    return true;
}

bool Font::Load(const char* filename) {
    IO::FileStream file;
    if (!filename || !file.Open(filename, IO::MODE_READ)) {
        GfxLog("Font::Load File not found %s", filename ? filename : "(null)");
        return false;
    }
    const uint8_t mark = file.ReadU8();
    if (file.IsEof() || mark != 3) {
        GfxLog("Font::Load not a valid font %s", filename);
        file.Close();
        return false;
    }
    const uint8_t format = file.ReadU8();
    const uint32_t count = file.ReadU32();
    const int depth = BitsPerPixel(format);
    // After the header come blocks that start with a 32-bit tag. Tag 1 is followed by `count`
    // glyphs, and 0 or the end of the file finishes. Other tags carry no length, so only the tag
    // itself is skipped.
    while (true) {
        const uint32_t tag = file.ReadU32();
        if (file.IsEof() || tag == 0) break;
        if (tag != 1 || count == 0) continue;
        bool damaged = false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t code = file.ReadU32();
            const uint32_t w = file.ReadU32();
            const uint32_t h = file.ReadU32();
            if (file.IsEof()) break; // the end of the file ends the font
            Image* image = ValidGlyphDepth(depth) ? ReadGlyphImage(file, w, h, depth) : nullptr;
            if (!image) {
                GfxLog("Font::Load damaged glyph %u (%u x %u) in %s", code, w, h, filename);
                damaged = true;
                break;
            }
            Glyph& g = glyphs[code];
            // The old image goes only once the new one has been read, so a damaged glyph leaves
            // the earlier one in place.
            delete g.image;
            g.image = image;
            g.xOffset = g.yOffset = 0;
        }
        if (damaged || file.IsEof()) break;
    }
    file.Close();
    return true;
}

bool Font::Save(const char* filename) const {
    IO::AtomicFileStream file;
    if (!filename || !file.OpenReplace(filename)) {
        GfxLog("Font::Save File not found %s", filename ? filename : "(null)");
        return false;
    }
    uint32_t count = 0;
    int depth = 0;
    // The count stands in the header, so it needs a pass of its own. One format byte covers the
    // whole file and comes from the first image found, so all glyphs must share one depth;
    // ConvertAll can bring them to one.
    for (const auto& [code, glyph] : glyphs)
        if (glyph.image) {
            if (count == 0) depth = glyph.image->GetDepth();
            ++count;
        }
    file.WriteU8(3);
    file.WriteU8(static_cast<uint8_t>(count ? FormatFromDepth(depth) : 0));
    file.WriteU32(count);
    // The single glyph block. No closing 0 is written, since Load also accepts the end of the
    // file.
    file.WriteU32(1);
    for (const auto& [code, glyph] : glyphs) {
        if (!glyph.image) continue;
        file.WriteU32(code);
        file.WriteU32(glyph.image->GetWidth());
        file.WriteU32(glyph.image->GetHeight());
        if (glyph.image->GetData() && glyph.image->GetDataSize() > 0)
            file.Write(glyph.image->GetData(), glyph.image->GetDataSize());
    }
    if (!file.Commit()) {
        GfxLog("Font::Save File not found %s", filename);
        return false;
    }
    return true;
}

bool Font::ReadFNT(IO::IIOStream& stream, int depth) {
    uint8_t header[32] = {};
    stream.Read(header, 32);
    Clear();
    // The count is stored low byte first: bytes 0 and 1 give 0 + 256 = 256 glyphs.
    const int count = header[23] | header[24] << 8;
    // Glyphs requested at 16 bits are read as 15-bit ones; a pixel takes two bytes either way.
    if (depth == 16) depth = 15;
    for (int code = 0; code < count; ++code) {
        const uint16_t w = stream.ReadU16();
        const uint16_t h = stream.ReadU16();
        if (stream.IsEof()) break;
        Image* image = ValidGlyphDepth(depth) ? ReadGlyphImage(stream, w, h, depth) : nullptr;
        if (!image) {
            GfxLog("Font::LoadFNT damaged glyph %d (%u x %u)", code, w, h);
            break;
        }
        // No code is stored in this format, so a glyph's position is its code. Clear has emptied
        // the table, so there is no old image to delete.
        Glyph& g = glyphs[static_cast<uint32_t>(code)];
        g.image = image;
        cellWidth = std::max<int>(cellWidth, w);
        cellHeight = std::max<int>(cellHeight, h);
    }
    // Clear switched fixed pitch on; from here each glyph advances by its own width, and the cell
    // size only records the largest glyph.
    fixedPitch = false;
    return true;
}

bool Font::LoadAt(IO::IIOStream& stream, int depth) {
    if (!stream.IsOpen()) return false;
    ReadFNT(stream, depth);
    // Closes the caller's stream, so nothing can be read from it after this call.
    stream.Close();
    return true;
}

bool Font::LoadFNT(const char* filename, int depth, uint32_t transparentColor) {
    IO::FileStream file;
    if (!filename || !file.Open(filename, IO::MODE_READ)) {
        GfxLog("Font::LoadFNT File not found %s", filename ? filename : "(null)");
        return false;
    }
    ReadFNT(file, depth);
    file.Close();
    SetTransparentColorAll(transparentColor);
    yOffset = 0;
    fixedPitch = false;
    return true;
}

void Font::SetTransparentColorAll(uint32_t rgb) {
    for (auto& [code, glyph] : glyphs)
        if (glyph.image) {
            // The colour is set before Compress runs, and PutString later chooses its mode by
            // whether the image has a run list.
            glyph.image->SetTransparentColor(rgb);
            glyph.image->Compress(true);
        }
}

void Font::ConvertAll(int depth, const Palette* palette) {
    for (auto& [code, glyph] : glyphs)
        if (glyph.image) glyph.image->Convert(depth, palette);
}

int Font::GetDepth() const {
    // The first image found speaks for the whole font, which holds only while all glyphs share one
    // depth; 0 means there are no images.
    for (const auto& [code, glyph] : glyphs)
        if (glyph.image) return glyph.image->GetDepth();
    return 0;
}

} // namespace Nuvo::Graphic
