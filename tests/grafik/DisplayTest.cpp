// The full-screen page over the headless display, and the page stretcher.
#include "Common/Grafik/DirectXPage.h"
#include "Common/Grafik/ImageData.h"
#include "GfxTestUtil.h"
#include "platform/Platform.h"
#include "platform/Stretch.h"
#include "platform/headless/DisplayHeadless.h"

using namespace Nuvo::Graphic;
using gfxtest::Logged;

namespace {

// The headless display is one object shared by all tests. It is selected and reset before each
// test, and reset again afterwards so that no failure switch leaks into the next one.
class DirectXPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SelectBackend(platform::Backend::Headless);
        display().Reset();
    }
    void TearDown() override { display().Reset(); }
    static platform::headless::HeadlessDisplay& display() {
        return platform::headless::HeadlessDisplayBackend();
    }
};

} // namespace

TEST_F(DirectXPageTest, DepthFollowsTheModesGreenMask) {
    // The depth asked for is only a wish between 15 and 16. A six-bit green mask (0x7E0) gives 16
    // and a five-bit one (0x3E0) gives 15, so asking for 15 can yield 16. Without RGB modes the
    // result is 15 whatever the mask says, and 32 is taken as asked.
    const struct {
        int asked;
        uint32_t green;
        bool rgb;
        int depth;
        uint32_t flags;
    } cases[] = {{16, 0x7E0, true, 16, 0xA0000000},
                 {16, 0x3E0, true, 15, 0xC0000000},
                 {15, 0x7E0, true, 16, 0xA0000000},
                 {16, 0x7E0, false, 15, 0xC0000000},
                 {32, 0, true, 32, 0x80000000}};
    for (auto c : cases) {
        SCOPED_TRACE(c.asked);
        // The display must describe its modes before Create, which settles the page's depth and
        // format flags.
        display().greenMask16 = c.green;
        display().rgbModes = c.rgb;
        DirectXPage page;
        ASSERT_TRUE(page.Create(nullptr, 160, 100, c.asked));
        EXPECT_EQ(page.GetDepth(), c.depth);
        EXPECT_EQ(page.GetFormatFlags(), c.flags);
        EXPECT_EQ(page.GetWidth(), 160);
    }
}

TEST_F(DirectXPageTest, CreateRefusalsUndoWhatWasDone) {
    Nuvo::DebugCapture capture;
    {
        DirectXPage page;
        EXPECT_FALSE(page.Create(nullptr, 160, 100, 12));
        EXPECT_TRUE(Logged(capture, "Fehler: DirectXPage.Create Unsupported Bit Depth."));
    }
    display().failMode = true;
    {
        DirectXPage page;
        EXPECT_FALSE(page.Create(nullptr, 160, 100, 16));
    }
    // The mode failure is switched off first, so that the refusal below can only come from the
    // surfaces.
    display().failMode = false;
    display().failSurfaces = true;
    {
        DirectXPage page;
        EXPECT_FALSE(page.Create(nullptr, 160, 100, 16));
    }
    // Reset clears the surface failure, leaving the failed initialisation as the single cause. The
    // page is constructed after the switch is set, and DisplayCreated then answers false for the
    // whole class.
    display().Reset();
    display().failInitialize = true;
    DirectXPage unusable;
    EXPECT_FALSE(DirectXPage::DisplayCreated());
    EXPECT_FALSE(unusable.Create(nullptr, 160, 100, 16));
}

