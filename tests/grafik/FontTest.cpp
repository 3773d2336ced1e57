// Fonts: the font file with its blocks, the FNT file, drawing and measuring text.
#include "Common/Grafik/Font.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/PixelFormat.h"
#include "GfxTestUtil.h"

using namespace Nuvo::Graphic;
using gfxtest::Bytes;
using gfxtest::Logged;

namespace {

// A 16-bit glyph of w x h filled with `value`.
void Glyph16(Bytes& b, uint32_t code, uint32_t w, uint32_t h, uint16_t value) {
    // A glyph record is its code, width and height in 32 bits each, followed by w * h pixels of 16
    // bits without padding.
    b.u32(code).u32(w).u32(h);
    for (uint32_t i = 0; i < w * h; ++i)
        b.u16(value);
}

// The image is allocated with new and passed straight to SetGlyph by the callers, which do not
// delete it themselves.
Image* Block(int w, int h, uint32_t value) {
    auto* image = new Image(w, h, 16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->PutPixel(x, y, value);
    return image;
}

} // namespace

TEST(Font, FileBlocksTagSkippingAndReplacement) {
    gfxtest::TempDir dir;
    Bytes b;
    // The 2 is the number of glyphs in each block, given once for the whole file. Each tag 1 below
    // is therefore followed by exactly two glyphs.
    b.u8(3).u8(PF_R5G6B5).u32(2);
    b.u32(1);
    Glyph16(b, 'A', 1, 1, 0x1111);
    Glyph16(b, 'B', 2, 1, 0x2222);
    // An unknown tag takes up just its own four bytes, and reading goes on with the next tag.
    b.u32(7); // skipped
    b.u32(1);
    Glyph16(b, 'A', 3, 2, 0x3333);
    Glyph16(b, 0xC4, 1, 4, 0x4444);
    b.u32(0);
    Glyph16(b, 'Z', 1, 1, 0x5555); // after the end tag: never read
    gfxtest::WriteBytes(dir.File("f.igf"), b.v);

    Font font(false);
    ASSERT_TRUE(font.Load(dir.File("f.igf").c_str()));
    ASSERT_NE(font.GetGlyph('A'), nullptr);
    // The second block redefines 'A', and the later 3 x 2 glyph replaces the 1 x 1 one, while 'B'
    // from the first block stays.
    EXPECT_EQ(font.GetGlyph('A')->GetWidth(), 3);
    EXPECT_EQ(font.GetGlyph('A')->GetPixel(2, 1), 0x3333u);
    EXPECT_EQ(font.GetGlyph('B')->GetDepth(), 16);
    EXPECT_EQ(font.GetGlyph('Z'), nullptr);
    EXPECT_EQ(font.GetDepth(), 16);
    // Character 0xC4 is looked up as 196, and the empty text measures A, Z, Ä, Ö, Ü, y, g, \.
    EXPECT_EQ(font.GetTextHeight("\xC4"), 4);
    // Of those characters the font has A with 2 rows and 0xC4 with 4, so the largest height is 4.
    // Characters without a glyph do not add to it.
    EXPECT_EQ(font.GetTextHeight(""), 4);
    EXPECT_EQ(font.GetTextHeight(nullptr), 4);
    EXPECT_EQ(font.GetTextHeight("B"), 1);
}

TEST(Font, LoadRefusalsAndShortFiles) {
    gfxtest::TempDir dir;
    Nuvo::DebugCapture capture;
    Font font(false);
    const std::string image = dir.File("image.igf");
    // A font file starts with 3. The 1 in its place is enough for a refusal.
    gfxtest::WriteBytes(image, Bytes().u8(1).u8(16).u32(1).v);
    EXPECT_FALSE(font.Load(image.c_str()));
    EXPECT_TRUE(Logged(capture, "Font::Load not a valid font " + image));
    const std::string missing = dir.File("none.igf");
    EXPECT_FALSE(font.Load(missing.c_str()));
    EXPECT_TRUE(Logged(capture, "Font::Load File not found " + missing));

    const std::string shortFile = dir.File("short.igf");
    // The header promises five glyphs but no block follows. This counts as a font without glyphs,
    // so Load succeeds and the depth stays 0.
    gfxtest::WriteBytes(shortFile, Bytes().u8(3).u8(PF_R5G6B5).u32(5).v);
    EXPECT_TRUE(font.Load(shortFile.c_str()));
    EXPECT_EQ(font.GetDepth(), 0);

    // A glyph claiming more pixels than the file holds: a diagnostic, glyphs read so far kept.
    Bytes damaged;
    damaged.u8(3).u8(PF_R5G6B5).u32(2).u32(1);
    Glyph16(damaged, 'A', 1, 1, 0x1111);
    // 60000 * 60000 pixels of two bytes are 7,200,000,000 bytes, more than 32 bits can hold, so a
    // size worked out in 32 bits would wrap to a smaller one. The message names the glyph by its
    // code, 66 for 'B'.
    damaged.u32('B').u32(60000).u32(60000).u16(1);
    const std::string bad = dir.File("bad.igf");
    gfxtest::WriteBytes(bad, damaged.v);
    EXPECT_TRUE(font.Load(bad.c_str()));
    EXPECT_NE(font.GetGlyph('A'), nullptr);
    EXPECT_EQ(font.GetGlyph('B'), nullptr);
    EXPECT_TRUE(capture.Contains("Font::Load damaged glyph 66"));
}

TEST(Font, PutStringAndWidths) {
    Font font(false);
    for (char c : std::string("PAUSED"))
        font.SetGlyph(static_cast<uint8_t>(c), Block(5, 7, 0x1234));
    // The spacing of one column lies between glyphs only: 6 * 5 + 5 = 35.
    EXPECT_EQ(font.GetTextWidth("PAUSED"), 35);
    EXPECT_EQ(font.GetTextWidth(""), 0);
    EXPECT_EQ(font.GetTextWidth(nullptr), 0);
    // A character without a glyph adds neither width nor spacing, so this is 5 + 1 + 5.
    EXPECT_EQ(font.GetTextWidth(std::string("P?A")), 11);

    // Glyphs loaded without a run list are drawn keyed on colour 0.
    font.GetGlyph('A')->PutPixel(0, 0, 0);
    MemoryPage page(20, 8, 16);
    page.Box(0, 0, 19, 7, 0x9999);
    // A covers columns 1 to 5 and P columns 7 to 11. The '?' has no glyph and does not move the
    // position.
    EXPECT_TRUE(font.PutString(&page, 1, 0, "A?P"));
    EXPECT_EQ(page.GetPixel(0, 0), 0x9999u);
    EXPECT_EQ(page.GetPixel(1, 0), 0x9999u); // black glyph pixel not drawn
    EXPECT_EQ(page.GetPixel(2, 0), 0x1234u);
    EXPECT_EQ(page.GetPixel(6, 0), 0x9999u); // the spacing column
    EXPECT_EQ(page.GetPixel(7, 0), 0x1234u); // P follows A directly
    EXPECT_EQ(page.GetPixel(12, 0), 0x9999u);
    EXPECT_FALSE(font.PutString(&page, 0, 0, static_cast<const char*>(nullptr)));

    Font fixed(6, 8);
    // A fixed font measures by its cell even without glyphs: 6 + 1 + 6.
    EXPECT_EQ(fixed.GetTextWidth("ab"), 13);
    fixed.SetGlyph(65, Block(8, 2, 1));
    EXPECT_EQ(fixed.GetCellWidth(), 8);
    // The cell grew to 8 for the wider glyph before and does not shrink again for a narrower one.
    fixed.SetGlyph(66, Block(3, 2, 1));
    EXPECT_EQ(fixed.GetCellWidth(), 8);
}

TEST(Font, SaveLoadRoundTrip) {
    gfxtest::TempDir dir;
    Font font(false);
    font.SetGlyph('A', Block(3, 2, 0x1111));
    font.SetGlyph(200, Block(1, 5, 0x2222));
    // The offset has no place in the file, so it is set here to show that it is lost: the loaded
    // entry has 0.
    font.GetEntry('A')->xOffset = 4;
    const std::string file = dir.File("font.igf");
    ASSERT_TRUE(font.Save(file.c_str()));
    const auto bytes = gfxtest::ReadBytes(file);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], PF_R5G6B5);
    // The low byte of the glyph count, which starts at offset 2. The first block tag follows at
    // offset 6.
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[6], 1);

    Font loaded(false);
    ASSERT_TRUE(loaded.Load(file.c_str()));
    ASSERT_NE(loaded.GetGlyph('A'), nullptr);
    EXPECT_EQ(loaded.GetGlyph('A')->GetWidth(), 3);
    EXPECT_EQ(loaded.GetGlyph('A')->GetPixel(2, 1), 0x1111u);
    EXPECT_EQ(loaded.GetGlyph(200)->GetHeight(), 5);
    EXPECT_EQ(loaded.GetEntry('A')->xOffset, 0);
    Nuvo::DebugCapture capture;
    const std::string unwritable = dir.File("no/such/font.igf");
    EXPECT_FALSE(font.Save(unwritable.c_str()));
    EXPECT_TRUE(Logged(capture, "Font::Save File not found " + unwritable));
}

