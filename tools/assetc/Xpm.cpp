/*
 * Turns XPM text into 0xAARRGGBB pixels without parsing the C code around it: only the quoted
 * strings count, and their position gives their meaning. The first is the header, the next ones
 * define the colours, and the rows follow. ParseXpm collects the strings, fills a map from colour
 * key to pixel value and looks up each row's keys in it; LoadXpm only reads the file into memory
 * first. Failures return false with a reason, and the picture is to be used only after true.
 */
#include "tools/assetc/Xpm.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace VantorTools {

namespace {

// Collects the contents of the double-quoted strings, skipping C comments.
bool QuotedStrings(const std::string& text, std::vector<std::string>& out, std::string& error) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) {
                error = "unterminated comment";
                return false;
            }
            i = end + 2;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '"') {
            std::string s;
            ++i;
            while (i < n && text[i] != '"') {
                if (text[i] == '\n') {
                    error = "line break inside a string";
                    return false;
                }
                // Drops the backslash and takes the next character as it is, so an escaped quote
                // becomes part of the string instead of ending it.
                if (text[i] == '\\' && i + 1 < n) ++i;
                s += text[i++];
            }
            if (i >= n) {
                error = "unterminated string";
                return false;
            }
            // Steps over the closing quote, which would otherwise open a new string.
            ++i;
            out.push_back(std::move(s));
        } else {
            ++i;
        }
    }
    return true;
}

// Expects `v` to begin with '#', which ParseXpm has tested. `rgb` is left alone on failure.
bool ParseHex(const std::string& v, uint32_t& rgb) {
    std::string h = v.substr(1);
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    if (h.size() != 3 && h.size() != 6 && h.size() != 12) return false;
    size_t per = h.size() / 3;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        // Keep the top two hex digits of each channel (one digit is doubled).
        std::string part = h.substr(k * per, per);
        // "#F80" becomes FF, 88, 00, that is 0xFF8800; "#FFFF80000000" has four digits per channel
        // and becomes 0xFF8000.
        if (per == 1) part += part;
        unsigned long value = std::strtoul(part.substr(0, 2).c_str(), nullptr, 16);
        out = (out << 8) | static_cast<uint32_t>(value);
    }
    rgb = out;
    return true;
}

// Takes the name by value because it lowers the case in place. Only the names in this table are
// known; gray is the X11 value BEBEBE, not the 808080 of CSS.
bool NamedColour(std::string name, uint32_t& rgb) {
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::map<std::string, uint32_t> names = {
        {"black", 0x000000}, {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"green", 0x00FF00},
        {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF},
        {"gray", 0xBEBEBE},  {"grey", 0xBEBEBE},   {"orange", 0xFFA500},
    };
    auto it = names.find(name);
    if (it == names.end()) return false;
    rgb = it->second;
    return true;
}

// These words end a colour value. "s" is among them although ParseXpm never takes a colour from
// it, so that a symbolic name is not joined to the colour before it.
bool IsKeyword(const std::string& t) {
    return t == "c" || t == "m" || t == "g" || t == "g4" || t == "s";
}

} // namespace