TEST_F(DirectXPageTest, LockingFrameAndNestedBegin) {
    DirectXPage page;
    ASSERT_TRUE(page.Create(nullptr, 160, 100, 16));
    // A created page has no pixel pointer until it is locked, so drawing code must not keep or
    // fetch one outside a lock.
    EXPECT_EQ(page.GetData(), nullptr);
    ASSERT_TRUE(page.Lock());
    ASSERT_NE(page.GetData(), nullptr);
    EXPECT_TRUE(page.Lock()); // already locked
    page.GFXBegin();          // inside the frame: state 1, no unlock at the matching end
    EXPECT_EQ(page.GetLockState(), 1);
    page.GFXEnd();
    EXPECT_TRUE(page.IsLocked());
    page.Box(0, 0, 159, 99, 0xF800);
    page.Unlock();
    // The nested GFXBegin and GFXEnd left the lock alone, so it takes this Unlock to end the
    // frame.
    EXPECT_FALSE(page.IsLocked());

    page.GFXBegin(); // a draw outside the frame locks and unlocks by itself
    // State 2 marks a lock that GFXBegin took itself and the matching GFXEnd must release, while
    // state 1 above marks one that belongs to the caller. State 0 means no drawing is in progress.
    EXPECT_EQ(page.GetLockState(), 2);
    EXPECT_TRUE(page.IsLocked());
    page.GFXEnd();
    EXPECT_FALSE(page.IsLocked());
    EXPECT_EQ(page.GetLockState(), 0);

    // The factor is the smaller of 640 / 160 = 4 and 480 / 100 = 4.8.
    display().screenWidth = 640;
    display().screenHeight = 480;
    ASSERT_TRUE(page.GFXUpdate());
    // 160 x 100 scaled 4x into 640 x 480: 640 x 400 centred, 40 black rows above and below.
    const auto& screen = display().screen;
    // The four samples sit on both sides of each border: rows 39 and 440 are black, rows 40 and
    // 439 show the box, whose full five-bit red 0xF800 becomes 0xFF0000.
    EXPECT_EQ(screen[39 * 640 + 320], 0u);
    EXPECT_EQ(screen[40 * 640 + 0], 0xFF0000u);
    EXPECT_EQ(screen[439 * 640 + 639], 0xFF0000u);
    EXPECT_EQ(screen[440 * 640 + 320], 0u);
}

TEST_F(DirectXPageTest, BusyAndLostSurfaces) {
    Nuvo::DebugCapture capture;
    DirectXPage page;
    ASSERT_TRUE(page.Create(nullptr, 16, 10, 16));
    // A busy surface is not an error: Lock still succeeds after the display has turned it away.
    display().busyLocks = 3;
    EXPECT_TRUE(page.Lock());
    page.Unlock();

    display().lost = true;
    EXPECT_TRUE(page.Lock()); // restored, then locked
    page.Unlock();
    display().lost = true;
    display().busyFlips = 2;
    EXPECT_TRUE(page.GFXUpdate()); // repaired surface: the flip goes through
    // This was the first update of the page, and the busy attempts did not add to the count.
    EXPECT_EQ(display().flipCount, 1);

    display().lost = true;
    display().backRestoreFails = true;
    EXPECT_FALSE(page.GFXUpdate());
    // The byte 0xB4 is the acute accent in Latin-1, used here as an apostrophe. The log text is
    // compared byte for byte, so it must keep that encoding.
    EXPECT_TRUE(Logged(capture, "Fehler: DirectXPage.GFXUpdate Couldn\xB4t restore back Screen."));
    page.GFXBegin();
    EXPECT_TRUE(Logged(capture, "Fehler: DirectXPage.GFXBegin Couldn\xB4t restore back Screen."));
    // GFXBegin returns nothing, so a failure shows only in the log and in IsLocked. The state is 2
    // all the same, and the matching GFXEnd is still called to bring it to an end.
    EXPECT_EQ(page.GetLockState(), 2);
    EXPECT_FALSE(page.IsLocked());
    page.GFXEnd();
    display().primaryRestoreFails = true;
    // Counted after the failures above have been logged, so that one more line from the next call
    // would show.
    const size_t lines = capture.Lines().size();
    EXPECT_FALSE(page.GFXUpdate()); // gives up silently
    EXPECT_EQ(capture.Lines().size(), lines);

    // With the surface no longer lost, the restore path is left behind and the unspecific error is
    // reported instead.
    display().lost = false;
    display().otherFlipError = true;
    EXPECT_FALSE(page.GFXUpdate());
    EXPECT_TRUE(Logged(capture, "Fehler: DirectXPage.GFXUpdate Irgendwas ist nicht in Ordnung."));
    display().otherLockError = true;
    EXPECT_FALSE(page.Lock());
    // Lock reports this failure under the name of GFXBegin, so a search for a DirectXPage.Lock
    // message would miss it.
    EXPECT_TRUE(Logged(capture, "Fehler: DirectXPage.GFXBegin Irgendwas ist nicht in Ordnung."));
}

