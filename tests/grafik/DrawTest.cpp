// PutImage and its companions on pages of every depth.
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "GfxTestUtil.h"

#include <cstring>
#include <utility>

using namespace Nuvo::Graphic;
using gfxtest::Bytes;
using gfxtest::Logged;

namespace {

constexpr uint32_t K = 0xF81F; // the 16-bit key (magenta)

// A page that counts how often it is locked.
class CountingPage : public MemoryPage {
  public:
    using MemoryPage::MemoryPage;
    // The base class is not called, so the counters see the page's own begin and end calls and
    // nothing else.
    void GFXBegin() override { ++begins; }
    void GFXEnd() override { ++ends; }
    int begins = 0, ends = 0;
};

// The width is taken from the first row, so rows must not be empty and no row may be longer than
// the first. The key is given as RGB and held in the image's own format, where it equals K.
// Compress comes last because the run list describes the pixels present at that moment.
Image Sprite16(const std::vector<std::vector<uint32_t>>& rows, bool compress = true) {
    Image image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 16);
    image.SetTransparentColor(0xFF00FF);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            image.PutPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    if (compress) image.Compress(true);
    return image;
}

// The first n pixels of row y, as a vector that a failed comparison prints as a whole.
std::vector<uint32_t> Row(const GFXPage& page, int y, int n) {
    std::vector<uint32_t> out;
    for (int x = 0; x < n; ++x)
        out.push_back(page.GetPixel(x, y));
    return out;
}

} // namespace

TEST(PutImage, RunListClippedAtTheLeft) {
    Image sprite = Sprite16({{1, 2, K, K, 3, 4, 5}, {K, 6, 7, K, K, K, 8}});
    MemoryPage page(16, 4, 16);
    page.Box(0, 0, 15, 3, 0x9999);
    // At x = -3 sprite column 3 falls on page column 0. The first row therefore continues with K,
    // 3, 4, 5, where the clip cuts into the gap, and the second with K, K, K, 8. The background of
    // 0x9999 shows which pixels were skipped.
    ASSERT_TRUE(sprite.PutImage(&page, -3, 1, PUT_AUTO));
    EXPECT_EQ(Row(page, 1, 6), (std::vector<uint32_t>{0x9999, 3, 4, 5, 0x9999, 0x9999}));
    EXPECT_EQ(Row(page, 2, 6), (std::vector<uint32_t>{0x9999, 0x9999, 0x9999, 8, 0x9999, 0x9999}));
    // Clipped at the top, the right and the bottom as well.
    MemoryPage small(4, 1, 16);
    // Sprite row 1 becomes page row 0 and sprite column 1 page column 0, so 6, 7, K, K remain. The
    // skipped pixels keep the 0 of a new page.
    ASSERT_TRUE(sprite.PutImage(&small, -1, -1, PUT_AUTO));
    EXPECT_EQ(Row(small, 0, 4), (std::vector<uint32_t>{6, 7, 0, 0}));
}

