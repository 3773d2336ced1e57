#pragma once
// The rules that turn the picture sources of assets/ into engine pictures:
// colour reduction, the sprite file naming and the font strip layout.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetc/Xpm.h"

namespace VantorTools {

// Magenta 0xFF00FF in 5-6-5: the sprite sheet's transparent colour.
constexpr uint32_t kKey565 = 0xF81F;
constexpr uint32_t kSeparatorRGB = 0xFF00FF;

// 0x??RRGGBB -> 5-6-5, the same reduction as the engine's depth conversion.
inline uint32_t To565(uint32_t rgb) {
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

// Finds the one source per sprite section in `folder`: files named
// "NN-role.xpm" where NN is the section id. Fills `files` (indexed by id).
bool FindSectionSources(const std::string& folder, std::vector<std::string>& files, std::string& error);

// Reads the character codes of a font strip: one decimal code (0..255) per line,
// text after it is a comment; empty lines and lines starting with '#' are skipped.
bool ReadGlyphCodes(const std::string& path, std::vector<int>& codes, std::string& error);

struct GlyphCell {
    int x = 0;     // first column of the glyph in the strip
    int width = 0; // columns up to the next separator
};

// Splits a strip of glyphs separated by magenta columns (the first and the last
// column are separators too).
bool SplitGlyphStrip(const XpmImage& strip, std::vector<GlyphCell>& cells, std::string& error);

} // namespace VantorTools