TEST_F(DirectXPageTest, EightBitPalette) {
    DirectXPage page;
    ASSERT_TRUE(page.Create(nullptr, 4, 4, 8));
    Palette p(0);
    // A new 8-bit page starts with a palette in which index 9 is (9, 0, 9). GetPalette fills the
    // palette passed in, which was created with 0 entries, up to 256.
    page.GetPalette(p);
    EXPECT_EQ(p.GetCount(), 256);
    EXPECT_EQ(p.Red(9), 9);
    EXPECT_EQ(p.Green(9), 0);
    EXPECT_EQ(p.Blue(9), 9);
    p.SetColor(1, 10, 20, 30);
    page.SetPalette(p);
    ASSERT_TRUE(page.Lock());
    page.PutPixel(0, 0, 1);
    page.Unlock();
    // Page and screen are both 4 x 4, so nothing is scaled and screen[0] is the page pixel at (0,
    // 0). Its index 1 comes out as 10, 20, 30, which is 0x0A141E.
    display().screenWidth = 4;
    display().screenHeight = 4;
    ASSERT_TRUE(page.GFXUpdate());
    EXPECT_EQ(display().screen[0], 0x0A141Eu);
}

TEST(Stretch, FitRect) {
    // Enlarging uses whole factors only: in 1920 x 1080 the page would fit 10.8 times but is drawn
    // 10 times, as 1600 x 1000, with (1920 - 1600) / 2 = 160 at the left. Shrinking keeps the
    // proportions: 150 x 60 gives 96 x 60 from column 27. For 100 x 100 the height 62.5 is cut to
    // 62, so top is 19. Right and bottom lie one past the last pixel, and an empty window gives an
    // empty rectangle.
    const struct {
        int pw, ph, dw, dh, left, top, right, bottom;
    } cases[] = {{160, 100, 1920, 1080, 160, 40, 1760, 1040}, {160, 100, 480, 300, 0, 0, 480, 300},
                 {160, 100, 1280, 1024, 0, 112, 1280, 912},   {160, 100, 100, 100, 0, 19, 100, 81},
                 {160, 100, 150, 60, 27, 0, 123, 60},         {160, 100, 0, 0, 0, 0, 0, 0}};
    for (auto c : cases) {
        const platform::Rect r = platform::FitRect(c.pw, c.ph, c.dw, c.dh);
        EXPECT_EQ(r.left, c.left) << c.dw << "x" << c.dh;
        EXPECT_EQ(r.top, c.top) << c.dw << "x" << c.dh;
        EXPECT_EQ(r.right, c.right) << c.dw << "x" << c.dh;
        EXPECT_EQ(r.bottom, c.bottom) << c.dw << "x" << c.dh;
    }
}

namespace {

// A plain decoder for one pixel, to compare the stretcher with. It puts multi-byte pixels together
// from single bytes, low byte first, so it needs no alignment. The top byte of a palette entry and
// the fourth byte of a 32-bit pixel are dropped.
uint32_t Reference(const platform::PixelSource& s, int x, int y) {
    const auto* row = static_cast<const uint8_t*>(s.pixels) + y * s.pitch;
    switch (s.depth) {
    case 8:
        return s.palette[row[x]] & 0xFFFFFF;
    case 15: {
        const uint32_t p = row[x * 2] | row[x * 2 + 1] << 8;
        return Rgb555ToRgb(p);
    }
    case 16: {
        const uint32_t p = row[x * 2] | row[x * 2 + 1] << 8;
        return Rgb565ToRgb(p);
    }
    case 24:
        return static_cast<uint32_t>(row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16);
    default:
        return static_cast<uint32_t>(row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16);
    }
}

} // namespace

