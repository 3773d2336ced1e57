/*
 * Puts the program's windows on the page's single canvas and feeds them the page's input. The pump
 * takes the recorded page events, translates them into window messages for one target window and,
 * when asked to wait, gives the page its turn until something is queued or the program quits.
 * Pictures go the other way: ShowPage converts a page into a reused RGBA buffer and hands it to
 * the canvas, cropped or scaled. Showing, resizing and switching full screen all reach the canvas
 * through SizeCanvas.
 */
#include "platform/web/WebWindow.h"

#include "platform/InputDevices.h"
#include "platform/KeyLatch.h"
#include "platform/Stretch.h"
#include "platform/web/WebEvents.h"
#include "platform/web/WebPage.h"

#include <algorithm>

namespace platform::web {

namespace {

// The MK_ mask of a mouse message: the buttons and modifiers as they were at that event, so a
// click whose press and release arrive in one pump is still two different messages.
uint32_t MouseKeys(const PageEvent& e) {
    uint32_t mk = 0;
    if (e.buttons & 1) mk |= MK_LBUTTON;
    if (e.buttons & 2) mk |= MK_RBUTTON;
    if (e.buttons & 4) mk |= MK_MBUTTON;
    if (e.shift) mk |= MK_SHIFT;
    if (e.ctrl) mk |= MK_CONTROL;
    return mk;
}

} // namespace

// Alt+Enter as the player would press it: the engine's full-screen switch.
void LatchFullscreenKeys() {
    // The scan codes of left Alt and Enter. They go to the key latch alone, so the switch is seen
    // by polling the keyboard and no key message is queued.
    LatchKeyHeld(0x38);
    LatchKeyPress(0x1C);
}

WebWindow& TheWebWindow() {
    // Never destroyed: window calls may still come from objects destroyed at exit.
    static WebWindow* window = new WebWindow;
    return *window;
}

std::unique_ptr<WindowObject> WebWindow::NewObject() {
    return std::make_unique<WindowObject>();
}

bool WebWindow::CreateNative(WindowObject&) {
    // Windows have no native counterpart here. The first one starts the page's callbacks, later
    // calls return at once, and destroying a window leaves them registered.
    ListenToPage();
    return true;
}

void WebWindow::DestroyNative(WindowObject&) {}

// The window that receives the page's input: the active one unless it is destroyed, otherwise the
// newest. Null when there is none, and Translate then drops the events.
WindowObject* WebWindow::Target() {
    if (active_ != nullptr && !active_->destroyed) return active_;
    WindowHandle newest = NewestWindow();
    return newest != nullptr ? Live(newest) : nullptr;
}

void WebWindow::SizeCanvas(WindowObject& window) {
    // The canvas is shared, so a hidden window must not resize it. ShowNative therefore has an
    // effect only if visible is already set when it is called.
    if (!window.visible || window.destroyed) return;
    vantor_canvas_resize(std::max(window.width, 1), std::max(window.height, 1), window.fullscreen ? 1 : 0);
}

void WebWindow::ShowNative(WindowObject& window, bool show) {
    if (show) SizeCanvas(window);
}

void WebWindow::ResizeNative(WindowObject& window) {
    SizeCanvas(window);
}

void WebWindow::FullscreenNative(WindowObject& window, bool fullscreen) {
    if (fullscreen) {
        window.width = GetSystemMetric(SM_CXSCREEN);
        window.height = GetSystemMetric(SM_CYSCREEN);
    } else {
        // Leaving full screen relies on restoreRect still holding the window's earlier place and
        // size.
        window.x = window.restoreRect.left;
        window.y = window.restoreRect.top;
        window.width = window.restoreRect.Width();
        window.height = window.restoreRect.Height();
    }
    vantor_fullscreen(fullscreen ? 1 : 0);
    // Set before SizeCanvas, which passes the flag on to the page along with the new size.
    window.fullscreen = fullscreen;
    SizeCanvas(window);
}

int WebWindow::GetSystemMetric(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return std::max(vantor_screen_width(), 160);
    case SM_CYSCREEN:
        return std::max(vantor_screen_height(), 100);
    default:
        return 0; // the canvas has no frame
    }
}

void WebWindow::SetCursorVisible(WindowHandle, bool) {}

bool WebWindow::ShowPage(WindowHandle window, const PixelSource& page, bool stretch, int scrollX, int scrollY) {
    WindowObject* w = Live(window);
    if (w == nullptr || page.width <= 0 || page.height <= 0) return false;
    const size_t bytes = static_cast<size_t>(page.width) * page.height * 4;
    // The buffer is kept between frames and resized only when the page's size in bytes changes.
    if (rgba_.size() != bytes) rgba_.resize(bytes);
    auto* xrgb = reinterpret_cast<uint32_t*>(rgba_.data());
    if (!PresentToXrgb(page, xrgb, page.width, page.height, page.width * 4, true, 0, 0)) return false;
    // 0x00RRGGBB words to the canvas's R, G, B, A bytes.
    for (size_t i = 0; i < bytes / 4; ++i) {
        const uint32_t p = xrgb[i];
        // Swaps red and blue and makes the pixel opaque: 0x00112233 becomes 0xFF332211, which lies
        // in little-endian memory as 11 22 33 FF.
        xrgb[i] = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16) | 0xFF000000u;
    }
    const int cw = std::max(w->width, 1), ch = std::max(w->height, 1);
    if (!stretch) {
        // Only the part of the page right of and below the scroll point can be shown. A page 640
        // wide scrolled by 500 on a canvas 320 wide gives min(320, 140) = 140 columns; scrolling
        // past the edge gives zero or less and is refused.
        const int sw = std::min(cw, page.width - scrollX), sh = std::min(ch, page.height - scrollY);
        if (sw <= 0 || sh <= 0 || scrollX < 0 || scrollY < 0) return false;
        return vantor_canvas_present(rgba_.data(), page.width, page.height, scrollX, scrollY, sw, sh, 0, 0, sw, sh) != 0;
    }
    const Rect fit = FitRect(page.width, page.height, cw, ch);
    return vantor_canvas_present(rgba_.data(), page.width, page.height, 0, 0, page.width, page.height, fit.left,
                                 fit.top, fit.Width(), fit.Height()) != 0;
}

