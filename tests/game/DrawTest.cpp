#include "GameTestSupport.h"

#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"

#include <gtest/gtest.h>

using Nuvo::Graphic::Image;
using Nuvo::Graphic::MemoryPage;

namespace {

Image Solid(int w, int h, uint32_t native) {
    Image image(w, h, 16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.PutPixel(x, y, native);
    return image;
}

// Installs plain-coloured tiles and sections for one test and takes them out again.
struct Pictures {
    static constexpr uint32_t kSpace = 0x001F;  // blue
    static constexpr uint32_t kWall = 0xF800;   // red
    static constexpr uint32_t kSprite = 0x07E0; // green
    Pictures() {
        GameData().tiles[0] = Solid(7, 7, kSpace);
        GameData().tiles[2] = Solid(7, 7, kWall);
        GameData().sections[3] = Solid(5, 5, kSprite);
    }
    ~Pictures() {
        GameData().tiles[0] = Image();
        GameData().tiles[2] = Image();
        GameData().sections[3] = Image();
    }
};

} // namespace

TEST(LevelDraw, LayersScrollShiftAndClip) {
    Pictures pictures;
    MemoryPage page(160, 100, 16);
    TestLevel level(30, 13);
    level.SetTile(3, 2, 2);
    level.SetTile(5, 12, -7); // a value that names no tile is not drawn
    level.scrollX = 9.5f;     // first column 0, shifted left by 2: cell (3, 2) at page (12, 14)

    CUnit* behind = level.Add(new CUnit());
    behind->sprite = 3;
    behind->flags = CUnit::BehindTiles;
    behind->x = 26; // page column 26 - 9 - 2 = 15
    behind->y = 17;
    level.Draw(page);
    EXPECT_EQ(page.GetPixel(12, 14), Pictures::kWall);
    EXPECT_EQ(page.GetPixel(11, 14), Pictures::kSpace);
    EXPECT_EQ(page.GetPixel(16, 16), Pictures::kWall); // the wall covers the unit behind it
    EXPECT_EQ(page.GetPixel(19, 16), Pictures::kSprite);
    EXPECT_EQ(page.GetPixel(5 * 7 - 2 - 7 + 3, 12 * 7 + 3), 0u);
    EXPECT_EQ(page.GetPixel(50, 92), 0u); // the status rows stay untouched

    behind->flags = 0; // now drawn over the walls
    CUnit* low = level.Add(new CUnit());
    low->sprite = 3;
    low->x = 60;
    low->y = 91; // would reach row 93
    CUnit* hidden = level.Add(new CUnit());
    hidden->sprite = 3;
    hidden->hidden = true;
    hidden->x = 100;
    hidden->y = 50;
    level.Draw(page);
    EXPECT_EQ(page.GetPixel(16, 16), Pictures::kSprite);
    EXPECT_EQ(page.GetPixel(60 - 9, 90), Pictures::kSprite);
    EXPECT_EQ(page.GetPixel(60 - 9, 91), 0u);
    EXPECT_EQ(page.GetPixel(100 - 9, 50), Pictures::kSpace);
    EXPECT_EQ(page.GetClipBottom(), 99); // the clip is given back
}
