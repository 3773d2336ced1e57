/*
 * Exercises windows, pages, full screen, state updates, drawing and the image registry of
 * Keystone2d and CVantor on the headless platform. Clock, display, input and command line belong
 * to the process, so the fixture puts them into a known state before each test. Much of the
 * checking concerns two sizes: the page the game draws on and the client area or screen that shows
 * it enlarged, with positions converted between them. Tests that create a window finish with
 * Close.
 */
#include "Common/Grafik/Image.h"
#include "framework/Debug.h"
#include "framework/WADFileSystem.h"
#include "app/Keystone2d.h"
#include "game/Vantor.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "platform/headless/DisplayHeadless.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindowControl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {

// Supplies the hooks with empty bodies, so that what a test sees comes from the base class alone.
class App2d : public Keystone2d {
  public:
    bool OnInit() override { return true; }
    void OnExit() override {}
    void FrameUpdate(float) override {}
    void Render(Graphic::GFXPage&) override {}
    void Tick() override {}
    bool HandleEvent(const KeystoneEvent&) override { return false; }
};

// Records the frame times it is given.
class TimedState : public KSGameState {
  public:
    IGameState* Clone() const override { return new TimedState(*this); }
    // A single pixel is enough to tell which state drew last.
    void Render(Graphic::GFXPage& page) override { page.PutPixel(0, 0, colour); }
    void Update(float dt) override { updates.push_back(dt); }
    uint32_t colour = 0;
    std::vector<float> updates;
};

class Headless : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SelectBackend(platform::Backend::Headless);
        platform::SetVirtualStep(0.01);
        // A fixed starting time; the frame time test moves the clock on from this 100.0.
        platform::SetVirtualTime(100.0);
        platform::headless::DiscardMessages();
        platform::headless::ResetInput();
        platform::headless::HeadlessDisplayBackend().Reset();
        Keystone::SetProcessCommandLine("vantor");
    }
    void TearDown() override {
        platform::headless::HeadlessDisplayBackend().Reset();
        // One test asks for full screen on the command line, which must not carry over into the
        // next application.
        Keystone::SetProcessCommandLine("vantor");
    }
    // Shuts the application down first, then destroys the window if it still exists. Messages left
    // over from that are dropped, so they cannot reach the window of the next test.
    static void Close(Keystone& app) {
        app.Shutdown();
        platform::WindowHandle h = app.GetWindowHandle();
        if (h != nullptr && platform::GetWindow().IsWindow(h)) platform::GetWindow().DestroyWindow(h);
        platform::headless::DiscardMessages();
    }
};

} // namespace

TEST_F(Headless, Create2dMakesTheWindowPageAndTheConsoleFont) {
    App2d app;
    ASSERT_TRUE(app.Create2d(160, 100, 16, KS_CAPTION_FRAME));
    Graphic::GFXPage* page = app.GetPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, app.GetWindowPage());
    EXPECT_EQ(page->GetWidth(), 160);
    EXPECT_EQ(page->GetHeight(), 100);
    EXPECT_EQ(page->GetDepth(), 15); // a windowed 16-bit request gives a 5-5-5 page
    EXPECT_EQ(app.GetActualDepth(), 15);

    // Console glyphs: white with a dark shadow (0x141414 at 5-5-5) on black, cut at page depth.
    ASSERT_NE(app.GetConsoleFont(), nullptr);
    Graphic::Image* glyph = app.GetConsoleFont()->GetGlyph('W');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->GetDepth(), 15);
    EXPECT_GE(glyph->GetHeight(), 12);
    int white = 0, shadow = 0;
    for (int y = 0; y < glyph->GetHeight(); ++y)
        for (int x = 0; x < glyph->GetWidth(); ++x) {
            const uint32_t v = glyph->GetPixel(x, y);
            white += v == 0x7FFF;
            // 0x14 is 20 of 255; cut from eight bits to five, 20 >> 3 leaves 2 in each channel.
            // White is 0x7FFF, all fifteen bits set.
            shadow += v == ((2u << 10) | (2u << 5) | 2u);
        }
    // Lower bounds only, so the test does not depend on the exact shape of the letter.
    EXPECT_GT(white, 10);
    EXPECT_GT(shadow, 0);
    Close(app);
}

