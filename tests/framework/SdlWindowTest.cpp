// The SDL window backend. Without a display the tests use SDL's dummy video driver, which still
// gives windows a surface, so presenting and the event translation run everywhere.

#include "platform/Platform.h"
#include "platform/Window.h"
#include "platform/sdl2/SdlWindowAccess.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

// Messages in the order SdlTestProc received them, including those that never pass through the
// queue. All tests of the fixture share it, so SetUp empties it.
std::vector<Message> g_sent;

// Records each message before the default handling runs, so a message that destroys the window is
// still logged ahead of what it causes.
LResult SdlTestProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    g_sent.push_back(Message{window, message, wParam, lParam});
    return GetWindow().DefWindowProc(window, message, wParam, lParam);
}

class SdlWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A driver or display already named in the environment is kept. The variable has to be set
        // before the backend is selected, because SDL reads it when its video part starts.
        if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        SelectBackend(Backend::Sdl2);
        g_sent.clear();
        GetWindow().RegisterClass(WindowClass{"SdlTestClass", SdlTestProc, 0});
        window =
            GetWindow().CreateWindow("SdlTestClass", "Test \xE4", WS_POPUP | WS_CAPTION, 0, 0, 0, 64, 40);
        // TearDown runs even after a skip, which is why it checks the handle for null.
        if (window == nullptr) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        GetWindow().ShowWindow(window, SW_SHOW);
        // Empties the queue of creation and show messages. They stay in g_sent, so a test that
        // wants only later traffic clears that itself.
        Drain();
    }
    void TearDown() override {
        // The close test has already destroyed its window by now, hence the IsWindow check.
        if (window && GetWindow().IsWindow(window)) GetWindow().DestroyWindow(window);
        Drain();
        GetWindow().UnregisterClass("SdlTestClass");
        // Leaves the headless backend selected for whatever test runs next.
        SelectBackend(Backend::Headless);
    }
    // Takes every waiting message (dispatching them) and returns them.
    std::vector<Message> Drain() {
        std::vector<Message> taken;
        Message m;
        // WM_QUIT is taken off the queue but neither dispatched nor returned, and draining goes on
        // past it.
        while (GetWindow().PeekMessage(m, true)) {
            if (m.message == WM_QUIT) continue;
            taken.push_back(m);
            GetWindow().TranslateMessage(m);
            GetWindow().DispatchMessage(m);
        }
        return taken;
    }
    // Returns the first match, or null if there is none. The pointer refers into the list, so the
    // list must outlive it; don't pass the result of Drain() directly.
    static const Message* Find(const std::vector<Message>& list, uint32_t id) {
        for (const Message& m : list)
            if (m.message == id) return &m;
        return nullptr;
    }
    WindowHandle window = nullptr;
};

} // namespace

TEST_F(SdlWindowTest, CaptionIsShownAsUtf8AndSizeIsTheClientSize) {
    SDL_Window* sdl = SdlWindowOf(window);
    ASSERT_NE(sdl, nullptr);
    // The caption byte E4 is a-umlaut in Windows-1252; as UTF-8 it takes the two bytes C3 A4.
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Test \xC3\xA4");
    EXPECT_EQ(GetWindow().GetClientRect(window).Width(), 64);
    EXPECT_EQ(GetWindow().GetClientRect(window).Height(), 40);
    GetWindow().SetWindowPos(window, 0, 0, 96, 60, SWP_NOMOVE | SWP_NOZORDER);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 60);
    // Keeps the last WM_SIZE, since showing the window in SetUp may have logged an earlier one.
    // The height is in the high word: (60 << 16) | 96 = 3932256.
    const Message* size = nullptr;
    for (const Message& m : g_sent)
        if (m.message == WM_SIZE) size = &m;
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->lParam, (60 << 16) | 96);
}

