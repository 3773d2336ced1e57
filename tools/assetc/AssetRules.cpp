/*
 * Checks the asset sources and reduces them to plain data: a path for each sprite section id, a
 * list of character codes, and column ranges in a font strip. The functions share no state; on bad
 * input they return false with a reason in `error`, and the results may then be partly filled.
 * Codes and glyph cells are matched purely by position, so both are kept in source order, and the
 * caller has to compare their counts.
 */
#include "tools/assetc/AssetRules.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/SpriteSections.h"

namespace fs = std::filesystem;

namespace VantorTools {

bool FindSectionSources(const std::string& folder, std::vector<std::string>& files, std::string& error) {
    // An empty string marks an id without a source; the duplicate check and the final search for
    // gaps both rely on it.
    files.assign(Vantor::kSpriteSectionCount, std::string());
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "sprite folder not found";
        return false;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        // The extension is compared exactly, so a file ending in ".XPM" is passed over.
        if (!e.is_regular_file() || e.path().extension() != ".xpm") continue;
        std::string name = e.path().filename().string();
        size_t digits = 0;
        while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
            ++digits;
        // At most three digits keeps std::stoi within range. "07-hero.xpm" and "7.xpm" both give
        // id 7, and the check for a filled slot below refuses having both.
        if (digits == 0 || digits > 3 || (name[digits] != '-' && name[digits] != '.')) {
            error = name + ": sprite sources are named NN-role.xpm after their section id";
            return false;
        }
        int id = std::stoi(name.substr(0, digits));
        if (id >= Vantor::kSpriteSectionCount) {
            error = name + ": there is no sprite section " + std::to_string(id);
            return false;
        }
        if (!files[id].empty()) {
            error = "two sources for sprite section " + std::to_string(id) + ": " +
                    fs::path(files[id]).filename().string() + " and " + name;
            return false;
        }
        files[id] = e.path().string();
    }
    // Set when the folder could not be opened, in which case the loop did not run. Tested before
    // the search for gaps, which would otherwise blame a missing section 0.
    if (ec) {
        error = "cannot list the folder: " + ec.message();
        return false;
    }
    for (int id = 0; id < Vantor::kSpriteSectionCount; ++id) {
        if (files[id].empty()) {
            char want[16];
            std::snprintf(want, sizeof want, "%02d", id);
            error = "missing source for sprite section " + std::to_string(id) + " (" + want + "-<role>.xpm)";
            return false;
        }
    }
    return true;
}

bool ReadGlyphCodes(const std::string& path, std::vector<int>& codes, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "missing glyph code list";
        return false;
    }
    codes.clear();
    bool seen[256] = {};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Counting "\r" as blank lets empty lines with Windows line ends be skipped too.
        size_t i = line.find_first_not_of(" \t\r");
        if (i == std::string::npos || line[i] == '#') continue;
        std::istringstream ls(line.substr(i));
        long code;
        // The range test must come before `seen` is indexed, as it keeps the index inside the 256
        // entries.
        if (!(ls >> code) || code < 0 || code > 255) {
            error = "line " + std::to_string(lineNo) + ": expected a character code 0 to 255";
            return false;
        }
        if (seen[code]) {
            error = "line " + std::to_string(lineNo) + ": character code " + std::to_string(code) +
                    " listed twice";
            return false;
        }
        seen[code] = true;
        codes.push_back(static_cast<int>(code));
    }
    return true;
}

bool SplitGlyphStrip(const XpmImage& strip, std::vector<GlyphCell>& cells, std::string& error) {
    auto isSeparator = [&](int x) {
        for (int y = 0; y < strip.height; ++y) {
            uint32_t p = strip.At(x, y);
            if (!XpmImage::Opaque(p) || (p & 0xFFFFFF) != kSeparatorRGB) return false;
        }
        return true;
    };
    cells.clear();
    // A separator in the last column closes the last glyph, so the loop below never ends with one
    // still open.
    if (!isSeparator(0) || !isSeparator(strip.width - 1)) {
        error = "the strip must begin and end with a magenta separator column";
        return false;
    }
    int start = 1;
    // With separators at columns 0, 4 and 9 the cells are {1, 3} and {5, 4}.
    for (int x = 1; x < strip.width; ++x) {
        if (!isSeparator(x)) continue;
        if (x == start) {
            error = "empty glyph (two separator columns side by side) at column " + std::to_string(x);
            return false;
        }
        cells.push_back({start, x - start});
        start = x + 1;
    }
    // A column that is only partly magenta does not separate anything and ends up inside a cell,
    // where its magenta would become part of the glyph.
    for (const GlyphCell& c : cells) {
        for (int y = 0; y < strip.height; ++y) {
            for (int x = c.x; x < c.x + c.width; ++x) {
                uint32_t p = strip.At(x, y);
                if (XpmImage::Opaque(p) && (p & 0xFFFFFF) == kSeparatorRGB) {
                    error = "stray magenta pixel at " + std::to_string(x) + "," + std::to_string(y) +
                            " inside a glyph";
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace VantorTools
