/*
 * Checks the headless window backend and the text rasteriser without a real display. The fixture
 * registers a class whose procedure records what it receives in g_seen and hands it on to the
 * default procedure. Creating, showing and destroying a window reach that procedure directly,
 * while posted, input and paint messages wait in a queue until a test pumps them, and are recorded
 * only if it dispatches them. Both the queue and g_seen are global, so the fixture empties them
 * before a test starts.
 */
#include "platform/Platform.h"
#include "platform/TextRaster.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindowControl.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

struct Seen {
    uint32_t message;
    WParam wParam;
    LParam lParam;
};
std::vector<Seen> g_seen;

// Records before forwarding, so messages that the default handling triggers stand after their
// cause in g_seen. Forwarding is needed as well: it is what turns WM_CLOSE into destruction.
LResult RecordingProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    g_seen.push_back({message, wParam, lParam});
    return GetWindow().DefWindowProc(window, message, wParam, lParam);
}

bool SawMessage(uint32_t message) {
    for (auto& s : g_seen)
        if (s.message == message) return true;
    return false;
}

class HeadlessWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes first, because GetWindow below has to return the headless backend.
        SelectBackend(Backend::Headless);
        headless::DiscardMessages();
        g_seen.clear();
        WindowClass wc;
        wc.name = "TestClass";
        wc.proc = RecordingProc;
        GetWindow().RegisterClass(wc);
    }
    void TearDown() override {
        // The window has to go before its class, which cannot be unregistered while in use. A test
        // may have destroyed it already, hence the IsWindow check.
        if (window && GetWindow().IsWindow(window)) GetWindow().DestroyWindow(window);
        headless::DiscardMessages();
        GetWindow().UnregisterClass("TestClass");
    }
    // Remembers one handle for TearDown. A second call in the same test would overwrite it and
    // leave the first window undestroyed.
    WindowHandle Make(int w = 320, int h = 200) {
        window = GetWindow().CreateWindow("TestClass", "Test", WS_POPUP, 0, 0, 0, w, h);
        return window;
    }
    WindowHandle window = nullptr;
};

} // namespace

TEST_F(HeadlessWindowTest, CreationShowAndDestructionSendTheirMessagesInOrder) {
    Window& win = GetWindow();
    EXPECT_EQ(win.CreateWindow("NoSuchClass", "x", 0, 0, 0, 0, 10, 10), nullptr);
    ASSERT_NE(Make(320, 200), nullptr);
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, WM_CREATE);
    EXPECT_EQ(g_seen[1].message, WM_SIZE);
    // The height is in the high word and the width in the low one: 200 * 65536 + 320 = 13107520.
    EXPECT_EQ(g_seen[1].lParam, (200 << 16) | 320);
    EXPECT_EQ(win.GetClientRect(window).Width(), 320);

    g_seen.clear();
    win.ShowWindow(window, SW_SHOW);
    EXPECT_TRUE(SawMessage(WM_ACTIVATE));
    EXPECT_EQ(headless::MainWindow(), window);
    EXPECT_EQ(win.GetActiveWindow(), window);
    headless::ActivateWindow(false);
    EXPECT_EQ(win.GetActiveWindow(), nullptr);
    Message m;
    // Empties the queue, so the paint message found below can come only from the activation.
    while (win.PeekMessage(m, true)) {
    }
    // Getting the focus back queues a paint, so a loop waiting for a message while inactive
    // wakes up without any input.
    headless::ActivateWindow(true);
    ASSERT_TRUE(win.PeekMessage(m, true));
    EXPECT_EQ(m.message, WM_PAINT);

    // A class in use cannot be unregistered.
    EXPECT_FALSE(win.UnregisterClass("TestClass"));

    g_seen.clear();
    win.DestroyWindow(window);
    // Looks at the end of the list, so other messages sent earlier during destruction do not
    // matter.
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[g_seen.size() - 2].message, WM_DESTROY);
    EXPECT_EQ(g_seen.back().message, WM_NCDESTROY);
    EXPECT_FALSE(win.IsWindow(window));
    EXPECT_EQ(win.GetActiveWindow(), nullptr);
    EXPECT_TRUE(win.UnregisterClass("TestClass"));
    // The handle is stale by now, and posting to it must be refused rather than queued.
    EXPECT_FALSE(win.PostMessage(window, WM_USER, 0, 0));
}

