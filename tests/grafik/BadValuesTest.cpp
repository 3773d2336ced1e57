// Values that come from a damaged file and end up as an index, a size or a coordinate: nothing is
// read or written outside its memory, and nothing steps through more pixels than the page has.
#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "Common/Grafik/Palette.h"
#include "GfxTestUtil.h"

#include <climits>

using namespace Nuvo::Graphic;

// An 8-bit picture's transparent colour is a palette index: one past the palette (or with the top
// bit set, which turned negative once) names no entry and is returned as it is.
TEST(BadValues, EightBitTransparentColourBeyondThePalette) {
    Nuvo::DebugCapture quiet;
    const Palette& grey = Palette::GreyRamp(256);
    for (uint32_t tc : {255u, 256u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        for (bool compressed : {false, true}) {
            Image image(6, 4, 8, 0, tc);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x)
                    image.PutPixel(x, y, static_cast<uint32_t>(x * 40 + y));
            if (compressed) image.Compress(true);
            EXPECT_EQ(image.GetTransparentColorRGB(&grey), tc == 255u ? 0xFFFFFFu : tc);
            ContextDescriptor view(image, &grey);
            for (int depth : {8, 16, 32}) {
                MemoryPage page(10, 5, depth);
                image.PutImage(&page, 2, 1, PUT_AUTO);
                image.PutImage(&page, -3, 2, PUT_TRANSPARENT | PUT_MIRROR_X);
            }
        }
    }
}

// Lines, outlines and boxes with ends billions of pixels away draw only their visible part.
TEST(BadValues, FarCoordinatesAreClippedBeforeStepping) {
    const int far = INT_MAX - 1, nearFar = 1 << 30;
    MemoryPage page(40, 30, 16);
    page.Line(-far, -far, far, far, 0xFFFF, true);
    page.Line(20, -far, 20, far, 0xFFFF, true);
    page.Line(-nearFar, 10, nearFar, 12, 0xFFFF, true);
    page.ClipLine(-far, 5, far, 5, 0xFFFF, true);
    page.Rectangle(-nearFar, -nearFar, nearFar, nearFar, 0xFFFF);
    page.Rectangle(5, -nearFar, 9, 8, 0xFFFF);
    page.Box(-nearFar, -nearFar, nearFar, nearFar, 0x1234, true);
    EXPECT_EQ(page.GetPixel(20, 15), 0x1234u);
    page.Line(3, -nearFar, 3, 7, 0xFFFF, true);
    EXPECT_EQ(page.GetPixel(3, 0), 0xFFFFu);
    EXPECT_EQ(page.GetPixel(3, 7), 0xFFFFu);
    EXPECT_EQ(page.GetPixel(3, 8), 0x1234u);

    ContextDescriptor c(page);
    c.Line(-far, -far, far, far, 0xFFFFFF);
    c.Line(-nearFar, 3, nearFar, 3, 0xFFFFFF);
    c.Rectangle(-nearFar, -nearFar, INT_MAX, INT_MAX, 0xFFFFFF);
    c.Box(-nearFar, -nearFar, INT_MAX, INT_MAX, 0x00FF00); // position, then size
    EXPECT_EQ(c.GetPixel(20, 15), 0x00FF00u);
}

// A page without columns (or rows) at every depth: drawing on it touches no memory.
TEST(BadValues, PagesWithoutPixelsDrawNothing) {
    Nuvo::DebugCapture quiet;
    Image sprite(3, 3, 16, 0, 0xF81F);
    for (int depth : {1, 4, 8, 15, 16, 24, 32}) {
        for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
            MemoryPage page(w, h, depth);
            page.PutPixel(0, 0, 1);
            page.HLine(-2, 3, 0, 1);
            page.Box(0, 0, 4, 4, 1);
            page.Line(0, 0, 4, 4, 1);
            page.Rectangle(0, 0, 3, 3, 1);
            sprite.PutImage(&page, 0, 0, PUT_AUTO);
            ContextDescriptor c(page);
            c.Box(0, 0, 5, 5, 0xFFFFFF);
            c.Line(0, 0, 4, 4, 0xFFFFFF);
            EXPECT_EQ(page.GetPixel(0, 0), 0u);
        }
    }
}