TEST_F(Headless, AResizableFrameRebuildsThePageAtTheNewClientSize) {
    struct Recorder : App2d {
        bool HandleEvent(const KeystoneEvent& e) override {
            if (e.type == KSE_DISPLAY_CHANGED) changes.push_back(e.p1);
            return false;
        }
        std::vector<int> changes;
    } app;
    // Registered before Create2d, so a display change reported during creation would be recorded
    // too; the test looks only at the last one.
    app.AddListener(static_cast<EventListener<KeystoneEvent>*>(&app));
    ASSERT_TRUE(app.Create2d(160, 100, 16, KS_CAPTION_FRAME | KS_RESIZABLE_FRAME));
    ASSERT_TRUE(platform::headless::ResizeClient(320, 200));
    ASSERT_NE(app.GetPage(), nullptr);
    EXPECT_EQ(app.GetPage()->GetWidth(), 320);
    EXPECT_EQ(app.GetPage()->GetHeight(), 200);
    EXPECT_EQ(app.DisplaySettings().GetInt("resx"), 320);
    EXPECT_EQ(app.DisplaySettings().GetInt("windowed_resy"), 200);
    ASSERT_FALSE(app.changes.empty());
    EXPECT_EQ(app.changes.back(), 0);
    Close(app);
}

TEST_F(Headless, FullScreenThatFailsFallsBackToTheWindow) {
    // The display is told to refuse the mode before -f asks for it. Creation must still succeed,
    // in a window of the requested size.
    platform::headless::HeadlessDisplayBackend().failMode = true;
    Keystone::SetProcessCommandLine("vantor -f");
    App2d app;
    ASSERT_TRUE(app.Create2d(160, 100, 16, KS_CAPTION_FRAME));
    EXPECT_FALSE(app.IsFullscreen());
    EXPECT_EQ(app.GetPage(), app.GetWindowPage());
    EXPECT_EQ(app.DisplaySettings().GetInt("resx"), 160);
    Close(app);
}

TEST_F(Headless, ToggleFullscreenAndBackKeepsThePageAndTheWindowSize) {
    CVantor app;
    ASSERT_TRUE(app.Create2d(160, 100, 16, KS_CAPTION_FRAME));
    // Three client pixels now show one page pixel in each direction, so client (3, 3) is page (1,
    // 1), and 479 / 3 and 299 / 3 give the last page pixel (159, 99).
    app.SetWindowSize(480, 300);
    auto page = [&](int x, int y) {
        int px = 0, py = 0;
        app.ClientToPage(x, y, px, py);
        return std::make_pair(px, py);
    };
    EXPECT_EQ(page(3, 3), std::make_pair(1, 1));
    EXPECT_EQ(page(479, 299), std::make_pair(159, 99));
    ASSERT_TRUE(app.ToggleFullscreen());
    EXPECT_TRUE(app.IsFullscreen());
    ASSERT_NE(app.GetFullscreenPage(), nullptr);
    EXPECT_EQ(app.GetPage(), app.GetFullscreenPage());
    // 1024 x 768: the page is shown six times its size, centred: 960 x 600 from (32, 84).
    EXPECT_EQ(page(32, 84), std::make_pair(0, 0));
    // 485 / 6 is 80 with 5 left over: the last of the six screen columns that show page column 80.
    EXPECT_EQ(page(32 + 6 * 80 + 5, 84 + 6 * 50), std::make_pair(80, 50));
    EXPECT_EQ(page(32 + 959, 84 + 599), std::make_pair(159, 99));
    // One pixel outside has to round down to -1. Plain integer division of -1 by 6 would give 0
    // and place the border on the page.
    EXPECT_EQ(page(31, 83), std::make_pair(-1, -1)); // on the border: off the page
    // Just past the far edge the result equals the page size; it is not clamped, so callers can
    // tell it is outside.
    EXPECT_EQ(page(32 + 960, 84 + 600), std::make_pair(160, 100));
    EXPECT_EQ(app.DisplaySettings().GetInt("resx"), 160); // the full-screen size
    // The window's size is kept under its own keys while resx holds the full-screen size, which is
    // how the way back finds 480 x 300.
    EXPECT_EQ(app.DisplaySettings().GetInt("windowed_resx"), 480);
    EXPECT_EQ(app.DisplaySettings().GetInt("windowed_resy"), 300);

    ASSERT_TRUE(app.ToggleFullscreen());
    EXPECT_FALSE(app.IsFullscreen());
    // The full-screen page is gone after the switch back, so GetPage must be asked again after
    // each toggle.
    EXPECT_EQ(app.GetFullscreenPage(), nullptr);
    ASSERT_EQ(app.GetPage(), app.GetWindowPage());
    EXPECT_EQ(app.GetPage()->GetWidth(), 160);
    EXPECT_EQ(app.GetPage()->GetHeight(), 100);
    EXPECT_EQ(app.DisplaySettings().GetInt("resx"), 480);
    EXPECT_EQ(app.DisplaySettings().GetInt("resy"), 300);
    const platform::Rect client = platform::GetWindow().GetClientRect(app.GetWindowHandle());
    EXPECT_EQ(client.Width(), 480);
    EXPECT_EQ(client.Height(), 300);
    Close(app);
}

