// Shows the 160 x 100 test pattern through the real window backend, for looking at by eye (or at a
// screenshot): `gfx_showcase window [seconds]` draws it into a 480 x 300 window through the
// windowed page, `gfx_showcase fullscreen [seconds]` through the full-screen page.
#include "Common/Grafik/DirectXPage.h"
#include "Common/Grafik/GDIPage.h"
#include "platform/Platform.h"
#include "platform/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace Nuvo::Graphic;

namespace {

// One-pixel checker in the corners, colour bars, a white frame and diagonals: every page pixel
// must stay a sharp square when stretched.
void DrawPattern(GFXPage& page) {
    const int w = page.GetWidth(), h = page.GetHeight();
    page.Box(0, 0, w - 1, h - 1, page.MapColor(0x000000));
    const uint32_t bars[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x808080};
    // The eight bars, 15 pixels wide, fill x 20 to 139 and y 30 to 69, which centres them on a 160
    // x 100 page.
    for (int i = 0; i < 8; ++i)
        page.Box(20 + i * 15, 30, 20 + i * 15 + 14, 69, page.MapColor(bars[i]));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x + y) & 1) {
                page.PutPixel(2 + x, 2 + y, page.MapColor(0xFFFFFF));
                // The second checker starts 18 pixels from the far edges, leaving the same
                // two-pixel margin as the first.
                page.PutPixel(w - 18 + x, h - 18 + y, page.MapColor(0xFFFFFF));
            }
    page.Rectangle(0, 0, w - 1, h - 1, page.MapColor(0xFFFFFF));
    page.Line(0, 0, w - 1, h - 1, page.MapColor(0xFF8000));
    // Both ends lie outside the page, so this line needs ClipLine; the diagonal above stays inside
    // and can use Line.
    page.ClipLine(-20, h + 10, w + 20, -10, page.MapColor(0x00C0FF));
}

platform::LResult Proc(platform::WindowHandle w, uint32_t m, platform::WParam wp, platform::LParam lp) {
    return platform::GetWindow().DefWindowProc(w, m, wp, lp);
}

void Pump(double seconds, GDIPage* windowPage, DirectXPage* fullPage) {
    auto& win = platform::GetWindow();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        platform::Message msg;
        // The message queue is emptied before the page is presented. The true must take the
        // message off the queue, or this loop would not end.
        while (win.PeekMessage(msg, true)) {
            win.TranslateMessage(msg);
            win.DispatchMessage(msg);
        }
        if (windowPage) windowPage->Paint(true);
        if (fullPage) fullPage->GFXUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "window";
    // atof gives 0 for text that is not a number, and the pump then stops at once.
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    // The back end is chosen before the first GetWindow, so the class and window are made with it.
    platform::SelectBackend(platform::Backend::Sdl2);
    auto& win = platform::GetWindow();
    platform::WindowClass cls;
    cls.name = "GfxShowcase";
    cls.proc = Proc;
    if (!win.RegisterClass(cls)) return 1;
    platform::Rect client{0, 0, 480, 300};
    // The window is enlarged by its frame and title bar so that the client area stays 480 x 300,
    // three times the page in both directions.
    const platform::Rect outer = win.AdjustWindowRect(client, platform::WS_OVERLAPPEDWINDOW, 0);
    platform::WindowHandle handle =
        win.CreateWindow("GfxShowcase", "Vantor graphics", platform::WS_OVERLAPPEDWINDOW, 0, 50, 50,
                         outer.Width(), outer.Height());
    if (!handle) return 1;
    win.ShowWindow(handle, platform::SW_SHOW);
    if (mode == "fullscreen") {
        DirectXPage page;
        if (!page.Create(handle, 160, 100, 16)) {
            std::fprintf(stderr, "full-screen page refused\n");
            return 1;
        }
        std::printf("full-screen page: depth %d\n", page.GetDepth());
        // The full-screen page is drawn between Lock and Unlock; the windowed page is drawn on
        // directly.
        if (page.Lock()) {
            DrawPattern(page);
            page.Unlock();
        }
        Pump(seconds, nullptr, &page);
    } else {
        // The page is local to its branch, so it is destroyed before the window.
        GDIPage page;
        if (!page.Create(handle, 160, 100, 16)) return 1;
        DrawPattern(page);
        Pump(seconds, &page, nullptr);
    }
    win.DestroyWindow(handle);
    return 0;
}
