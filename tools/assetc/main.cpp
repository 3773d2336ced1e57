// vantor_assetc: compiles the editable picture sources in assets/ into the
// runtime files the game loads, writing them with the engine's own Image and
// Font code so that the files are produced by the same code that reads them.
//
//   vantor_assetc sprites SPRITE_FOLDER OUT.igf
//       one NN-role.xpm per sprite section, placed at the section's rectangle
//       of the game's section table; 16-bit sheet, transparent colour magenta.
//   vantor_assetc picture SOURCE.xpm WIDTH HEIGHT OUT.igf
//       an opaque 16-bit picture of exactly that size (tile sheet, title).
//   vantor_assetc font STRIP.xpm CODES.txt OUT.igf
//       glyphs separated by magenta columns, their character codes listed in
//       CODES.txt; written as a font file with 16-bit glyphs keyed on colour 0.
//
// Any missing source, wrong size or unusable pixel stops the build with a
// message naming the file; no output is written then.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Grafik/Font.h"
#include "Common/Grafik/Image.h"
#include "game/SpriteSections.h"
#include "tools/assetc/AssetRules.h"
#include "tools/assetc/Xpm.h"

namespace fs = std::filesystem;
using Nuvo::Graphic::Image;
using namespace VantorTools;

namespace {

int Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "vantor_assetc: %s: %s\n", where.c_str(), what.c_str());
    return 1;
}

bool Load(const std::string& path, XpmImage& xpm, std::string& error) {
    if (!fs::exists(path)) {
        error = "missing source file";
        return false;
    }
    return LoadXpm(path, xpm, error);
}

// Saves through a temporary name so a failed write never leaves a half file behind.
template <typename Saver> bool SaveAtomically(const std::string& out, Saver save, std::string& error) {
    std::error_code ec;
    fs::path parent = fs::path(out).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // A name of its own, so two builds writing the same output cannot mix their bytes.
    std::string tmp = out + "." + std::to_string(std::random_device{}()) + ".tmp";
    if (!save(tmp.c_str())) {
        fs::remove(tmp, ec);
        error = "cannot write the output file";
        return false;
    }
    fs::rename(tmp, out, ec);
    if (ec) {
        fs::remove(tmp, ec);
        error = "cannot replace the output file: " + ec.message();
        return false;
    }
    return true;
}

int CompileSprites(const std::string& folder, const std::string& out) {
    std::vector<std::string> files;
    std::string error;
    if (!FindSectionSources(folder, files, error)) return Fail(folder, error);

    const int W = Vantor::SpriteSheetWidth();
    const int H = Vantor::SpriteSheetHeight();
    Image sheet(W, H, 16, 0, kKey565);
    // Which section wrote each sheet pixel, so overlapping rectangles must agree.
    std::vector<int> owner(static_cast<size_t>(W) * H, -1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            sheet.PutPixel(x, y, kKey565);

    for (int id = 0; id < Vantor::kSpriteSectionCount; ++id) {
        const Vantor::tSpriteSection& s = Vantor::kSpriteSections[id];
        XpmImage xpm;
        if (!Load(files[id], xpm, error)) return Fail(files[id], error);
        if (xpm.width != s.w || xpm.height != s.h)
            return Fail(files[id], "is " + std::to_string(xpm.width) + " x " + std::to_string(xpm.height) +
                                       ", sprite section " + std::to_string(id) + " is " +
                                       std::to_string(s.w) + " x " + std::to_string(s.h));
        bool anyOpaque = false;
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                uint32_t argb = xpm.At(x, y);
                uint32_t v = kKey565;
                if (XpmImage::Opaque(argb)) {
                    v = To565(argb);
                    if (v == kKey565)
                        return Fail(files[id], "pixel " + std::to_string(x) + "," + std::to_string(y) +
                                                   " is the transparent magenta; use None for transparency");
                    anyOpaque = true;
                }
                size_t at = static_cast<size_t>(s.y + y) * W + (s.x + x);
                if (owner[at] >= 0 && sheet.GetPixel(s.x + x, s.y + y) != v)
                    return Fail(files[id], "pixel " + std::to_string(x) + "," + std::to_string(y) +
                                               " lies where sprite section " + std::to_string(owner[at]) +
                                               " overlaps it and differs from that picture");
                owner[at] = id;
                sheet.PutPixel(s.x + x, s.y + y, v);
            }
        }
        if (!anyOpaque) return Fail(files[id], "has no visible pixel");
    }
    if (!SaveAtomically(
            out, [&](const char* p) { return sheet.Save(p, false, nullptr); }, error))
        return Fail(out, error);
    return 0;
}

