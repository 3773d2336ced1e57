// The game's compiled pictures: every sprite section is cut to its size and
// shows something, the tile sheet holds all tiles, the font has every glyph the
// game's texts use; and the asset compiler refuses broken sources clearly.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Grafik/Font.h"
#include "Common/Grafik/Image.h"
#include "game/SpriteSections.h"
#include "tools/assetc/AssetRules.h"
#include "tools/assetc/Xpm.h"

namespace fs = std::filesystem;
using Nuvo::Graphic::Font;
using Nuvo::Graphic::Image;

namespace {

// The directory is a macro set by the build, so the pictures under test are those beside the built
// program and not the sources.
std::string Images(const char* name) {
    return std::string(VANTOR_PROGRAM_DIR) + "/images/" + name;
}

TEST(ContentArt, EverySpriteSectionIsCutToSizeAndVisible) {
    Image sheet;
    ASSERT_TRUE(sheet.Load(Images("objects.igf").c_str()));
    ASSERT_EQ(sheet.GetDepth(), 16);
    // The sheet may be larger than the area the sections span but never smaller, or cuts at the
    // right or bottom edge would reach outside it.
    ASSERT_GE(sheet.GetWidth(), Vantor::SpriteSheetWidth());
    ASSERT_GE(sheet.GetHeight(), Vantor::SpriteSheetHeight());
    // Magenta in 5-6-5 form: red 31, green 0 and blue 31 give 0xF800 + 0x1F = 0xF81F.
    EXPECT_EQ(sheet.GetTransparentColor(), 0xF81Fu);

    for (int id = 0; id < Vantor::kSpriteSectionCount; ++id) {
        const Vantor::tSpriteSection& s = Vantor::kSpriteSections[id];
        // Cut exactly as the application does.
        std::unique_ptr<Image> section(sheet.GetSubImage(s.x, s.y, s.w, s.h));
        ASSERT_NE(section, nullptr) << "section " << id;
        EXPECT_EQ(section->GetWidth(), s.w) << "section " << id;
        EXPECT_EQ(section->GetHeight(), s.h) << "section " << id;
        // The same magenta with eight bits a channel and full alpha; the 16-bit pixels counted
        // below are still compared with 0xF81F.
        section->SetTransparentColor(0xFFFF00FF);
        EXPECT_GT(section->Compress(true), 0) << "section " << id;
        // Each comparison adds 0 or 1, so this counts the pixels that are not the key colour. One
        // is enough to pass.
        int opaque = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                opaque += section->GetPixel(x, y) != 0xF81F;
        EXPECT_GT(opaque, 0) << "section " << id << " is empty";
    }
}

TEST(ContentArt, TileSheetHoldsAllTilesAndTheBlockStandsOut) {
    Image sheet;
    ASSERT_TRUE(sheet.Load(Images("tiles.igf").c_str()));
    ASSERT_EQ(sheet.GetDepth(), 16);
    ASSERT_EQ(sheet.GetWidth(), 84);
    // 84 / 7 makes 12 tiles a row, so 132 tiles need 11 rows, a sheet at least 77 pixels high.
    const int perRow = sheet.GetWidth() / 7;
    ASSERT_GE((sheet.GetHeight() / 7) * perRow, 132);

    // Tiles are numbered row by row from the top left: tile 31 lies in column 31 % 12 = 7 and row
    // 31 / 12 = 2, so it is cut at x 49, y 14. The pixels are returned by value, which lets whole
    // tiles be compared and stored in a set after the cut image is freed.
    auto tile = [&](int i) {
        std::unique_ptr<Image> t(sheet.GetSubImage((i % perRow) * 7, (i / perRow) * 7, 7, 7));
        std::vector<uint32_t> px;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                px.push_back(t->GetPixel(x, y));
        return px;
    };
    // Tile 0 is empty space: black.
    for (uint32_t p : tile(0))
        EXPECT_EQ(p, 0u);
    // No solid tile looks like the destructible block.
    const std::vector<uint32_t> block = tile(31);
    // The set keeps equal tiles once, so its size is the number of different pictures; needing
    // more than 120 of the 132 leaves room for at most 11 repeats.
    std::set<std::vector<uint32_t>> distinct;
    for (int i = 0; i < 132; ++i) {
        if (i != 31) {
            EXPECT_NE(tile(i), block) << "tile " << i;
        }
        distinct.insert(tile(i));
    }
    // Tiles are drawn, not copies of a placeholder.
    EXPECT_GT(distinct.size(), 120u);
}

TEST(ContentArt, TitleIsAFullPage) {
    Image title;
    ASSERT_TRUE(title.Load(Images("title.igf").c_str()));
    EXPECT_EQ(title.GetDepth(), 16);
    EXPECT_EQ(title.GetWidth(), 160);
    EXPECT_EQ(title.GetHeight(), 100);
}

// Every text the game draws with its font (key names as the controls screen
// shows them: upper case).
const char* const kGameTexts[] = {
    // play state and HUD
    "0123456789",
    "VULCAN",
    "BURST",
    "CLOUD",
    "SPEED",
    "PRESS SPACE",
    "PAUSED",
    // menu
    "VANTOR",
    "DEFEND THE GALACTIC EMPIRE",
    "TOGGLE WEAPONS WITH KEYS",
    "1 TO 3",
    "SPACE OR CONTROL TO FIRE",
    "USE THE POWERUPS WISELY",
    "PRESS P TO PLAY",
    "ESCAPE TO QUIT",
    "PRESS 1 TO 6 NOW TO CHANGE",
    "THE WINDOW SIZE",
    "PLAY",
    "CONTROLS",
    "QUIT",
    // end screen
    "        WELL DONE",
    "YOU HAVE SAVED THE GALAXY",
    "AGAIN",
    "YOU ARE PURE AWESOMENESS",
    "DID YOU KNOW THAT THERE IS",
    "AN EDITOR INCLUDED",
    "PRESS E IN THE MENU TO",
    "HAVE A GO",
    "WHAT ARE YOU WAITING FOR",
    "YOU THINK THERES A CHEAT",
    "YOU ARE RIGHT",
    "KEEP SHIFT PRESSED",
    "THATS ALL FOLKS",
    // controls screen
    "LEFT: ",
    "RIGHT",
    "UP",
    "DOWN",
    "FIRE",
    "WEAPON 1",
    "WEAPON 2",
    "WEAPON 3",
    "PREV WEAPON",
    "NEXT WEAPON",
    "BACK TO MENU",
    "PRESS KEY",
    "NO KEY",
    "NA",
    // key names
    "ESCAPE",
    "MINUS",
    "=",
    "BACK-SPACE",
    "TAB",
    "\xDC",
    "PLUS",
    "ENTER",
    "LCONTROL",
    "\xD6",
    "\xC4",
    "^",
    "LSHIFT",
    "BACKSLASH",
    "KOMMA",
    "PUNKT",
    "SLASH",
    "RSHIFT",
    "NUMPAD MULTIPLY",
    "LALT",
    "CAPS-LOCK",
    "F1 F10 F11 F12",
    "NUM-LOCK",
    "SCROLL-LOCK",
    "NUMPAD 7",
    "NUMPAD MINUS",
    "NUMPAD PLUS",
    "NUMPAD KOMMA",
    "GREATER",
    "NUMPAD ENTER",
    "RCONTROL",
    "NAX",
    "NAZ",
    "NUMPAD DIVIDE",
    "RALT",
    "HOME",
    "PAGEUP",
    "END",
    "PAGEDOWN",
    "INSERT",
    "DELETE",
    "MOUSE LEFT BUTTON",
    "MOUSE MIDDLE BUTTON",
    "MOUSEWHEEL UP",
    "JOYSTICK 2 BUTTON 31",
    // editor read-outs
    "GROUP -1",
    "START AT X",
    "HP",
    "EXTRA1",
    "EXTRA4",
    "PICKUP",
    "FLAGS 0123ABCDEF",
    "12,-40",
};

TEST(ContentArt, FontHasEveryGlyphTheGameUses) {
    Font font(false);
    ASSERT_TRUE(font.Load(Images("font.igf").c_str()));
    for (const char* text : kGameTexts) {
        for (const char* c = text; *c; ++c) {
            // The cast matters for the umlauts: where char is signed, '\xDC' would be -36 instead
            // of glyph code 220.
            Image* g = font.GetGlyph(static_cast<unsigned char>(*c));
            // This has to be an ASSERT, since the lines after it use the pointer.
            ASSERT_NE(g, nullptr) << "no glyph for '" << *c << "' (" << int(static_cast<unsigned char>(*c))
                                  << ") used in \"" << text << "\"";
            EXPECT_EQ(g->GetHeight(), 7);
            // A space must exist and have the right height but may be blank; every other glyph
            // needs at least one pixel that differs from the background value 0.
            if (*c != ' ') {
                int lit = 0;
                for (int y = 0; y < g->GetHeight(); ++y)
                    for (int x = 0; x < g->GetWidth(); ++x)
                        lit += g->GetPixel(x, y) != 0;
                EXPECT_GT(lit, 0) << "glyph '" << *c << "' draws nothing";
            }
        }
    }
    // Letters and digits are five pixels wide: the HUD's centring relies on it.
    for (const char* c = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\xC4\xD6\xDC"; *c; ++c)
        EXPECT_EQ(font.GetGlyph(static_cast<unsigned char>(*c))->GetWidth(), 5) << *c;
    // Six letters of five pixels make 30; the other 5 are the one-pixel gaps between them, with
    // none after the last letter.
    EXPECT_EQ(font.GetTextWidth("PAUSED"), 35);
}

// ---------------------------------------------------------------- the compiler's refusals

struct TempDir {
    fs::path path;
    TempDir() {
        // The running test's name is part of the path, so different tests do not share a
        // directory, but two objects alive at once in one test would. It also means a TempDir can
        // only be made inside a running test, because current_test_info() is null elsewhere.
        path = fs::temp_directory_path() /
               ("vantor-art-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left files here, and an old output file would upset
        // the checks that none was written.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // The destructor also runs when an ASSERT leaves the test early, so the directory goes then
    // too.
    ~TempDir() { fs::remove_all(path); }
};

// Writes a w by h picture filled with one key. '.' is transparent, 'w' white and 'k' black; for
// another colour, extraColour supplies a full definition such as "m c #FF00FF" and fill must be
// its key, 'm'.
void WriteXpm(const fs::path& file, int w, int h, char fill, const std::string& extraColour = "") {
    std::ofstream f(file);
    // The header holds width, height, number of colours and characters per pixel. The third number
    // has to match the definitions that follow: 3, or 4 with the extra one.
    f << "/* XPM */\nstatic char *x[] = {\n\"" << w << " " << h << " " << (extraColour.empty() ? 3 : 4)
      << " 1\",\n";
    f << "\". c None\",\n\"w c #FFFFFF\",\n\"k c #000000\",\n";
    if (!extraColour.empty()) f << "\"" << extraColour << "\",\n";
    for (int y = 0; y < h; ++y)
        f << "\"" << std::string(w, fill) << "\"" << (y + 1 < h ? "," : "") << "\n";
    f << "};\n";
}

// Runs a tool; returns its exit status and collects what it printed.
int RunTool(const char* tool, const std::string& args, std::string& output) {
    // The tools' error messages are merged into standard output, because popen reads only that and
    // the tests search the text for the reason of a refusal.
    std::string cmd = std::string(tool) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    output.clear();
    // A line longer than 511 characters arrives in pieces, which appending joins again. Reading to
    // the end before pclose also keeps a talkative tool from stalling on a full pipe.
    while (fgets(buf, sizeof buf, p))
        output += buf;
    // This is the status as wait reports it, not the bare exit code: exit code 1 usually shows up
    // as 256. Callers should therefore compare it with 0 only.
    return pclose(p);
}

int RunAssetc(const std::string& args, std::string& output) {
    return RunTool(VANTOR_ASSETC, args, output);
}

// A complete, valid sprite folder: every section a white box of its size.
void WriteSpriteFolder(const fs::path& dir) {
    fs::create_directories(dir);
    for (int id = 0; id < Vantor::kSpriteSectionCount; ++id) {
        char name[32];
        // The two-digit number at the front ties a file to its section, for example "05-test.xpm"
        // to section 5. The broken cases below rely on these exact names to replace or remove a
        // source.
        std::snprintf(name, sizeof name, "%02d-test.xpm", id);
        WriteXpm(dir / name, Vantor::kSpriteSections[id].w, Vantor::kSpriteSections[id].h, 'w');
    }
}

TEST(AssetCompiler, BuildsASheetFromValidSources) {
    TempDir tmp;
    WriteSpriteFolder(tmp.path / "sprites");
    std::string out;
    ASSERT_EQ(
        RunAssetc("sprites " + (tmp.path / "sprites").string() + " " + (tmp.path / "o.igf").string(), out), 0)
        << out;
    Image sheet;
    ASSERT_TRUE(sheet.Load((tmp.path / "o.igf").string().c_str()));
    // White is 0xFFFF in 5-6-5 form.
    EXPECT_EQ(sheet.GetPixel(0, 0), 0xFFFFu);   // section 0, white
    EXPECT_EQ(sheet.GetPixel(219, 0), 0xF81Fu); // no section there: transparent
}

TEST(AssetCompiler, RefusesBrokenSpriteSources) {
    struct Case {
        const char* what;
        void (*breakIt)(const fs::path& dir);
        const char* expect;
    };
    // Every case starts from a complete valid folder and spoils one thing, so the expected message
    // can only come from that change. "03-other.xpm" stands beside the valid "03-test.xpm" and
    // gives section 3 two sources; in the last case section 36 turns black while section 33 stays
    // white, so their shared columns disagree.
    const Case cases[] = {
        {"missing", [](const fs::path& d) { fs::remove(d / "26-test.xpm"); }, "sprite section 26"},
        {"wrong size", [](const fs::path& d) { WriteXpm(d / "02-test.xpm", 7, 3, 'w'); }, "02-test.xpm"},
        {"magenta pixel", [](const fs::path& d) { WriteXpm(d / "05-test.xpm", 11, 11, 'm', "m c #FF00FF"); },
         "transparent magenta"},
        {"empty picture", [](const fs::path& d) { WriteXpm(d / "10-test.xpm", 7, 9, '.'); },
         "no visible pixel"},
        {"duplicate", [](const fs::path& d) { WriteXpm(d / "03-other.xpm", 12, 12, 'w'); }, "two sources"},
        {"no such section", [](const fs::path& d) { WriteXpm(d / "74-extra.xpm", 4, 4, 'w'); },
         "no sprite section 74"},
        {"damaged file",
         [](const fs::path& d) {
             // The temporary stream is closed at the end of the statement, so the cut-off text is
             // on disk before the tool starts. It ends inside the header string.
             std::ofstream(d / "00-test.xpm") << "/* XPM */ static char *x[] = { \"20 13 1";
         },
         "00-test.xpm"},
        // sections 33 and 36 share three columns of the sheet: their pictures must agree there
        {"overlap disagrees", [](const fs::path& d) { WriteXpm(d / "36-test.xpm", 34, 39, 'k'); },
         "overlaps"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so one case's damage cannot leak into the next; the previous
        // directory is removed before this one is created at the same path.
        TempDir tmp;
        fs::path dir = tmp.path / "sprites";
        WriteSpriteFolder(dir);
        c.breakIt(dir);
        fs::path outFile = tmp.path / "o.igf";
        std::string out;
        EXPECT_NE(RunAssetc("sprites " + dir.string() + " " + outFile.string(), out), 0) << c.what;
        EXPECT_NE(out.find(c.expect), std::string::npos) << c.what << ": " << out;
        // A refusal must not leave a sheet behind, or a later step could pick it up as if it were
        // finished.
        EXPECT_FALSE(fs::exists(outFile)) << c.what;
    }
}

TEST(AssetCompiler, RefusesPicturesOfTheWrongSizeOrWithHoles) {
    TempDir tmp;
    std::string out;
    WriteXpm(tmp.path / "t.xpm", 160, 99, 'k');
    EXPECT_NE(
        RunAssetc("picture " + (tmp.path / "t.xpm").string() + " 160 100 " + (tmp.path / "t.igf").string(),
                  out),
        0);
    EXPECT_NE(out.find("must be 160 x 100"), std::string::npos) << out;
    // The size is right this time, so the refusal has to come from the transparent fill.
    WriteXpm(tmp.path / "h.xpm", 84, 77, '.');
    EXPECT_NE(
        RunAssetc("picture " + (tmp.path / "h.xpm").string() + " 84 77 " + (tmp.path / "h.igf").string(),
                  out),
        0);
    EXPECT_NE(out.find("must be opaque"), std::string::npos) << out;
    EXPECT_NE(
        RunAssetc("picture " + (tmp.path / "none.xpm").string() + " 84 77 " + (tmp.path / "n.igf").string(),
                  out),
        0);
    EXPECT_NE(out.find("missing source file"), std::string::npos) << out;
}

TEST(AssetCompiler, FontStripAndCodeListMustMatch) {
    TempDir tmp;
    // two glyphs, 2 and 1 pixels wide, between magenta separators
    {
        std::ofstream f(tmp.path / "f.xpm");
        // The header says 6 columns, 2 rows, 3 colours and 1 character per pixel. In "|wk|w|" the
        // separators sit in columns 0, 3 and 5, which leaves columns 1 and 2 for the first glyph
        // and column 4 for the second.
        f << "static char *f[] = {\"6 2 3 1\",\"| c #FF00FF\",\"k c #000000\",\"w c #FFFFFF\","
             "\"|wk|w|\",\"|kw|w|\"};";
    }
    // The codes are given in the order of the glyphs, one to a line. Lines starting with # and the
    // text after a number are ignored, so this list names two glyphs, 65 and 66.
    std::ofstream(tmp.path / "two.txt") << "# codes\n65 A\n66 B\n";
    std::ofstream(tmp.path / "three.txt") << "65\n66\n67\n";
    std::ofstream(tmp.path / "bad.txt") << "65\n300\n";
    std::string out;
    ASSERT_EQ(RunAssetc("font " + (tmp.path / "f.xpm").string() + " " + (tmp.path / "two.txt").string() +
                            " " + (tmp.path / "f.igf").string(),
                        out),
              0)
        << out;
    Font font(false);
    ASSERT_TRUE(font.Load((tmp.path / "f.igf").string().c_str()));
    ASSERT_NE(font.GetGlyph('A'), nullptr);
    EXPECT_EQ(font.GetGlyph('A')->GetWidth(), 2);
    EXPECT_EQ(font.GetGlyph('B')->GetWidth(), 1);
    EXPECT_EQ(font.GetGlyph('A')->GetPixel(1, 0), 0u); // black is the glyph background
    EXPECT_NE(font.GetGlyph('A')->GetPixel(0, 0), 0u);

    EXPECT_NE(RunAssetc("font " + (tmp.path / "f.xpm").string() + " " + (tmp.path / "three.txt").string() +
                            " " + (tmp.path / "g.igf").string(),
                        out),
              0);
    EXPECT_NE(out.find("names 3 glyphs"), std::string::npos) << out;
    // This list has two entries like the strip, so the count matches and the refusal is about 300,
    // which does not fit a one-byte character code. The message must point to its line, the
    // second.
    EXPECT_NE(RunAssetc("font " + (tmp.path / "f.xpm").string() + " " + (tmp.path / "bad.txt").string() +
                            " " + (tmp.path / "g.igf").string(),
                        out),
              0);
    EXPECT_NE(out.find("line 2"), std::string::npos) << out;
}

// ---------------------------------------------------------------- igfconv

bool SamePixels(const Image& a, const Image& b) {
    // Checking the sizes first keeps the loops inside both pictures. Raw pixel values are
    // compared, so the result means something only for two images of equal depth.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

TEST(Igfconv, PngRoundTripKeepsEveryPixel) {
    TempDir tmp;
    const std::string png = (tmp.path / "s.png").string();
    std::string out;
    // the sprite sheet with its magenta written as transparency, and back
    ASSERT_EQ(RunTool(VANTOR_IGFCONV, "to-png " + Images("objects.igf") + " " + png + " --key", out), 0)
        << out;
    // Each depth is converted from the same PNG, so a loss at one depth cannot affect the others.
    for (const char* depth : {"16", "15", "32", "8"}) {
        const std::string igf = (tmp.path / (std::string("s") + depth + ".igf")).string();
        // No loader reads the run list of an 8-bit picture, so it is not built there.
        const std::string compress = std::string(depth) == "8" ? "" : " --compress";
        ASSERT_EQ(RunTool(VANTOR_IGFCONV, "from-png " + png + " " + igf + " --depth " + depth + compress, out), 0)
            << depth << ": " << out;
        Image original, back;
        ASSERT_TRUE(original.Load(Images("objects.igf").c_str()));
        ASSERT_TRUE(back.Load(igf.c_str()));
        ASSERT_EQ(back.GetDepth(), std::atoi(depth));
        // Only here do the raw values have the same form as in the 16-bit original. The other
        // depths are judged further down, after another trip through PNG.
        if (back.GetDepth() == 16) {
            EXPECT_TRUE(SamePixels(original, back));
            EXPECT_EQ(back.GetTransparentColor(), 0xF81Fu);
            // A run list that is not empty shows that --compress took effect.
            EXPECT_GT(back.GetRunListSize(), 0u);
        }
        // every depth shows the same picture again
        const std::string png2 = (tmp.path / (std::string("b") + depth + ".png")).string();
        ASSERT_EQ(RunTool(VANTOR_IGFCONV, "to-png " + igf + " " + png2 + " --key", out), 0) << out;
        Image again;
        // No depth is given, and the result is compared directly with the 16-bit original. The
        // file a.igf is overwritten on every pass, so it has to be loaded before the next one.
        ASSERT_EQ(RunTool(VANTOR_IGFCONV, "from-png " + png2 + " " + (tmp.path / "a.igf").string(), out), 0)
            << out;
        ASSERT_TRUE(again.Load((tmp.path / "a.igf").string().c_str()));
        // 5-6-5 has six bits of green and 5-5-5 only five: green 33 is stored as 16, and the
        // lowest bit cannot be recovered on the way back.
        if (std::string(depth) != "15") { // 5-5-5 drops a bit of green
            EXPECT_TRUE(SamePixels(original, again)) << depth;
        }
    }
}

TEST(Igfconv, FontSheetAndRefusals) {
    TempDir tmp;
    std::string out;
    EXPECT_EQ(
        RunTool(VANTOR_IGFCONV, "font " + Images("font.igf") + " " + (tmp.path / "f.png").string(), out), 0)
        << out;
    EXPECT_TRUE(fs::exists(tmp.path / "f.png"));
    // a font file is not a picture, a picture not a font, junk neither
    EXPECT_NE(
        RunTool(VANTOR_IGFCONV, "to-png " + Images("font.igf") + " " + (tmp.path / "x.png").string(), out),
        0);
    EXPECT_NE(out.find("font file"), std::string::npos) << out;
    EXPECT_NE(
        RunTool(VANTOR_IGFCONV, "font " + Images("tiles.igf") + " " + (tmp.path / "x.png").string(), out), 0);
    // The escape ends before the g, which is not a hex digit, so the file holds the byte 9
    // followed by "garbage".
    std::ofstream(tmp.path / "junk.igf") << "\x09garbage";
    EXPECT_NE(RunTool(VANTOR_IGFCONV, "to-png " + (tmp.path / "junk.igf").string() + " x.png", out), 0);
    EXPECT_NE(RunTool(VANTOR_IGFCONV, "from-png " + (tmp.path / "junk.igf").string() + " x.igf", out), 0);
}

// Computes the checksum PNG stores after each chunk, one bit at a time: it starts with all bits
// set, takes each byte in at the low end and inverts the result.
uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the lowest bit is set and 0 otherwise, so the polynomial
        // is applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A small PNG that declares a huge picture is refused before its pixels are allocated; 256 colours
// at depth 8 (one index is the key) and a run list at depth 8 are refused with the real reason.
TEST(Igfconv, RefusesHugeDeclaredSizesAndSaysWhyAtDepthEight) {
    TempDir tmp;
    std::string out;
    Image colours(16, 16, 16);
    // The values run from 1 to 255 * 37 + 1 = 9436. They all differ, fit into 16 bits and stay
    // below the key 0xF81F, so the picture has exactly 256 colours.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            colours.PutPixel(x, y, static_cast<uint32_t>(y * 16 + x) * 37 + 1);
    const std::string igf = (tmp.path / "c.igf").string(), png = (tmp.path / "c.png").string();
    ASSERT_TRUE(colours.Save(igf.c_str(), false, nullptr));
    ASSERT_EQ(RunTool(VANTOR_IGFCONV, "to-png " + igf + " " + png, out), 0) << out;
    EXPECT_NE(RunTool(VANTOR_IGFCONV, "from-png " + png + " " + (tmp.path / "8.igf").string() + " --depth 8", out), 0);
    EXPECT_NE(out.find("255 colours besides the key"), std::string::npos) << out;
    // The picture still has one colour too many, but the message must name the option that cannot
    // be used at this depth.
    EXPECT_NE(RunTool(VANTOR_IGFCONV, "from-png " + png + " " + (tmp.path / "8.igf").string() + " --depth 8 --compress", out),
              0);
    EXPECT_NE(out.find("--compress is not available at depth 8"), std::string::npos) << out;

    std::ifstream in(png, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 33 bytes are the 8-byte signature and the complete IHDR chunk: 4 for the length, 4 for the
    // type, 13 of data and 4 for the checksum. The patches below stay within them.
    ASSERT_GT(bytes.size(), 33u);
    for (uint32_t side : {20000u, 65535u}) {
        for (int i = 0; i < 4; ++i) {
            // PNG numbers are stored with the high byte first: 20000 is 0x4E20 and becomes 00 00
            // 4E 20.
            bytes[16 + i] = static_cast<uint8_t>(side >> (24 - 8 * i)); // IHDR width
            bytes[20 + i] = static_cast<uint8_t>(side >> (24 - 8 * i)); // and height
        }
        // The checksum covers the type and the data, 4 + 13 = 17 bytes from offset 12, and is
        // stored right behind them at offset 29. It must be renewed after the patch, or a reader
        // could refuse the file for a bad checksum before it looks at the size.
        const uint32_t crc = Crc32(&bytes[12], 17);
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        const std::string huge = (tmp.path / "huge.png").string();
        std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        EXPECT_NE(RunTool(VANTOR_IGFCONV, "from-png " + huge + " " + (tmp.path / "h.igf").string(), out), 0);
        EXPECT_NE(out.find("more than its"), std::string::npos) << out;
    }
}

TEST(XpmReader, DamagedSourcesGiveAReasonNotACrash) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The texts leave out the C declaration, as only the quoted strings matter. "2 2 1 1" promises
    // two rows but one follows, so the file ends early; "2 1 1 1" wants two pixels, so "aaa" is
    // too long and the b in "ab" has no definition. "#12" fails because it has neither three nor
    // six digits.
    const Case cases[] = {
        {"", "no XPM header"},
        {"\"2 2 1 1\", \"a c #FFFFFF\", \"aa\"", "file ends"},
        {"\"99999 2 1 1\", \"a c #FFFFFF\"", "out of range"},
        {"\"2 1 1 1\", \"a c #FFFFFF\", \"ab\"", "undefined colour key"},
        {"\"2 1 1 1\", \"a c #FFFFFF\", \"aaa\"", "row 0 has"},
        {"\"1 1 1 1\", \"a c chartreuse-ish\", \"a\"", "unknown colour"},
        {"\"1 1 1 1\", \"a c #12\", \"a\"", "unknown colour"},
        {"\"1 1 1 1\", \"a c #FFF", "unterminated"},
        {"\"1 1 2 1\", \"a c #FFF\", \"a c #000\", \"a\"", "defined twice"},
        {"/* open comment", "unterminated comment"},
    };
    for (const Case& c : cases) {
        VantorTools::XpmImage img;
        std::string error;
        EXPECT_FALSE(VantorTools::ParseXpm(c.text, img, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(XpmReader, ReadsColoursTransparencyAndWidePixels) {
    VantorTools::XpmImage img;
    std::string error;
    // With two characters per pixel the row "..#abb" splits into "..", "#a" and "bb". A key may
    // start with #, and two blanks may follow it. For "bb" the colour after c is used and the one
    // after m is passed over.
    ASSERT_TRUE(VantorTools::ParseXpm("/* XPM */ static char *x[] = {\"3 1 3 2\", \"..  c None\","
                                      "\"#a c #F0A\", \"bb m white c #123456\", \"..#abb\"};",
                                      img, error))
        << error;
    // None becomes 0, with no alpha, while real colours get alpha 0xFF. In the short form each
    // digit is doubled: #F0A is FF 00 AA.
    EXPECT_EQ(img.At(0, 0), 0u);
    EXPECT_EQ(img.At(1, 0), 0xFFFF00AAu);
    EXPECT_EQ(img.At(2, 0), 0xFF123456u);
}

} // namespace
