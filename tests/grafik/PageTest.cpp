// Page drawing at every depth, clipping, colour packing, and the windowed page.
#include "Common/Grafik/GDIPage.h"
#include "Common/Grafik/GFXPage.h"
#include "GfxTestUtil.h"
#include "platform/Platform.h"

using namespace Nuvo::Graphic;
using gfxtest::Logged;

// Rows are padded to whole groups of four bytes: nine pixels at depth 4 fill 5 bytes and give 8.
// Depth 15 takes two bytes a pixel just as 16 does.
TEST(GFXPage, PitchByDepth) {
    const struct {
        int width, depth, pitch;
    } cases[] = {{3, 8, 4},      {3, 24, 12}, {3, 1, 4}, {160, 16, 320},
                 {160, 15, 320}, {9, 4, 8},   {5, 2, 4}, {3, 32, 12}};
    for (auto c : cases) {
        MemoryPage page(c.width, 2, c.depth);
        EXPECT_EQ(page.GetPitch(), c.pitch) << c.width << "x" << c.depth;
    }
}

TEST(GFXPage, PixelsOutsideThePageChangeNothing) {
    MemoryPage page(160, 100, 16);
    // Without a bounds check these writes would land on real pixels, (0, 1) and (159, 4), since
    // the rows have no padding here; hence the scan of the whole page.
    page.PutPixel(160, 0, 0xFFFF);
    page.PutPixel(-1, 5, 0xFFFF);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(page.GetPixel(x, y), 0u);
    EXPECT_EQ(page.GetPixel(160, 0), 0u);
    page.PutPixel(3, 4, 0xABCD);
    EXPECT_EQ(page.GetPixel(3, 4), 0xABCDu);
    // The origin is added to the coordinates of reads and writes alike: with (2, 1) set, (1, 3)
    // reaches page pixel (3, 4).
    page.SetOrigin(2, 1);
    EXPECT_EQ(page.GetPixel(1, 3), 0xABCDu);
    page.PutPixel(0, 0, 0x1111);
    page.SetOrigin(0, 0);
    EXPECT_EQ(page.GetPixel(2, 1), 0x1111u);
}

TEST(GFXPage, PixelsAtEveryDepth) {
    const struct {
        int depth;
        // readBack is the colour cut to the bits the depth holds: 0x1B keeps its low four bits,
        // 0xB, at depth 4.
        uint32_t colour, readBack;
    } cases[] = {{1, 5, 1},
                 {4, 0x1B, 0xB},
                 {8, 0x1AB, 0xAB},
                 {15, 0x7FFF, 0x7FFF},
                 {16, 0x1F800, 0xF800},
                 {24, 0xFF123456, 0x123456},
                 {32, 0x80123456, 0x80123456}};
    for (auto c : cases) {
        SCOPED_TRACE(c.depth);
        MemoryPage page(16, 2, c.depth);
        page.PutPixel(5, 1, c.colour);
        EXPECT_EQ(page.GetPixel(5, 1), c.readBack);
        // At depths 1 and 4 pixel 4 shares a byte with pixel 5, so a write has to keep the bits
        // around its own.
        EXPECT_EQ(page.GetPixel(4, 1), 0u);
        EXPECT_EQ(page.GetPixel(6, 1), 0u);
    }
    // A page of depth 2 can be built, but PutPixel, GetPixel and HLine report the depth in the
    // log.
    Nuvo::DebugCapture capture;
    MemoryPage two(8, 1, 2);
    two.PutPixel(1, 0, 1);
    EXPECT_TRUE(Logged(capture, "GFXPage::PutPixel unsupported depth 2\n"));
    two.GetPixel(1, 0);
    EXPECT_TRUE(Logged(capture, "GFXPage::GetPixel unsupported depth 2\n"));
    two.HLine(0, 5, 0, 1);
    EXPECT_TRUE(Logged(capture, "GFXPage::HLine unsupported depth 2\n"));
}