int CompilePicture(const std::string& src, int w, int h, const std::string& out) {
    XpmImage xpm;
    std::string error;
    if (!Load(src, xpm, error)) return Fail(src, error);
    if (xpm.width != w || xpm.height != h)
        return Fail(src, "is " + std::to_string(xpm.width) + " x " + std::to_string(xpm.height) +
                             ", must be " + std::to_string(w) + " x " + std::to_string(h));
    Image img(w, h, 16, 0, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t argb = xpm.At(x, y);
            if (!XpmImage::Opaque(argb))
                return Fail(src, "pixel " + std::to_string(x) + "," + std::to_string(y) +
                                     " is transparent; this picture must be opaque");
            img.PutPixel(x, y, To565(argb));
        }
    }
    if (!SaveAtomically(
            out, [&](const char* p) { return img.Save(p, false, nullptr); }, error))
        return Fail(out, error);
    return 0;
}

int CompileFont(const std::string& strip, const std::string& codesFile, const std::string& out) {
    XpmImage xpm;
    std::string error;
    if (!Load(strip, xpm, error)) return Fail(strip, error);
    std::vector<int> codes;
    if (!ReadGlyphCodes(codesFile, codes, error)) return Fail(codesFile, error);
    std::vector<GlyphCell> cells;
    if (!SplitGlyphStrip(xpm, cells, error)) return Fail(strip, error);
    if (cells.size() != codes.size())
        return Fail(codesFile, "names " + std::to_string(codes.size()) + " glyphs, " + strip + " holds " +
                                   std::to_string(cells.size()));

    Nuvo::Graphic::Font font(false);
    for (size_t i = 0; i < cells.size(); ++i) {
        const GlyphCell& c = cells[i];
        auto img = std::make_unique<Image>(c.width, xpm.height, 16, 0, 0);
        for (int y = 0; y < xpm.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                uint32_t argb = xpm.At(c.x + x, y);
                uint32_t v = XpmImage::Opaque(argb) ? To565(argb) : 0;
                if (XpmImage::Opaque(argb) && (argb & 0xFFFFFF) != 0 && v == 0)
                    return Fail(strip, "glyph " + std::to_string(codes[i]) + " pixel " + std::to_string(x) +
                                           "," + std::to_string(y) +
                                           " is so dark it would be drawn as background");
                img->PutPixel(x, y, v);
            }
        }
        font.SetGlyph(static_cast<uint32_t>(codes[i]), img.release());
    }
    if (!SaveAtomically(
            out, [&](const char* p) { return font.Save(p); }, error))
        return Fail(out, error);
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: vantor_assetc sprites SPRITE_FOLDER OUT.igf\n"
                         "       vantor_assetc picture SOURCE.xpm WIDTH HEIGHT OUT.igf\n"
                         "       vantor_assetc font STRIP.xpm CODES.txt OUT.igf\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string cmd = argv[1];
    if (cmd == "sprites" && argc == 4) return CompileSprites(argv[2], argv[3]);
    if (cmd == "picture" && argc == 6) {
        int w = std::atoi(argv[3]);
        int h = std::atoi(argv[4]);
        if (w < 1 || h < 1 || w > kXpmMaxSide || h > kXpmMaxSide) return Usage();
        return CompilePicture(argv[2], w, h, argv[5]);
    }
    if (cmd == "font" && argc == 5) return CompileFont(argv[2], argv[3], argv[4]);
    return Usage();
}