TEST_F(Headless, SetWindowSizeCentresTheNewClientAreaOnTheOldWindow) {
    CVantor app;
    ASSERT_TRUE(app.Create2d(160, 100, 16, KS_CAPTION_FRAME));
    platform::Window& w = platform::GetWindow();
    // Growing, shrinking and an odd size, where halving the difference leaves a remainder.
    const int sizes[][2] = {{480, 300}, {960, 600}, {160, 100}, {321, 201}};
    for (const auto& size : sizes) {
        const platform::Rect before = w.GetWindowRect(app.GetWindowHandle());
        app.SetWindowSize(size[0], size[1]);
        const platform::Rect after = w.GetWindowRect(app.GetWindowHandle());
        const platform::Rect client = w.GetClientRect(app.GetWindowHandle());
        EXPECT_EQ(client.Width(), size[0]);
        EXPECT_EQ(client.Height(), size[1]);
        // The outer rectangles are compared, frame included. Division truncates towards zero: a
        // window 161 wider than before moves left by 80, not 81.
        EXPECT_EQ(after.left, before.left + (before.Width() - after.Width()) / 2);
        EXPECT_EQ(after.top, before.top + (before.Height() - after.Height()) / 2);
        EXPECT_EQ(app.DisplaySettings().GetInt("resx"), size[0]);
        EXPECT_EQ(app.DisplaySettings().GetInt("windowed_resy"), size[1]);
    }
    // The page keeps its size.
    EXPECT_EQ(app.GetPage()->GetWidth(), 160);

    // Script mouse positions name page pixels: the middle of the client pixels showing them.
    app.SetWindowSize(480, 300);
    // Each row is a page position and the client position expected for it. At three client pixels
    // per page pixel the middle one is 3 * p + 1: 159 gives 478 and 50 gives 151. PageToClient
    // changes its arguments in place.
    const int points[][4] = {{0, 0, 1, 1}, {159, 99, 478, 298}, {80, 50, 241, 151}};
    for (const auto& p : points) {
        int x = p[0], y = p[1];
        app.PageToClient(x, y);
        EXPECT_EQ(x, p[2]);
        EXPECT_EQ(y, p[3]);
    }
    Close(app);
}