// Drawing through the run list puts exactly the pixels a keyed draw puts, at every depth, for
// widths below, at and around whole 16-byte chunks, whole and cut at each side of the page.
TEST(PutImage, RunListDrawsWhatAKeyedDrawDraws) {
    // A fixed seed makes a failure repeatable. The low bits of such a generator repeat after a few
    // steps, so they are shifted out.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int depth : {8, 15, 16, 24, 32}) {
        const uint32_t valueMask = depth == 8 ? 0xFF : depth <= 16 ? 0xFFFF : 0xFFFFFF;
        for (int w : {1, 5, 8, 9, 16, 17, 33}) {
            Image sprite(w, 4, depth);
            sprite.SetTransparentColor(depth == 8 ? 7 : 0xFF00FF);
            // Read back from the image, because the key was given as RGB but the pixels are
            // compared in the image's own format.
            const uint32_t key = sprite.GetTransparentColor();
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < w; ++x) {
                    // The second draw turns about half of the pixels into the key, which gives
                    // many short runs and gaps.
                    const uint32_t v = next() & valueMask;
                    sprite.PutPixel(x, y, next() % 2 != 0 || v == key ? key : v);
                }
            ASSERT_GT(sprite.Compress(true), 0);
            const int pageW = 40, pageH = 6;
            // The sprite lies in the top left corner, flush with the bottom right corner, and then
            // cut at the top, the bottom, the left and the right. With a width of 1 the last two
            // positions are wholly outside, and both pages must stay unchanged.
            for (auto [x, y] : {std::pair{0, 0}, {pageW - w, pageH - 4}, {3, -2}, {5, 4}, {-2, 1}, {pageW - w + 1, 0}}) {
                MemoryPage listed(pageW, pageH, depth), keyed(pageW, pageH, depth);
                for (int py = 0; py < pageH; ++py)
                    for (int px = 0; px < pageW; ++px) {
                        // Both pages need the same noise, so it is drawn once and stored twice.
                        // Noise instead of a plain background also reveals a pixel that was
                        // skipped or written by mistake.
                        const uint32_t noise = next() & valueMask;
                        listed.PutPixel(px, py, noise);
                        keyed.PutPixel(px, py, noise);
                    }
                sprite.PutImage(&listed, x, y, PUT_AUTO);
                sprite.PutImage(&keyed, x, y, PUT_TRANSPARENT);
                for (int py = 0; py < pageH; ++py)
                    for (int px = 0; px < pageW; ++px)
                        ASSERT_EQ(listed.GetPixel(px, py), keyed.GetPixel(px, py))
                            << "depth " << depth << " width " << w << " at " << x << "," << y << ": pixel " << px
                            << "," << py;
            }
        }
    }
}

TEST(PutImage, AutoWithoutRunListIsOpaque) {
    Image tile = Sprite16({{1, K, 2}}, false);
    MemoryPage page(4, 1, 16);
    page.Box(0, 0, 3, 0, 0x9999);
    // Without a list PUT_AUTO does not fall back to comparing with the key: K is copied like any
    // other pixel.
    tile.PutImage(&page, 0, 0, PUT_AUTO);
    EXPECT_EQ(Row(page, 0, 4), (std::vector<uint32_t>{1, K, 2, 0x9999}));
}

TEST(PutImage, FlagsOtherThanAutoIgnoreTheRunList) {
    Image image = Sprite16({{K, 0x1234, K}});
    // The new key is 0x10 >> 3 = 2, 0x20 >> 2 = 8 and 0x40 >> 3 = 8, which packs to 0x1108.
    // Changing it does not rebuild the run list, so Compress has to be called again before
    // PUT_AUTO follows the new key.
    image.SetTransparentColor(0x102040); // list now stale: 0x1234 still listed as opaque
    ASSERT_EQ(image.GetTransparentColor(), 0x1108u);
    // The middle pixel now equals the new key but is still in the list, so the two ways of drawing
    // must give opposite results.
    image.PutPixel(1, 0, 0x1108);
    MemoryPage page(3, 1, 16);
    image.PutImage(&page, 0, 0, 0x1001); // keyed: the list is not used
    EXPECT_EQ(Row(page, 0, 3), (std::vector<uint32_t>{K, 0, K}));
    MemoryPage listed(3, 1, 16);
    image.PutImage(&listed, 0, 0, PUT_AUTO);
    EXPECT_EQ(Row(listed, 0, 3), (std::vector<uint32_t>{0, 0x1108, 0}));
}