TEST(Font, LoadFNT) {
    gfxtest::TempDir dir;
    Bytes b;
    // The glyph records begin after 23 + 2 + 7 = 32 bytes. They hold width, height and pixels but
    // no code: the position in the file is the code.
    b.fill(23).u16(2).fill(7);
    b.u16(2).u16(1).u16(0x7C1F).u16(0x7FFF); // code 0
    b.u16(1).u16(3).u16(1).u16(2).u16(3);    // code 1
    gfxtest::WriteBytes(dir.File("a.fnt"), b.v);
    Font font(true);
    ASSERT_TRUE(font.LoadFNT(dir.File("a.fnt").c_str(), 16, 0xFF00FF));
    EXPECT_FALSE(font.IsFixedPitch());
    // The cell takes the largest width and the largest height, here from two different glyphs, 2 x
    // 1 and 1 x 3.
    EXPECT_EQ(font.GetCellWidth(), 2);
    EXPECT_EQ(font.GetCellHeight(), 3);
    ASSERT_NE(font.GetGlyph(0), nullptr);
    // The glyphs keep the 15-bit format of the file although 16 was passed, and the key 0xFF00FF
    // is converted to match, as 0x7C1F.
    EXPECT_EQ(font.GetGlyph(0)->GetDepth(), 15);
    EXPECT_EQ(font.GetGlyph(0)->GetTransparentColor(), 0x7C1Fu);
    EXPECT_NE(font.GetGlyph(0)->GetRunList(), nullptr);
    EXPECT_EQ(font.GetGlyph(1)->GetPixel(0, 2), 3u);
    EXPECT_EQ(font.GetGlyph('A'), nullptr); // the table starts cleared
    Nuvo::DebugCapture capture;
    const std::string missing = dir.File("none.fnt");
    EXPECT_FALSE(font.LoadFNT(missing.c_str(), 16, 0));
    EXPECT_TRUE(Logged(capture, "Font::LoadFNT File not found " + missing));
}