TEST_F(Headless, FrameUpdateGivesWallClockSecondsOrTheFrameTime) {
    CVantor app;
    auto* state = new TimedState;
    app.PushState(state);
    app.FrameUpdate(0.02f); // the first call only starts the wall clock
    // 0.05 seconds after the start at 100.0, so the second update must receive 0.05 and not the
    // 0.02 passed in.
    platform::SetVirtualTime(100.05);
    app.FrameUpdate(0.02f);
    app.useWallClock = false;
    app.FrameUpdate(0.02f);
    ASSERT_EQ(state->updates.size(), 3u);
    EXPECT_FLOAT_EQ(state->updates[0], 0.0f);
    EXPECT_NEAR(state->updates[1], 0.05f, 1e-4);
    EXPECT_FLOAT_EQ(state->updates[2], 0.02f);
    // The total adds up the times passed in, 3 x 0.02, whichever clock feeds the states; adding
    // what the states received would give 0.07.
    EXPECT_FLOAT_EQ(app.totalTime, 0.06f);
    app.PopState();
}

TEST_F(Headless, RenderClearsThePageAndDrawsStatesBottomToTop) {
    CVantor app;
    Graphic::MemoryPage page(8, 8, 16);
    // Filled beforehand, as a page that was black already could not show that Render clears it.
    page.Box(0, 0, 7, 7, 0x1234);
    app.Render(page);
    EXPECT_EQ(page.GetPixel(3, 3), 0u); // empty stack: only cleared
    auto* bottom = new TimedState;
    bottom->colour = 0x1111;
    auto* top = new TimedState;
    top->colour = 0x2222;
    app.PushState(bottom);
    app.PushState(top);
    // Both states write the same pixel, so the colour left there belongs to the one drawn last,
    // the top.
    app.Render(page);
    EXPECT_EQ(page.GetPixel(0, 0), 0x2222u);
    app.PopState();
    app.PopState();
}

TEST_F(Headless, ImageRegistryLoadsOnceAndListsItsImages) {
    char tmpl[] = "/tmp/vantor_app_XXXXXX";
    const std::string folder = ::mkdtemp(tmpl);
    Graphic::Image picture(4, 3, 16);
    ASSERT_TRUE(picture.Save((folder + "/pic.igf").c_str(), false, nullptr));
    IO::CWADFileSystem::Instance().AddSourceFolder(folder);

    App2d app;
    // Must exist before the failing load, whose message it is there to catch.
    DebugCapture capture;
    EXPECT_EQ(app.LoadImage("nothing-here.igf"), nullptr);
    EXPECT_TRUE(capture.Contains("Keystone2d::LoadImage  Failed to load Image nothing-here.igf\n"));
    // A failed load leaves no entry behind.
    EXPECT_TRUE(app.Images().empty());
    Graphic::Image* loaded = app.LoadImage("pic.igf");
    ASSERT_NE(loaded, nullptr);
    // The same pointer means that the second call was answered from the registry.
    EXPECT_EQ(app.LoadImage("pic.igf"), loaded);

    app.ClearHistory();
    app.Execute("images");
    // One line for the single image and one for the count.
    ASSERT_EQ(app.History().size(), 2u);
    EXPECT_EQ(app.History()[0].rfind("pic.igf = ", 0), 0u);
    EXPECT_NE(app.History()[0].find("(4x3x16)"), std::string::npos);
    EXPECT_EQ(app.History()[1], "1 images loaded");

    // The info line reports the depth of the page, so a page has to exist first; the 16 bits asked
    // for show up as 15.
    ASSERT_TRUE(app.Create2d(160, 100, 16, KS_CAPTION_FRAME));
    app.ClearHistory();
    app.Execute("info images");
    app.Execute("info");
    ASSERT_EQ(app.History().size(), 2u);
    EXPECT_EQ(app.History()[0], "Page Depth 15");
    EXPECT_EQ(app.History()[1], "Info available on IMAGES, SOUND.");
    Close(app);
    // The file system is one object for the whole process, so the folder is taken off its list
    // before it is deleted, or later tests would search it.
    IO::CWADFileSystem::Instance().ClearSourceFolders();
    std::filesystem::remove_all(folder);
}