TEST_F(HeadlessWindowTest, PumpOrderPostedThenQuitThenPaint) {
    Window& win = GetWindow();
    Make();
    win.ShowWindow(window, SW_SHOW);
    Message m;
    // Showing invalidates: a paint message is waiting, and stays until it is taken.
    ASSERT_TRUE(win.PeekMessage(m, false));
    EXPECT_EQ(m.message, WM_PAINT);
    // Taking the paint message is enough to clear it; no dispatch is needed before the next peek
    // finds nothing.
    ASSERT_TRUE(win.PeekMessage(m, true));
    EXPECT_FALSE(win.PeekMessage(m, false));

    // Queued in the reverse of the expected order for paint: it is requested first and must still
    // come out last, after the posted message and the quit.
    win.Invalidate(window, false);
    win.PostMessage(window, WM_USER + 1, 7, 9);
    win.PostQuitMessage(3);
    ASSERT_TRUE(win.GetMessage(m));
    EXPECT_EQ(m.message, WM_USER + 1u);
    EXPECT_EQ(m.wParam, 7u);
    // GetMessage returns false for the quit but still fills in the message, with the exit code 3
    // in wParam.
    EXPECT_FALSE(win.GetMessage(m)); // quit
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    ASSERT_TRUE(win.GetMessage(m));
    EXPECT_EQ(m.message, WM_PAINT);
    // Nothing left: the headless pump hands back an empty message instead of blocking.
    ASSERT_TRUE(win.GetMessage(m));
    EXPECT_EQ(m.message, WM_NULL);
    win.WaitMessage(); // returns at once
}

TEST_F(HeadlessWindowTest, CloseGoesThroughTheDefaultProcedureToDestruction) {
    Window& win = GetWindow();
    Make();
    win.ShowWindow(window, SW_SHOW);
    ASSERT_TRUE(headless::PostClose());
    Message m;
    // Pumps with PeekMessage, which returns false on an empty queue. GetMessage would return true
    // with WM_NULL, and the loop would not end.
    while (win.PeekMessage(m, true)) {
        win.TranslateMessage(m);
        win.DispatchMessage(m);
    }
    EXPECT_FALSE(win.IsWindow(window));
    EXPECT_TRUE(SawMessage(WM_CLOSE));
    EXPECT_TRUE(SawMessage(WM_NCDESTROY));
}

TEST_F(HeadlessWindowTest, KeysCharsAndMouseFromTheAutomationHooks) {
    Window& win = GetWindow();
    Make();
    win.ShowWindow(window, SW_SHOW);
    Message m;
    // Throws away the messages from showing the window, so that what follows comes from the input
    // hooks.
    while (win.PeekMessage(m, true)) {
    }
    g_seen.clear();

    headless::ResetInput();
    headless::ConnectInputToWindow();
    headless::SetKey(28, true); // Enter
    headless::SetKey(28, false);
    headless::SetKey(56, true); // left Alt, then Enter: system keys
    headless::SetKey(28, true);
    headless::SetKey(28, false);
    headless::SetKey(56, false);
    headless::PostText("a\xE4");
    headless::SetMouse(10, 20);
    headless::SetMouseButton(0, true);
    headless::TurnWheel(-1);
    headless::SetMouseButton(0, false);
    // Input posted while connected stays queued, so it can be pumped after the connection is cut.
    headless::DisconnectInputFromWindow();
    while (win.PeekMessage(m, true)) {
        win.TranslateMessage(m);
        win.DispatchMessage(m);
    }
    std::vector<uint32_t> ids;
    // Painting is not part of the input order under test, so its messages are left out.
    for (auto& s : g_seen)
        if (s.message != WM_PAINT && s.message != WM_ERASEBKGND) ids.push_back(s.message);
    // The first WM_CHAR stands before WM_KEYUP although both key changes were queued before
    // pumping, so a translated character has to overtake what is already waiting. With Alt held,
    // Enter gives system key messages and no character.
    std::vector<uint32_t> expected = {WM_KEYDOWN,     WM_CHAR,       WM_KEYUP,     WM_SYSKEYDOWN,
                                      WM_SYSKEYDOWN,  WM_SYSKEYUP,   WM_SYSKEYUP,  WM_CHAR,
                                      WM_CHAR,        WM_SETCURSOR,  WM_MOUSEMOVE, WM_SETCURSOR,
                                      WM_LBUTTONDOWN, WM_MOUSEWHEEL, WM_SETCURSOR, WM_LBUTTONUP};
    ASSERT_EQ(ids, expected);
    // Finds the nth match, counting from 0. The counter drops only on a matching id, because &&
    // skips it otherwise. Without a match the result is all zeros.
    auto find = [](uint32_t id, int nth) {
        for (auto& s : g_seen)
            if (s.message == id && nth-- == 0) return s;
        return Seen{};
    };
    Seen enter = find(WM_KEYDOWN, 0);
    EXPECT_EQ(enter.wParam, VK_RETURN);
    // Bits 16 to 23 of lParam carry the scan code.
    EXPECT_EQ((enter.lParam >> 16) & 0xFF, 28);
    EXPECT_EQ(find(WM_CHAR, 0).wParam, 13u); // translated from the Enter key
    Seen altEnter = find(WM_SYSKEYDOWN, 1);
    EXPECT_EQ(altEnter.wParam, VK_RETURN);
    // Bit 29 tells that Alt was down during the key press.
    EXPECT_TRUE(altEnter.lParam & (1 << 29));
    // Characters 0 and 1 are Enter and "a". The byte 0xE4 must arrive without sign extension,
    // which would make it a huge value.
    EXPECT_EQ(find(WM_CHAR, 2).wParam, 0xE4u);
    EXPECT_EQ(find(WM_MOUSEMOVE, 0).lParam, (20 << 16) | 10);
    EXPECT_EQ(find(WM_LBUTTONDOWN, 0).wParam & MK_LBUTTON, MK_LBUTTON);
    // The wheel distance is a signed high word, 120 per notch. Without the cast, -120 would read
    // as 65416.
    EXPECT_EQ(static_cast<int16_t>(find(WM_MOUSEWHEEL, 0).wParam >> 16), -120);
}

