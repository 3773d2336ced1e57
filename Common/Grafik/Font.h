/*
 * Models a font as a map from 32-bit codes to glyph entries, behind a small interface whose
 * default answers are 0. The std::string overloads hand a bare char pointer to the main ones, so
 * text length is not passed along. Loading, colour changes and drawing all belong to the same
 * non-copyable object that holds the map.
 */
#pragma once
// Bitmap fonts: one image per character code with offsets, proportional or fixed pitch, drawn
// with PutImage, with the engine's font file and the FNT glyph file.

#include <cstdint>
#include <map>
#include <string>

#include "Common/Grafik/Image.h"
#include "Common/Grafik/StreamFwd.h"

namespace Nuvo::Graphic {

namespace Interface {

// Every query has a default answer, so a font kind overrides just what it can provide. The virtual
// destructor lets a font be deleted through this interface.
class IFont {
  public:
    virtual int GetTextWidth(const std::string&) { return 0; }
    virtual int Query(int) { return 0; }
    virtual int GetSpacing() { return 0; }
    virtual ~IFont() = default;
};

} // namespace Interface

struct Glyph {
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    // A plain pointer: destroying or copying a Glyph does not touch the image.
    Image* image = nullptr;
};

class Font : public Interface::IFont {
  public:
    explicit Font(bool fixed = false);
    Font(int cellWidth, int cellHeight);
    ~Font() override;
    // A member-wise copy would leave two fonts holding the same image pointers.
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int GetTextWidth(const std::string& text) override { return GetTextWidth(text.c_str()); }
    int GetSpacing() override { return spacing; }
    // The std::string overload forwards here, so overriding this one changes both.
    virtual int GetTextWidth(const char* text);
    virtual int GetTextHeight(const char* text);

    void Clear();
    void SetFixedSize(int cellWidth, int cellHeight);
    void SetGlyph(uint32_t code, Image* image);
    Image* GetGlyph(uint32_t code) const;
    Glyph* GetEntry(uint32_t code);

    bool Load(const char* filename);
    bool LoadAt(IO::IIOStream& stream, int depth);
    bool LoadFNT(const char* filename, int depth, uint32_t transparentColor);
    bool Save(const char* filename) const;

    bool PutString(GFXPage* page, int x, int y, const char* text, uint32_t flags = PUT_AUTO,
                   Image* mask = nullptr);
    bool PutString(GFXPage* page, int x, int y, const std::string& text, uint32_t flags = PUT_AUTO,
                   Image* mask = nullptr) {
        return PutString(page, x, y, text.c_str(), flags, mask);
    }

    void SetTransparentColorAll(uint32_t rgb);
    void ConvertAll(int depth, const Palette* palette);
    int GetDepth() const;

    bool IsFixedPitch() const { return fixedPitch; }
    int GetCellWidth() const { return cellWidth; }
    int GetCellHeight() const { return cellHeight; }
    int GetYOffset() const { return yOffset; }
    void SetYOffset(int v) { yOffset = v; }
    void SetSpacing(int v) { spacing = v; }
    // Counts map entries, including those whose image is null.
    size_t GetEntryCount() const { return glyphs.size(); }

  private:
    void CreateEmptyEntries();
    bool ReadFNT(IO::IIOStream& stream, int depth);

    // Inserting other codes does not move an entry, so a Glyph pointer into the map stays valid
    // until that entry is erased.
    std::map<uint32_t, Glyph> glyphs;
    bool fixedPitch = false;
    int32_t cellHeight = 0;
    int32_t cellWidth = 0;
    int32_t yOffset = 0;
    int32_t spacing = 1;
};

} // namespace Nuvo::Graphic

// The font is also known by its engine-wide names.
namespace Nuvo {
using Graphic::Font;
namespace Interface {
using Graphic::Interface::IFont;
} // namespace Interface
} // namespace Nuvo