TEST(PutImage, ConvertedOnceToThePageDepth) {
    Image sprite = Sprite16({{K, 0xFFFF}});
    // A copy is needed, since the draw below converts the sprite in place and the pointer may not
    // outlive that.
    const std::vector<uint8_t> list(sprite.GetRunList(), sprite.GetRunList() + sprite.GetRunListSize());
    MemoryPage page(2, 1, 15);
    // Drawing changes the sprite itself: pixels and key go from 0xF81F to 0x7C1F and the depth
    // stays 15 afterwards. The list remains valid byte for byte because both depths use two bytes
    // a pixel and the same pixels are opaque. Flags of 0 copy the key as well.
    ASSERT_TRUE(sprite.PutImage(&page, 0, 0, 0));
    EXPECT_EQ(sprite.GetDepth(), 15);
    EXPECT_EQ(sprite.GetPixel(0, 0), 0x7C1Fu);
    EXPECT_EQ(sprite.GetTransparentColor(), 0x7C1Fu);
    EXPECT_EQ(std::vector<uint8_t>(sprite.GetRunList(), sprite.GetRunList() + sprite.GetRunListSize()), list);
    EXPECT_EQ(Row(page, 0, 2), (std::vector<uint32_t>{0x7C1F, 0x7FFF}));

    // 8-bit images go through the grey ramp on direct-colour pages.
    Image grey(1, 1, 8);
    grey.PutPixel(0, 0, 200);
    MemoryPage page16(1, 1, 16);
    grey.PutImage(&page16, 0, 0, 0);
    // Grey 200 packs to 200 >> 3 = 25 for red and blue and 200 >> 2 = 50 for green, which is
    // 0xCE59.
    EXPECT_EQ(page16.GetPixel(0, 0), 0xCE59u);

    Nuvo::DebugCapture capture;
    Image nibbles(2, 2, 4);
    // A 4-bit image is not converted to the page depth. The draw is refused with a message, and an
    // empty image is refused too.
    EXPECT_FALSE(nibbles.PutImage(&page16, 0, 0, 0));
    EXPECT_TRUE(Logged(capture, "Image.PutImage: Depth 4 is not equal to actual screen 16."));
    EXPECT_FALSE(Image().PutImage(&page16, 0, 0, 0));
}

TEST(PutImage, WhollyOutsideTheClipDoesNotLock) {
    Image sprite = Sprite16({{1, 2}});
    CountingPage page(8, 8, 16);
    // Each position puts the 2 x 1 sprite directly beside one edge, where an error of one in the
    // clipping would show. Nothing to draw counts as success, not as a failure.
    const struct { int x, y; } outside[] = {{-2, 0}, {0, -1}, {8, 0}, {0, 8}};
    for (auto o : outside)
        EXPECT_TRUE(sprite.PutImage(&page, o.x, o.y, PUT_AUTO));
    EXPECT_EQ(page.begins, 0);
    // A visible draw locks once for the whole sprite and releases the page once.
    sprite.PutImage(&page, 0, 0, PUT_AUTO);
    EXPECT_EQ(page.begins, 1);
    EXPECT_EQ(page.ends, 1);
}

TEST(PutImage, OriginIsAdded) {
    Image sprite = Sprite16({{7}});
    MemoryPage page(8, 8, 16);
    page.SetOrigin(3, 2);
    sprite.PutImage(&page, 1, 1, 0);
    // The origin goes back to zero before reading, so that (4, 3), which is (1 + 3, 1 + 2), is
    // meant in page coordinates.
    page.SetOrigin(0, 0);
    EXPECT_EQ(page.GetPixel(4, 3), 7u);
}