TEST_F(HeadlessWindowTest, PresentKeepsACopyOfThePage) {
    Window& win = GetWindow();
    Make();
    win.ShowWindow(window, SW_SHOW);
    uint16_t page[2 * 2] = {0xF800, 0x07E0, 0x001F, 0xFFFF}; // 5-6-5
    // Each row is 4 bytes, two pixels of 16 bits. Full 5-bit and 6-bit channels must widen to 255,
    // so 0xF800 becomes 0xFF0000.
    PixelSource src{page, 2, 2, 4, 16, nullptr};
    ASSERT_TRUE(win.Present(window, src, true));
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(headless::LastPresented(pixels, w, h));
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    PixelSource bad{page, 2, 2, 4, 8, nullptr}; // 8 bits without a palette
    EXPECT_FALSE(win.Present(window, bad, true));
}

TEST(TextRaster, ArialStandInMeasuresAndDrawsGlyphs) {
    TextRaster raster;
    ASSERT_TRUE(raster.Open("Arial", 12, 700));
    TextExtent a = raster.Measure("A");
    EXPECT_EQ(a.height, 12);
    EXPECT_GT(a.width, 4);
    // Widths simply add up, with no kerning between the two letters.
    EXPECT_EQ(raster.Measure("AA").width, 2 * a.width);
    EXPECT_EQ(raster.Measure("").width, 0);

    // White glyph with its dark shadow one pixel down and right, on black, as the console draws it.
    const int w = 16, h = 16;
    // Prefilled with a colour that no draw uses, so pixels left alone can be counted.
    std::vector<uint32_t> px(w * h, 0xABCDEF);
    TextTarget target{px.data(), w, h, w * 4, 32};
    // This opaque pass paints the background of the whole cell. The shadow must follow it and the
    // white glyph come last, or they would be painted over.
    raster.Draw(target, 0, 0, "A", 0x141414, true, 0);
    raster.Draw(target, 1, 1, "A", 0x141414);
    raster.Draw(target, 0, 0, "A", 0xFFFFFF);
    int white = 0, shadow = 0, untouched = 0;
    for (uint32_t p : px) {
        white += p == 0xFFFFFF;
        shadow += p == 0x141414;
        untouched += p == 0xABCDEF;
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(shadow, 3);
    // The opaque pass filled exactly the cell; the shadow may stick out one pixel beyond it.
    EXPECT_GE(untouched, w * h - (a.width + 1) * (a.height + 1));
    // For a glyph 9 wide and 12 high, the cell covers 108 of the 256 pixels and the shadow can
    // reach 130, so 126 to 148 stay untouched.
    EXPECT_LE(untouched, w * h - a.width * a.height);

    // 16-bit target and clipping at the edges.
    std::vector<uint16_t> px16(8 * 8, 0);
    TextTarget t16{px16.data(), 8, 8, 16, 16};
    // Starts left of and above the target, so the cut-off part must be skipped, not written
    // outside the buffer, while the rest still shows.
    raster.Draw(t16, -3, -4, "WW", 0xFFFFFF);
    bool any = false;
    for (uint16_t p : px16)
        any |= p == 0xFFFF;
    EXPECT_TRUE(any);

    // A failed open also closes the font that was loaded before, so the raster does not go on
    // using Arial.
    EXPECT_FALSE(raster.OpenFile("/nonexistent/font.ttf", 12));
    EXPECT_FALSE(raster.IsOpen());
    EXPECT_EQ(raster.Measure("A").width, 0);
    raster.Draw(target, 0, 0, "A", 0xFFFFFF); // closed: draws nothing, no crash
}