bool WebWindow::Present(WindowHandle window, const PixelSource& page, bool stretch, int scrollX, int scrollY) {
    return ShowPage(window, page, stretch, scrollX, scrollY);
}

void WebWindow::DrawSplashText(WindowHandle window, const std::string& text) {
    if (Live(window) != nullptr) vantor_canvas_splash(text.c_str());
}

void WebWindow::PostQuitMessage(int exitCode) {
    WindowBase::PostQuitMessage(exitCode);
    // The page must hear of the end as well, so that main returns after this pass without waiting
    // for another frame.
    vantor_program_ending(exitCode);
}

void WebWindow::PageHidden() {
    // Sent at once, not queued: a queued message would need another pump, which a hidden page may
    // never get.
    if (WindowObject* w = Target()) SendMessage(w, WM_MAY_END, 0, 0);
}

bool WebWindow::PumpNative(bool wait) {
    for (;;) {
        const size_t before = QueuedCount();
        Translate(Target());
        // Events can translate to no message at all, so the queue's growth is what ends a wait.
        // Messages queued before the call do not end it.
        if (!wait || QueuedCount() > before || quitPending_) return true;
        // Nothing yet: the page gets its turn until the next frame (never blocking it).
        vantor_wait_frame();
    }
}

void WebWindow::Translate(WindowObject* w) {
    // The events are taken even without a window, so old input does not reach a window created
    // later.
    for (const PageEvent& e : TakePageEvents()) {
        if (w == nullptr) continue;
        switch (e.kind) {
        case PageEvent::Key: {
            KeyModifiers modifiers;
            // Key records carry no modifiers, so these are read as held at the pump. An Alt or
            // Ctrl key does not count as its own modifier.
            modifiers.alt = AltHeld() && e.scanCode != 0x38 && e.scanCode != 0xB8;
            modifiers.ctrl = CtrlHeld() && e.scanCode != 0x1D && e.scanCode != 0x9D;
            modifiers.numLock = true;
            // A release passes true for the repeat, as a Windows key-up message always has its
            // previous-state bit set.
            const KeyMessage km = MakeKeyMessage(e.scanCode, e.down, e.down ? e.repeat : true, modifiers);
            if (km.message != 0) Queue(Message{w, km.message, km.wParam, km.lParam});
            break;
        }
        case PageEvent::Char:
            // For Char records scanCode holds the character itself; the 1 is the repeat count.
            Queue(Message{w, WM_CHAR, e.scanCode, 1});
            break;
        case PageEvent::MouseMove:
            Queue(Message{w, WM_MOUSEMOVE, MouseKeys(e), MakeLParam(e.x, e.y)});
            break;
        case PageEvent::MouseButton: {
            // Both tables follow PageEvent's button order: left, right, middle.
            static const uint32_t kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
            static const uint32_t kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
            Queue(Message{w, e.down ? kDown[e.button] : kUp[e.button], MouseKeys(e), MakeLParam(e.x, e.y)});
            break;
        }
        case PageEvent::Wheel: {
            // The high word is the signed turn, the low word the MK_ mask. One notch down is -120,
            // stored as 0xFF88.
            const WParam wp = (static_cast<WParam>(static_cast<uint16_t>(e.y * WHEEL_DELTA)) << 16) | MouseKeys(e);
            // Wheel messages carry screen coordinates, unlike the other mouse messages, so the
            // window's position is added.
            Queue(Message{w, WM_MOUSEWHEEL, wp, MakeLParam(w->x + MouseX(), w->y + MouseY())});
            break;
        }
        case PageEvent::Focus:
            Activate(w);
            break;
        case PageEvent::Blur:
            Deactivate(w);
            break;
        // FullscreenNative clears the flag when the program itself leaves full screen, so the
        // browser's report of that exit does not switch it back.
        case PageEvent::FullscreenLeft:
            // The browser left full screen by itself (its own Escape): the engine switches back.
            if (w->fullscreen) LatchFullscreenKeys();
            break;
        }
    }
}

SurfaceResult WebDisplay::Show(const PixelSource& page) {
    return TheWebWindow().ShowPage(window_, page, true, 0, 0) ? SurfaceResult::Ok : SurfaceResult::Failed;
}

} // namespace platform::web

// The page's full-screen button: Alt+Enter, as if pressed.
extern "C" __attribute__((used, visibility("default"))) void vantor_toggle_fullscreen() {
    // Only latches the keys; the switch itself happens when the program next polls them.
    platform::web::LatchFullscreenKeys();
}
