#pragma once
// A system font rasterised into a block of pixels: what the engine draws with the platform's text
// calls (the console's glyphs, the "loading..." splash). The font "Arial" is served by Liberation
// Sans, its metric twin; strings are Windows-1252 bytes.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

namespace textraster {
struct Glyph;
}

// A caller-owned block of pixels. Depths: 8 (palette index), 15 (5-5-5), 16 (5-6-5), 24 (B, G, R
// bytes) and 32 (0x00RRGGBB).
struct TextTarget {
    void* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes per row
    int depth = 0;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

class TextRaster {
  public:
    TextRaster();
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // Opens the font standing in for the system face `face` ("Arial"; any other name gets the same
    // sans-serif family). `height` > 0 is the cell height in pixels (ascent plus descent, as the
    // system's font height), `height` < 0 the character (em) height. `weight` 600 or more selects
    // the bold face. False when no font file could be opened.
    bool Open(const std::string& face, int height, int weight);
    // The same with an explicit font file.
    bool OpenFile(const std::string& path, int height);
    void Close();
    bool IsOpen() const;

    // Smooth glyph edges (blended into the target) instead of whole pixels. Off by default.
    void SetAntialias(bool on);

    int Ascent() const;
    int CellHeight() const;

    // Width (sum of the advances) and cell height of the text.
    TextExtent Measure(const std::string& text) const;
    TextExtent MeasureChar(uint8_t code) const;

    // Draws the text with the top left corner of its cell at (x, y), clipped to the target.
    // `color` and `background` are 0x00RRGGBB (palette indexes at depth 8). Opaque fills the text's
    // cells with `background` first; otherwise what is underneath stays.
    void Draw(const TextTarget& target, int x, int y, const std::string& text, uint32_t color,
              bool opaque = false, uint32_t background = 0) const;

    // Folder of the font files.
    static std::string FontFolder();

  private:
    struct Impl; // the rasteriser of the system (FreeType, stb_truetype)
    // The character's glyph, rendered at its first use.
    const textraster::Glyph& GlyphOf(uint8_t code) const;
    bool Antialiased() const;

    std::unique_ptr<Impl> impl_;
};

} // namespace platform