TEST(Stretch, EveryDestinationPixelTakesOnePagePixel) {
    // The entries carry 0xFF in the top byte, so a stretcher that copied them unmasked would
    // differ from the reference.
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = static_cast<uint32_t>(i * 0x010203) | 0xFF000000u;
    // The sizes cover a whole factor, uneven enlargements, a reduction, an unscaled copy and a
    // single destination pixel.
    const struct {
        int depth, sw, sh, dw, dh;
    } cases[] = {{15, 160, 100, 480, 300}, {16, 160, 100, 961, 601}, {8, 7, 5, 20, 9},
                 {24, 9, 4, 5, 3},         {32, 4, 4, 4, 4},         {15, 3, 2, 1, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.dw << "x" << c.dh);
        const int bytes = c.depth == 8 ? 1 : c.depth <= 16 ? 2 : c.depth / 8;
        // Rows are padded to four bytes: 9 pixels of 24 bits take 27 bytes and get a pitch of 28.
        // A stretcher that used the width instead of the pitch would drift from row to row.
        const int pitch = (c.sw * bytes + 3) & ~3;
        std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * c.sh);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 37 + 11);
        platform::PixelSource s{pixels.data(), c.sw, c.sh, pitch, c.depth, palette};
        // The filler makes a destination pixel that was never written stand out.
        std::vector<uint32_t> out(static_cast<size_t>(c.dw) * c.dh, 0xDEADBEEF);
        ASSERT_TRUE(platform::StretchToXrgb(s, out.data(), c.dw, c.dh, c.dw * 4));
        // The source column is x * sw / dw rounded down. From 7 to 20 columns, x = 19 gives 133 /
        // 20 = 6, the last page column, so the division never leads past the page.
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                ASSERT_EQ(out[static_cast<size_t>(y) * c.dw + x],
                          Reference(s, x * c.sw / c.dw, y * c.sh / c.dh))
                    << x << "," << y;
    }
}

TEST(Stretch, OneToOneWithScrollAndRefusals) {
    uint16_t pixels[2 * 3] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0, 0x4210};
    platform::PixelSource s{pixels, 3, 2, 6, 15, nullptr};
    std::vector<uint32_t> out(4 * 3, 0xDEADBEEF);
    // The last two arguments are the scroll position. With a scroll of 1 the first output pixel is
    // page pixel (1, 0), and the third would be column 3 of a page with columns 0 to 2. The
    // destination pitch of 16 is in bytes, four pixels of four.
    ASSERT_TRUE(platform::CopyToXrgb(s, out.data(), 4, 3, 16, 1, 0));
    EXPECT_EQ(out[0], 0x00FF00u);
    EXPECT_EQ(out[1], 0x0000FFu);
    EXPECT_EQ(out[2], 0u); // no page pixel there
    EXPECT_EQ(out[4], 0x000000u);
    // Five-bit values are scaled by 255 / 31 and cut: 16 * 255 / 31 = 131, or 0x83. Repeating the
    // high bits would give 0x84 instead.
    EXPECT_EQ(out[5], 0x838383u);
    // The page has two rows, so the third row of the destination is filled with black.
    EXPECT_EQ(out[8], 0u);
    // Each refused source has one flaw: 8 bits without a palette, a depth of 12, and a pitch of 4
    // where three 16-bit pixels need 6 bytes.
    platform::PixelSource noPalette{pixels, 3, 2, 6, 8, nullptr};
    EXPECT_FALSE(platform::StretchToXrgb(noPalette, out.data(), 4, 3, 16));
    platform::PixelSource badDepth{pixels, 3, 2, 6, 12, nullptr};
    EXPECT_FALSE(platform::StretchToXrgb(badDepth, out.data(), 4, 3, 16));
    platform::PixelSource shortPitch{pixels, 3, 2, 4, 15, nullptr};
    EXPECT_FALSE(platform::CopyToXrgb(shortPitch, out.data(), 4, 3, 16, 0, 0));
}
