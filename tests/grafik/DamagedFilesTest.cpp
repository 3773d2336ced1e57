// Every cut and many corruptions of valid image and font files load without a crash, and what
// they load draws without touching memory outside the image or the page.
#include "Common/Grafik/Font.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "GfxTestUtil.h"

using namespace Nuvo::Graphic;

namespace {

// Builds a 9 x 5 sprite whose pixels with (x + y) % 3 == 0 hold 0xF81F, the 16-bit form of the
// key. Compress has to follow the pixels and precede Save, so that the file ends with a run list
// that can be damaged.
std::vector<uint8_t> ValidSpriteFile(const gfxtest::TempDir& dir) {
    Image sprite(9, 5, 16);
    sprite.SetTransparentColor(0xFF00FF);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            sprite.PutPixel(x, y, ((x + y) % 3) ? 0x1234 : 0xF81F);
    sprite.Compress(true);
    const std::string file = dir.File("valid.igf");
    sprite.Save(file.c_str(), true, nullptr);
    return gfxtest::ReadBytes(file);
}

// Two 3 x 2 glyphs in one block, closed by a zero tag. The bytes add up to 2 + 4 + 4 + 2 * (12 +
// 12) + 4 = 62, so the loops over this file stay short.
std::vector<uint8_t> ValidFontFile() {
    gfxtest::Bytes b;
    b.u8(3).u8(4).u32(2).u32(1);
    for (uint32_t code : {65u, 66u}) {
        b.u32(code).u32(3).u32(2);
        for (int i = 0; i < 6; ++i)
            b.u16(0xFFFF);
    }
    return b.u32(0).v;
}

// For the undamaged 9 x 5 sprite, x = -4 cuts the left side, 0 fits and 5 runs past column 11. Row
// -1 cuts the top and row 2 the bottom, so each side of the clipping is used, also mirrored.
void Exercise(Image& image) {
    MemoryPage page(12, 6, 16);
    for (int x : {-4, 0, 5}) {
        image.PutImage(&page, x, -1, PUT_AUTO);
        image.PutImage(&page, x, 2, PUT_TRANSPARENT | PUT_MIRROR_X | PUT_MIRROR_Y);
    }
}

} // namespace

TEST(DamagedFiles, EveryCutAndFlippedByteOfAnImage) {
    gfxtest::TempDir dir;
    Nuvo::DebugCapture quiet;
    const auto valid = ValidSpriteFile(dir);
    const std::string file = dir.File("damaged.igf");
    for (size_t cut = 0; cut < valid.size(); ++cut) {
        gfxtest::WriteBytes(file, std::vector<uint8_t>(valid.begin(), valid.begin() + cut));
        Image image;
        // The result of Load is ignored on purpose: a cut file may be refused or partly loaded,
        // and the image must be drawable in both cases.
        image.Load(file.c_str());
        Exercise(image);
    }
    // Flip bits in the header and the run list (the pixels themselves cannot be wrong).
    std::vector<size_t> positions;
    for (size_t i = 0; i < 14; ++i)
        positions.push_back(i);
    // The run list starts behind the 14 header bytes and 90 pixel bytes, at offset 104.
    for (size_t i = 14 + 9 * 5 * 2; i < valid.size(); ++i)
        positions.push_back(i);
    for (size_t at : positions)
        for (uint8_t mask : {0x01, 0x10, 0x80, 0xFF}) {
            // A fresh copy each time keeps the damage to one byte.
            auto bytes = valid;
            bytes[at] ^= mask;
            gfxtest::WriteBytes(file, bytes);
            Image image;
            image.Load(file.c_str());
            // An image without a list has nothing to validate. A list that was kept must fit the
            // size that was loaded, since PUT_AUTO draws from it.
            if (image.GetRunList()) {
                EXPECT_TRUE(Image::ValidRunList(image.GetRunList(), image.GetRunListSize(), image.GetWidth(),
                                                image.GetHeight()));
            }
            Exercise(image);
        }
}

TEST(DamagedFiles, EveryCutAndFlippedByteOfAFont) {
    gfxtest::TempDir dir;
    Nuvo::DebugCapture quiet;
    const auto valid = ValidFontFile();
    const std::string file = dir.File("damaged.fnt");
    MemoryPage page(20, 4, 16);
    // The bound is <= here, so the last round loads the complete file.
    for (size_t cut = 0; cut <= valid.size(); ++cut) {
        gfxtest::WriteBytes(file, std::vector<uint8_t>(valid.begin(), valid.begin() + cut));
        Font font(false);
        font.Load(file.c_str());
        font.PutString(&page, -1, 0, "ABAB");
    }
    for (size_t at = 0; at < valid.size(); ++at)
        for (uint8_t mask : {0x01, 0x40, 0xFF}) {
            auto bytes = valid;
            bytes[at] ^= mask;
            gfxtest::WriteBytes(file, bytes);
            Font font(false);
            font.Load(file.c_str());
            // At y = -2 an undamaged glyph, two rows high, lies wholly above the page.
            font.PutString(&page, 0, -2, "ABAB");
            EXPECT_GE(font.GetTextWidth("AB"), 0);
        }
}