TEST(GFXPage, HLineSpans) {
    const struct {
        const char* name;
        int depth, x1, x2;
        uint32_t colour;
        // Both ends belong to the span, and at depths 1 and 4 the leftmost pixel sits in the
        // highest bits. Pixels 3 to 20 at depth 1 set the low five bits of byte 0 (0x1F), the
        // whole of byte 1 and the top five bits of byte 2 (0xF8).
        std::vector<uint8_t> row; // the first bytes of row 0 afterwards
    } cases[] = {
        {"depth 1 across bytes", 1, 3, 20, 1, {0x1F, 0xFF, 0xF8, 0x00}},
        {"depth 1 inside one byte", 1, 2, 4, 1, {0x38, 0x00}},
        {"depth 1 whole bytes, even colour", 1, 8, 23, 2, {0x00, 0x00, 0x00, 0x00}},
        {"depth 4 odd start, even end", 4, 1, 6, 5, {0x05, 0x55, 0x55, 0x50}},
        {"depth 4 even start, odd end", 4, 0, 3, 7, {0x77, 0x77, 0x00}},
        {"depth 8 reversed ends", 8, 10, 5, 9, {0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 0}},
        {"depth 8 one pixel", 8, 3, 3, 4, {0, 0, 0, 4, 0}},
        {"depth 16", 16, 1, 2, 0xF81F, {0, 0, 0x1F, 0xF8, 0x1F, 0xF8, 0, 0}},
        {"depth 24", 24, 0, 1, 0x112233, {0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0}},
        {"depth 32", 32, 1, 1, 0x11223344, {0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPage page(32, 2, c.depth);
        page.HLine(c.x1, c.x2, 0, c.colour);
        for (size_t i = 0; i < c.row.size(); ++i)
            EXPECT_EQ(page.GetData()[i], c.row[i]) << "byte " << i;
    }
    // Fully clipped spans draw nothing.
    MemoryPage page(16, 4, 8);
    // The clip includes its last column and row, so the next three spans lie left of it, above it
    // and below it.
    page.SetClip(4, 1, 8, 2);
    page.HLine(0, 3, 1, 7);
    page.HLine(0, 15, 0, 7);
    page.HLine(0, 15, 3, 7);
    for (int i = 0; i < page.GetPitch() * 4; ++i)
        ASSERT_EQ(page.GetData()[i], 0);
    page.HLine(0, 15, 1, 7);
    EXPECT_EQ(page.GetPixel(3, 1), 0u);
    EXPECT_EQ(page.GetPixel(4, 1), 7u);
    EXPECT_EQ(page.GetPixel(8, 1), 7u);
    EXPECT_EQ(page.GetPixel(9, 1), 0u);
}

TEST(GFXPage, BoxRespectsTheClip) {
    MemoryPage page(160, 100, 16);
    page.Box(0, 0, 159, 99, 0x1234);
    page.SetClip(0, 0, 159, 90);
    // Reversed corners must still cover the area between them. Row 90 is the last inside the clip
    // and turns to 0, while row 91 keeps 0x1234.
    page.Box(159, 99, 0, 0, 0);
    EXPECT_EQ(page.GetPixel(80, 90), 0u);
    EXPECT_EQ(page.GetPixel(80, 91), 0x1234u);
    EXPECT_EQ(page.GetPixel(159, 99), 0x1234u);
}

TEST(GFXPage, SetClipCases) {
    const struct {
        // Swapped corners are sorted and held within the page: x 170 and 165 both become 159. Four
        // times -1 is a special case that restores the whole page, where clamping alone would give
        // 0, 0, 0, 0.
        int w, h, x1, y1, x2, y2, left, top, right, bottom;
    } cases[] = {
        {10, 10, 5, 5, 2, 2, 2, 2, 5, 5},         {160, 100, -1, -1, -1, -1, 0, 0, 159, 99},
        {160, 100, 0, 0, 160, 60, 0, 0, 159, 60}, {160, 100, -5, -7, 200, 300, 0, 0, 159, 99},
        {160, 100, 0, 0, 159, 90, 0, 0, 159, 90}, {160, 100, 170, 5, 165, 8, 159, 5, 159, 8},
    };
    for (auto c : cases) {
        MemoryPage page(c.w, c.h, 8);
        // A narrow clip comes first, so that whole-page results cannot simply be left over from
        // construction.
        page.SetClip(3, 3, 4, 4);
        page.SetClip(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(page.GetClipLeft(), c.left);
        EXPECT_EQ(page.GetClipTop(), c.top);
        EXPECT_EQ(page.GetClipRight(), c.right);
        EXPECT_EQ(page.GetClipBottom(), c.bottom);
    }
}

TEST(GFXPage, MapAndPackColours) {
    // MapColor takes 8-bit channels and drops low bits: 0xC0 becomes 24 in five bits and 48 in
    // six, giving 0x6318 at depth 15 and 0xC618 at 16.
    const struct {
        int depth;
        uint32_t rgb, mapped;
    } maps[] = {{15, 0xFFFF00FF, 0x7C1F},     {16, 0xFFFF00FF, 0xF81F},     {15, 0xFFFFFFFF, 0x7FFF},
                {16, 0xFFFFFFFF, 0xFFFF},     {15, 0xFFC0C0C0, 0x6318},     {16, 0xFFC0C0C0, 0xC618},
                {24, 0xFF123456, 0xFF123456}, {32, 0x12345678, 0x12345678}, {8, 0xFFFFFF, 0}};
    for (auto m : maps) {
        MemoryPage page(1, 1, m.depth);
        EXPECT_EQ(page.MapColor(m.rgb), m.mapped) << m.depth << " " << std::hex << m.rgb;
    }
    // PackColor expects channels already at the depth's own width: 15, 15, 15 is shifted into
    // place as 0x3DEF at depth 15 and 0x79EF at 16.
    const struct {
        int depth;
        uint32_t r, g, b, a, packed;
    } packs[] = {{15, 15, 15, 15, 0, 0x3DEF},
                 {16, 15, 15, 15, 0, 0x79EF},
                 {16, 31, 63, 31, 0, 0xFFFF},
                 {24, 0x112, 0x34, 0x56, 9, 0x123456},
                 {32, 0x12, 0x34, 0x56, 0x78, 0x78123456},
                 {4, 1, 1, 1, 1, 0}};
    for (auto p : packs) {
        MemoryPage page(1, 1, p.depth);
        EXPECT_EQ(page.PackColor(p.r, p.g, p.b, p.a), p.packed) << p.depth;
    }
}

TEST(GFXPage, LinesAndClippedLines) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        bool clipped;
        // Both end points are drawn. In the steep case x falls halfway at y 3 and y 1 and goes to
        // the pixel nearer the end point.
        std::vector<std::pair<int, int>> pixels;
    };
    const Case cases[] = {
        {"shallow", 0, 0, 5, 2, false, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"steep reversed", 2, 4, 0, 0, false, {{2, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},
        {"wholly above through ClipLine", 0, -5, 9, -1, true, {}},
        {"clipped at the left edge", -4, 2, 3, 2, true, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        {"clipped at the bottom", 1, 6, 1, 12, true, {{1, 6}, {1, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPage page(8, 8, 8);
        if (c.clipped)
            page.ClipLine(c.x1, c.y1, c.x2, c.y2, 1);
        else
            page.Line(c.x1, c.y1, c.x2, c.y2, 1);
        // The count and the list together prove that these pixels and no others were set.
        int set = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                set += page.GetPixel(x, y) != 0;
        EXPECT_EQ(set, static_cast<int>(c.pixels.size()));
        for (auto [x, y] : c.pixels)
            EXPECT_EQ(page.GetPixel(x, y), 1u) << x << "," << y;
    }
}

TEST(GFXPage, RectangleOutline) {
    MemoryPage page(8, 8, 8);
    page.Rectangle(5, 5, 1, 2, 3);
    EXPECT_EQ(page.GetPixel(1, 2), 3u);
    EXPECT_EQ(page.GetPixel(5, 5), 3u);
    EXPECT_EQ(page.GetPixel(3, 2), 3u);
    EXPECT_EQ(page.GetPixel(1, 4), 3u);
    EXPECT_EQ(page.GetPixel(3, 3), 0u);
}

TEST(GDIPage, Create) {
    platform::SelectBackend(platform::Backend::Headless);
    Nuvo::DebugCapture capture;
    GDIPage page;
    // Asking for depth 16 yields a page that reports 15, with colours packed as 5-5-5 and still
    // two bytes a pixel.
    ASSERT_TRUE(page.Create(nullptr, 160, 100, 16));
    EXPECT_EQ(page.GetDepth(), 15);
    EXPECT_EQ(page.GetPitch(), 320);
    EXPECT_EQ(page.GetFormatFlags(), 0x40000000u);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(page.GetPixel(x, y), 0u);

    GDIPage tiny;
    // A size of zero is raised to one pixel, whose two bytes are padded to a pitch of 4.
    ASSERT_TRUE(tiny.Create(nullptr, 0, 0, 16));
    EXPECT_EQ(tiny.GetWidth(), 1);
    EXPECT_EQ(tiny.GetHeight(), 1);
    EXPECT_EQ(tiny.GetPitch(), 4);

    GDIPage refused;
    EXPECT_FALSE(refused.Create(nullptr, 160, 100, 12));
    EXPECT_TRUE(Logged(capture, "GDIPage::Create Unsupported Bit Depth 12."));
    EXPECT_EQ(refused.GetWidth(), 0);
    EXPECT_EQ(refused.GetData(), nullptr);

    GDIPage paletted;
    ASSERT_TRUE(paletted.Create(nullptr, 4, 4, 8));
    Palette p;
    p.SetColor(7, 1, 2, 3);
    paletted.SetPalette(p);
    Palette back(0);
    paletted.GetPalette(back);
    EXPECT_EQ(back.GetCount(), 256);
    EXPECT_EQ(back.Blue(7), 3);
}

TEST(GDIPage, PaintPresentsThePageInTheWindow) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::Window& win = platform::GetWindow();
    platform::WindowClass cls;
    cls.name = "GfxTestPaint";
    cls.proc = [](platform::WindowHandle w, uint32_t m, platform::WParam wp, platform::LParam lp) {
        return platform::GetWindow().DefWindowProc(w, m, wp, lp);
    };
    // The class must exist before CreateWindow names it, and the window is destroyed before its
    // class is unregistered.
    win.RegisterClass(cls);
    platform::WindowHandle handle = win.CreateWindow("GfxTestPaint", "paint", 0, 0, 0, 0, 480, 300);
    ASSERT_NE(handle, nullptr);
    GDIPage page;
    ASSERT_TRUE(page.Create(handle, 160, 100, 16));
    page.PutPixel(3, 2, 0x7C00);
    EXPECT_TRUE(page.Paint(true, false, nullptr, nullptr, false));
    win.DestroyWindow(handle);
    win.UnregisterClass("GfxTestPaint");
}