TEST_F(SdlWindowTest, PresentStretchesThePageIntoTheWindowSurface) {
    uint16_t page[2 * 2] = {0xF800, 0x07E0, 0x001F, 0xFFFF}; // 5-6-5: red, green, blue, white
    ASSERT_TRUE(GetWindow().Present(window, PixelSource{page, 2, 2, 4, 16, nullptr}, true));
    SDL_Surface* surface = SDL_GetWindowSurface(SdlWindowOf(window));
    ASSERT_NE(surface, nullptr);
    // The surface format depends on the video driver, so the pixels are converted to one known
    // layout before comparing. The mask in at() drops the unused top byte.
    std::vector<uint32_t> rgb(static_cast<size_t>(surface->w) * surface->h);
    ASSERT_EQ(SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                surface->pitch, SDL_PIXELFORMAT_XRGB8888, rgb.data(), surface->w * 4),
              0);
    auto at = [&](int x, int y) { return rgb[static_cast<size_t>(y) * surface->w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0xFF0000u);
    EXPECT_EQ(at(63, 0), 0x00FF00u);
    EXPECT_EQ(at(0, 39), 0x0000FFu);
    EXPECT_EQ(at(63, 39), 0xFFFFFFu);
    // In the 64x40 window each page pixel covers a 32x20 block. (31, 19) is the last pixel of the
    // red block and (32, 20) the first of the white one.
    EXPECT_EQ(at(31, 19), 0xFF0000u);
    EXPECT_EQ(at(32, 20), 0xFFFFFFu);
}

TEST_F(SdlWindowTest, SdlEventsBecomeWindowsMessages) {
    const Uint32 id = SDL_GetWindowID(SdlWindowOf(window));
    SDL_Event e;
    // SDL_Event is a union, so it is zeroed before each use to keep fields of the previous event
    // out. SDL_PushEvent copies it, which makes reuse possible.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&e);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::strcpy(e.text.text, "\xC3\xA4"); // a-umlaut in UTF-8
    SDL_PushEvent(&e);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = 12;
    e.motion.y = 34;
    SDL_PushEvent(&e);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = 12;
    e.button.y = 34;
    SDL_PushEvent(&e);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id;
    e.wheel.y = 1;
    SDL_PushEvent(&e);

    // Cleared after pushing but before draining, so that g_sent holds just what these events
    // cause.
    g_sent.clear();
    std::vector<Message> got = Drain();
    const Message* key = Find(got, WM_KEYDOWN);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->wParam, VK_RETURN);
    // Bits 16 to 23 hold the Windows scan code, 28 for Enter, not SDL's own number for the key,
    // which is 40.
    EXPECT_EQ((key->lParam >> 16) & 0xFF, 28);
    // Enter gives its character through TranslateMessage, the text its Windows-1252 byte.
    std::vector<WParam> chars;
    for (const Message& m : g_sent)
        if (m.message == WM_CHAR) chars.push_back(m.wParam);
    EXPECT_EQ(chars, (std::vector<WParam>{13, 0xE4}));
    const Message* move = Find(got, WM_MOUSEMOVE);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->lParam, (34 << 16) | 12);
    // Looked up in g_sent rather than in the drained list, because this message need not come
    // through the queue.
    EXPECT_NE(Find(g_sent, WM_SETCURSOR), nullptr);
    const Message* right = Find(got, WM_RBUTTONDOWN);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->wParam & MK_RBUTTON, MK_RBUTTON);
    const Message* wheel = Find(got, WM_MOUSEWHEEL);
    ASSERT_NE(wheel, nullptr);
    // The high word is signed; one wheel step gives 120.
    EXPECT_EQ(static_cast<int16_t>(wheel->wParam >> 16), 120);
}

// The event becomes WM_CLOSE, SdlTestProc hands it to DefWindowProc, and that destroys the window,
// which sends WM_DESTROY. Afterwards neither the handle nor its SDL window can be looked up.
TEST_F(SdlWindowTest, CloseRequestDestroysTheWindowThroughTheDefaultProcedure) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(SdlWindowOf(window));
    SDL_PushEvent(&e);
    g_sent.clear();
    Drain();
    EXPECT_NE(Find(g_sent, WM_CLOSE), nullptr);
    EXPECT_NE(Find(g_sent, WM_DESTROY), nullptr);
    EXPECT_FALSE(GetWindow().IsWindow(window));
    EXPECT_EQ(SdlWindowOf(window), nullptr);
}