bool ParseXpm(const std::string& text, XpmImage& out, std::string& error) {
    std::vector<std::string> strs;
    if (!QuotedStrings(text, strs, error)) return false;
    if (strs.empty()) {
        error = "no XPM header string";
        return false;
    }
    long w = 0, h = 0, ncolors = 0, cpp = 0;
    {
        // Only four numbers are read; anything after them, such as a hotspot, is ignored.
        std::istringstream hs(strs[0]);
        if (!(hs >> w >> h >> ncolors >> cpp)) {
            error = "bad header \"" + strs[0] + "\"";
            return false;
        }
    }
    if (w < 1 || h < 1 || w > kXpmMaxSide || h > kXpmMaxSide) {
        error = "picture size " + std::to_string(w) + " x " + std::to_string(h) + " out of range";
        return false;
    }
    // Together with the limit on the sides this keeps later sums and products small: at most 4096
    // * 4 characters per row and 1 + 65536 + 4096 strings.
    if (cpp < 1 || cpp > 4 || ncolors < 1 || ncolors > 65536) {
        error = "bad colour count or characters per pixel in the header";
        return false;
    }
    // Makes the indexing of colour lines and rows below valid. Strings beyond this count are
    // ignored.
    if (strs.size() < static_cast<size_t>(1 + ncolors + h)) {
        error = "file ends before all colours and rows were read";
        return false;
    }
    std::map<std::string, uint32_t> colours;
    for (long i = 0; i < ncolors; ++i) {
        const std::string& line = strs[1 + i];
        if (line.size() < static_cast<size_t>(cpp)) {
            error = "colour line " + std::to_string(i + 1) + " too short";
            return false;
        }
        // The key is cut off by length, not at a blank, because a space is a valid key character:
        // with one character per pixel, "  c None" defines the key " ".
        std::string key = line.substr(0, cpp);
        std::istringstream ls(line.substr(cpp));
        std::vector<std::string> tokens;
        for (std::string t; ls >> t;)
            tokens.push_back(t);
        // Prefer the colour ("c") visual, then grey scale, then mono.
        std::string value;
        // The outer loop runs over the kinds, so "c" wins even when "m" stands earlier in the
        // line.
        for (const char* want : {"c", "g", "g4", "m"}) {
            for (size_t k = 0; k + 1 < tokens.size(); ++k) {
                if (tokens[k] != want) continue;
                std::string v = tokens[k + 1];
                // Joins names of several words up to the next keyword: "c light blue m black"
                // gives "light blue". NamedColour has no such name, but the error then quotes it
                // whole.
                for (size_t j = k + 2; j < tokens.size() && !IsKeyword(tokens[j]); ++j)
                    v += " " + tokens[j];
                value = v;
                break;
            }
            if (!value.empty()) break;
        }
        if (value.empty()) {
            error = "colour line \"" + line + "\" has no colour";
            return false;
        }
        uint32_t argb;
        uint32_t rgb = 0;
        std::string lower = value;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Tested before the name table, which has no entry for transparency.
        if (lower == "none" || lower == "transparent") {
            argb = 0;
        } else if (value[0] == '#' ? ParseHex(value, rgb) : NamedColour(value, rgb)) {
            argb = 0xFF000000u | rgb;
        } else {
            error = "unknown colour \"" + value + "\"";
            return false;
        }
        // A second definition would silently recolour the pixels that use the key.
        if (colours.count(key)) {
            error = "colour key \"" + key + "\" defined twice";
            return false;
        }
        colours[key] = argb;
    }
    // `out` is first touched here, so errors in the header or colours leave it as it was, while a
    // bad row leaves it partly filled.
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels.assign(static_cast<size_t>(w) * h, 0);
    for (long y = 0; y < h; ++y) {
        const std::string& row = strs[1 + ncolors + y];
        // Requires the exact length, so the substr calls below stay inside the row: 16 pixels of 2
        // characters need 32, and pixel 3 uses characters 6 and 7.
        if (row.size() != static_cast<size_t>(w * cpp)) {
            error = "row " + std::to_string(y) + " has " + std::to_string(row.size() / cpp) +
                    " pixels, expected " + std::to_string(w);
            return false;
        }
        for (long x = 0; x < w; ++x) {
            auto it = colours.find(row.substr(x * cpp, cpp));
            if (it == colours.end()) {
                error = "row " + std::to_string(y) + " column " + std::to_string(x) +
                        ": undefined colour key \"" + row.substr(x * cpp, cpp) + "\"";
                return false;
            }
            out.pixels[static_cast<size_t>(y) * w + x] = it->second;
        }
    }
    return true;
}

bool LoadXpm(const std::string& path, XpmImage& out, std::string& error) {
    // Binary mode keeps line ends untranslated, so the size found by seeking equals the number of
    // bytes to read.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open";
        return false;
    }
    // XPM sources are small; refuse anything absurdly large rather than read it all.
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 when seeking failed; that must be caught before the size is converted to an
    // unsigned type.
    if (size < 0 || size > 64 * 1024 * 1024) {
        error = "file too large for an XPM source";
        return false;
    }
    // Back to the start, as the read would otherwise begin at the end of the file.
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), size);
    return ParseXpm(text, out, error);
}

} // namespace VantorTools