TEST(PutImage, KeyedMirrorShadowAndHalf) {
    const uint32_t a = 0x1111, b = 0x2222;
    struct Case {
        const char* name;
        std::vector<std::vector<uint32_t>> rows;
        uint32_t flags;
        int x;
        std::vector<uint32_t> row0, row1;
    };
    // Mirroring comes before clipping: a, b, K turns into K, b, a, and at x = -1 the page shows b,
    // a. Half mixes sprite and page: red 31 and blue 31 each become 15, which is 0x780F. An empty
    // row1 means that the second row is not compared.
    const Case cases[] = {
        {"mirror x", {{a, b, K}}, PUT_TRANSPARENT | PUT_MIRROR_X, 0, {0x9999, b, a, 0x9999}, {}},
        {"mirror x clipped", {{a, b, K}}, PUT_TRANSPARENT | PUT_MIRROR_X, -1, {b, a, 0x9999, 0x9999}, {}},
        {"mirror y",
         {{a, K}, {b, b}},
         PUT_TRANSPARENT | PUT_MIRROR_Y,
         0,
         {b, b, 0x9999, 0x9999},
         {a, 0x9999, 0x9999, 0x9999}},
        {"keyed", {{K, a}}, PUT_TRANSPARENT, 1, {0x9999, 0x9999, a, 0x9999}, {}},
        {"half", {{0xF800, K}}, PUT_TRANSPARENT | PUT_HALF, 0, {0x780F, 0x001F, 0x001F, 0x001F}, {}},
        {"opaque copies the key", {{K, a}}, 0, 0, {K, a, 0x9999, 0x9999}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = Sprite16(c.rows, false);
        MemoryPage page(4, 2, 16);
        // The half case needs a page colour whose share in the mix can be seen, here pure blue.
        page.Box(0, 0, 3, 1, std::string(c.name) == "half" ? 0x001F : 0x9999);
        ASSERT_TRUE(image.PutImage(&page, c.x, 0, c.flags));
        EXPECT_EQ(Row(page, 0, 4), c.row0);
        if (!c.row1.empty()) {
            EXPECT_EQ(Row(page, 1, 4), c.row1);
        }
    }
}

TEST(PutImage, ShadowThroughAMask) {
    Image image = Sprite16({{0xFFFF, 0xFFFF, K}}, false);
    Image mask = Sprite16({{K, 0x0001, 0x0001}}, false);
    MemoryPage page(3, 1, 16);
    ASSERT_TRUE(image.PutImage(&page, 0, 0, PUT_TRANSPARENT | PUT_SHADOW, &mask));
    // Where the mask holds its key, the image pixel is drawn unchanged. Where the mask is set,
    // white is darkened to red 15, green 30, blue 15, which is 0x7BCF. In the third column the
    // image itself holds the key, so the page is left alone although the mask is set.
    EXPECT_EQ(Row(page, 0, 3), (std::vector<uint32_t>{0xFFFF, 0x7BCF, 0}));
    MemoryPage page15(3, 1, 15);
    Image image15 = Sprite16({{0xFFFF}}, false);
    Image mask15 = Sprite16({{0x0001}}, false);
    image15.PutImage(&page15, 0, 0, PUT_TRANSPARENT | PUT_SHADOW, &mask15);
    EXPECT_EQ(mask15.GetDepth(), 15); // converted to the page depth first
    // In 15 bits the darkened white is 15 in each channel: 15 << 10 | 15 << 5 | 15 = 0x3DEF.
    EXPECT_EQ(page15.GetPixel(0, 0), 0x3DEFu);
    Nuvo::DebugCapture capture;
    // A shadow draw needs a mask that has the page depth or can be converted to it. No mask and a
    // 4-bit mask each have their own message.
    image.PutImage(&page, 0, 0, PUT_TRANSPARENT | PUT_SHADOW, nullptr);
    EXPECT_TRUE(Logged(capture, "Fehler: Image.PutImage No MaskImage found for Mask Operation."));
    Image nibbleMask(1, 1, 4);
    image.PutImage(&page, 0, 0, PUT_TRANSPARENT | PUT_SHADOW, &nibbleMask);
    EXPECT_TRUE(Logged(capture, "Fehler: Image.PutImage MaskImage depth does not match"));
}

TEST(PutImage, AlphaTintAndAlphaMask) {
    // An 8-bit alpha image tints a 16-bit page through its run list with the mask's colour.
    Image alpha(3, 1, 8);
    // With 0 as the key, all three pixels below are opaque and enter the run list, even the faint
    // one with the value 7.
    alpha.SetTransparentColor(0);
    alpha.PutPixel(0, 0, 255);
    alpha.PutPixel(1, 0, 7);
    alpha.PutPixel(2, 0, 128);
    alpha.Compress(true);
    // The test sets no pixel of this image: its last constructor argument, 0xFFFF, supplies the
    // tint.
    Image colour(1, 1, 16, 0, 0xFFFF);
    MemoryPage page(3, 1, 16);
    ASSERT_TRUE(alpha.PutImage(&page, 0, 0, PUT_ALPHA, &colour));
    EXPECT_EQ(alpha.GetDepth(), 8); // exactly PUT_ALPHA draws without conversion
    // Alpha is reduced to 32 levels by dropping three bits: 255 gives 31, 128 gives 16 and 7 gives
    // 0. Full alpha is thus 31 / 32 and not 1, so white over black reaches 31 * 31 / 32 = 30 in
    // red and 61 in green.
    EXPECT_EQ(page.GetPixel(0, 0), (31u * 31 / 32) << 11 | (63u * 31 / 32) << 5 | 31u * 31 / 32);
    EXPECT_EQ(page.GetPixel(1, 0), 0u);
    EXPECT_EQ(page.GetPixel(2, 0), (31u * 16 / 32) << 11 | (63u * 16 / 32) << 5 | 31u * 16 / 32);

    Nuvo::DebugCapture capture;
    Image plain = Sprite16({{1}}, false);
    // The mask must exist and must have a run list, and the two conditions are reported
    // separately.
    plain.PutImage(&page, 0, 0, PUT_ALPHA_MASK, nullptr);
    EXPECT_TRUE(Logged(capture, "Fehler: Image.PutCompressedAlphaMask No MaskImage found."));
    Image maskNoList(1, 1, 8);
    plain.PutImage(&page, 0, 0, PUT_ALPHA_MASK, &maskNoList);
    EXPECT_TRUE(Logged(capture, "Fehler: Image.PutCompressedAlphaMask No CompressList found."));
    Image mask(1, 1, 8);
    mask.PutPixel(0, 0, 255);
    mask.Compress(true);
    // The tint above left a colour here. The pixel is blended with what the page holds, so it has
    // to be black again for the expected value to hold.
    page.PutPixel(0, 0, 0);
    Image white = Sprite16({{0xFFFF}}, false);
    white.PutImage(&page, 0, 0, PUT_ALPHA_MASK, &mask);
    EXPECT_EQ(page.GetPixel(0, 0), (31u * 31 / 32) << 11 | (63u * 31 / 32) << 5 | 31u * 31 / 32);
    // Asking for PUT_COMPRESSED insists on a list, where PUT_AUTO would draw the image opaque.
    plain.PutImage(&page, 0, 0, PUT_COMPRESSED);
    EXPECT_TRUE(Logged(capture, "Fehler: Image.PutCompressed No CompressList found."));
}

TEST(PutImage, OtherPageDepths) {
    Nuvo::DebugCapture capture;
    {
        Image image(3, 1, 8, 0, 9);
        image.PutPixel(0, 0, 9);
        image.PutPixel(1, 0, 4);
        image.PutPixel(2, 0, 5);
        MemoryPage page(4, 1, 8);
        image.PutImage(&page, 0, 0, PUT_TRANSPARENT | PUT_MIRROR_X);
        // The image 9, 4, 5 is mirrored to 5, 4, 9, and 9 is the key, so the third pixel keeps the
        // 0 of the page.
        EXPECT_EQ(Row(page, 0, 4), (std::vector<uint32_t>{5, 4, 0, 0}));
        EXPECT_TRUE(image.PutImageReplaceColor(&page, 1, 0, 4, 7));
        // Drawn from column 1, the key 9 leaves the 4 already there, 4 is replaced by 7, and 5 is
        // copied. The key still counts while a colour is replaced.
        EXPECT_EQ(Row(page, 0, 4), (std::vector<uint32_t>{5, 4, 7, 5}));
    }
    {
        Image image(2, 1, 24, 0, 0xFF00FF);
        image.PutPixel(0, 0, 0xFF00FF);
        image.PutPixel(1, 0, 0x123456);
        MemoryPage page(2, 1, 24);
        image.PutImage(&page, 0, 0, PUT_TRANSPARENT);
        EXPECT_EQ(Row(page, 0, 2), (std::vector<uint32_t>{0, 0x123456}));
        // At 24 bits a shadow draw ends with a status message.
        image.PutImage(&page, 0, 0, PUT_TRANSPARENT | PUT_SHADOW);
        EXPECT_TRUE(Logged(capture, "Status: Image.PutImage Baustelle."));
    }
    {
        Image image(2, 1, 32, 0, 0x00FF00FF);
        image.PutPixel(0, 0, 0x00FF00FF);
        image.PutPixel(1, 0, 0x80123456);
        MemoryPage page(2, 1, 32);
        image.PutImage(&page, 0, 0, PUT_TRANSPARENT);
        // The top byte 0x80 of a 32-bit pixel is carried to the page, here by the keyed draw and
        // below through the run list.
        EXPECT_EQ(Row(page, 0, 2), (std::vector<uint32_t>{0, 0x80123456}));
        image.Compress(true);
        MemoryPage listed(2, 1, 32);
        image.PutImage(&listed, 0, 0, PUT_AUTO);
        EXPECT_EQ(Row(listed, 0, 2), (std::vector<uint32_t>{0, 0x80123456}));
    }
    {
        Image image(16, 1, 1);
        image.GetData()[0] = 0xF0;
        image.GetData()[1] = 0x0F;
        MemoryPage page(32, 1, 1);
        // Eight 1-bit pixels make a byte, so x = 8 starts exactly at byte 1 and the two image
        // bytes arrive unshifted.
        image.PutImage(&page, 8, 0, 0);
        EXPECT_EQ(page.GetData()[1], 0xF0);
        EXPECT_EQ(page.GetData()[2], 0x0F);
        image.PutImage(&page, 0, 0, PUT_TRANSPARENT);
        EXPECT_TRUE(Logged(capture, "1-bit transparent not supported yet\n"));
        image.PutImage(&page, 0, 0, PUT_COMPRESSED);
        EXPECT_TRUE(Logged(capture, "1-bit-Compressed not supported yet\n"));
    }
    {
        Image image(4, 1, 4);
        image.GetData()[0] = 0x12;
        image.GetData()[1] = 0x34;
        MemoryPage page(8, 1, 4);
        // Two 4-bit pixels share a byte, so x = 2 also starts at byte 1.
        image.PutImage(&page, 2, 0, 0);
        EXPECT_EQ(page.GetData()[1], 0x12);
        EXPECT_EQ(page.GetData()[2], 0x34);
        image.PutImage(&page, 0, 0, PUT_TRANSPARENT);
        EXPECT_TRUE(Logged(capture, "4-bit transparent not supported yet\n"));
    }
    {
        Image image(2, 1, 2);
        MemoryPage page(8, 1, 2);
        // Equal depths are not enough: image and page both have 2 bits, and the format is still
        // reported as unsupported.
        image.PutImage(&page, 0, 0, 0);
        EXPECT_TRUE(Logged(capture, "Fehler: Image.PutImage Unsupported Format 2."));
    }
}

TEST(PutImage, ReplaceColorAndScale) {
    Nuvo::DebugCapture capture;
    Image image(2, 1, 8);
    EXPECT_FALSE(image.PutImageReplaceColor(nullptr, 0, 0, 1, 2));
    EXPECT_TRUE(Logged(capture, "Image.PutImageReplaceColor: pPage = NULL"));
    MemoryPage page16(4, 4, 16);
    EXPECT_FALSE(image.PutImageReplaceColor(&page16, 0, 0, 1, 2));
    MemoryPage page8(4, 4, 8);
    // A position wholly outside returns false here, while PutImage returns true for it.
    EXPECT_FALSE(image.PutImageReplaceColor(&page8, -5, 0, 1, 2));

    // One width factor for each image row.
    const float table[] = {1.0f, 0.5f};
    EXPECT_FALSE(image.PutImageScale(nullptr, 0, 0, table, 0, 2));
    EXPECT_TRUE(Logged(capture, "Image.PutImageScale pPage = NULL."));
    EXPECT_FALSE(image.PutImageScale(&page16, 0, 0, table, 0, 2));
    EXPECT_TRUE(Logged(capture, "Image.PutImageScale Wrong Depth."));
    // An 8-bit pair passes the depth check and returns true, though the call only logs a status.
    // The return value therefore does not prove that something was drawn.
    EXPECT_TRUE(image.PutImageScale(&page8, 0, 0, table, 0, 2));
    EXPECT_TRUE(Logged(capture, "Status: Image.PutImageScale 8 Bit gibt's noch nicht."));

    // Row 0 at full width, row 1 at half width centred.
    Image wave(4, 2, 16);
    for (int x = 0; x < 4; ++x) {
        wave.PutPixel(x, 0, static_cast<uint32_t>(x + 1));
        wave.PutPixel(x, 1, static_cast<uint32_t>(x + 11));
    }
    MemoryPage page(8, 2, 16);
    ASSERT_TRUE(wave.PutImageScale(&page, 0, 0, table, 0, 2));
    // A row covers its scaled width plus one column, and the source column is held at the last
    // pixel, so 4 appears twice.
    EXPECT_EQ(Row(page, 0, 5), (std::vector<uint32_t>{1, 2, 3, 4, 4}));
    // At half width the row starts at (4 - 2) / 2 = 1 and steps by two through the source: columns
    // 0, 2 and 4, the last held at 3, give 11, 13 and 14.
    EXPECT_EQ(Row(page, 1, 5), (std::vector<uint32_t>{0, 11, 13, 14, 0}));
}
