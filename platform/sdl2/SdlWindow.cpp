#include "platform/sdl2/SdlWindow.h"

#include "platform/Termination.h"

#include "platform/Cp1252.h"
#include "platform/IconResource.h"
#include "platform/InputJournal.h"
#include "platform/UserPresses.h"
#include "platform/Stretch.h"
#include "platform/TextRaster.h"
#include "platform/sdl2/ScanCodes.h"
#include "platform/sdl2/WindowManager.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::sdl2 {

namespace {

// The names the desktop entry (dist/org.vantor.Vantor.desktop) knows the program by.
constexpr const char* kX11WindowClass = "vantor";
constexpr const char* kApplicationId = "org.vantor.Vantor";

// Gives the window the icon its class names, when the program has that icon built in.
void SetIcon(SDL_Window* window, int iconId) {
    const IconResource* icon = FindIconResource(iconId);
    if (icon == nullptr) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(icon->argb), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

SdlWindowObject* Sdl(WindowObject* w) {
    return static_cast<SdlWindowObject*>(w);
}

bool Bordered(uint32_t style) {
    // A pop-up without a caption has no frame; overlapped windows always have one.
    return !(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION;
}

// Writes a 0x00RRGGBB block into the window's surface in whatever format the surface has.
bool BlitXrgb(SDL_Window* window, const std::vector<uint32_t>& pixels, int width, int height) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->w != width || surface->h != height) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    int rc = SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_XRGB8888, pixels.data(), width * 4,
                               surface->format->format, surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (rc != 0) return false;
    return SDL_UpdateWindowSurface(window) == 0;
}

uint32_t ModifierButtons(uint32_t buttons) {
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) buttons |= MK_SHIFT;
    if (mod & KMOD_CTRL) buttons |= MK_CONTROL;
    return buttons;
}

uint32_t ButtonMask(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

} // namespace

SdlWindow::~SdlWindow() {
    for (auto& w : windows_)
        DestroyNative(*w);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::EnsureVideo() {
    if (videoStarted_) return true;
    static bool told = false; // the reason is printed once, however often the display is asked for
    // The window surface as a plain framebuffer: SDL would otherwise present it through OpenGL,
    // which on an X server without a GPU is software GL (about 90 MB more and a slow start).
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still chooses otherwise (1 or a renderer).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // How the desktop ties the window to the launcher: the X11 window class is the desktop entry's
    // StartupWMClass, the Wayland application id the entry's own name (the environment may still
    // choose otherwise).
    SDL_SetHintWithPriority("SDL_VIDEO_X11_WMCLASS", kX11WindowClass, SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority("SDL_VIDEO_WAYLAND_WMCLASS", kApplicationId, SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_APP_NAME, "Vantor", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!told) std::fprintf(stderr, "No display to show the game on: %s\n", SDL_GetError());
        told = true;
        return false;
    }
    // Without a display SDL falls back to a driver that shows nothing, and the game would run unseen
    // for ever. Such a driver is used only when SDL_VIDEODRIVER asks for it by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        std::getenv("SDL_VIDEODRIVER") == nullptr) {
        if (!told)
            std::fprintf(stderr, "No display to show the game on (neither DISPLAY nor WAYLAND_DISPLAY is "
                                 "set); --headless runs the game without one.\n");
        told = true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    videoStarted_ = true;
    return true;
}

SDL_Window* SdlWindow::NativeOf(WindowHandle window) {
    if (window == nullptr || window->destroyed) return nullptr;
    auto* w = dynamic_cast<SdlWindowObject*>(window);
    return w ? w->sdl : nullptr;
}

std::unique_ptr<WindowObject> SdlWindow::NewObject() {
    return std::make_unique<SdlWindowObject>();
}

bool SdlWindow::CreateNative(WindowObject& window) {
    if (!EnsureVideo()) return false;
    auto& w = *Sdl(&window);
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (!Bordered(w.style)) flags |= SDL_WINDOW_BORDERLESS;
    if (w.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    w.sdl = SDL_CreateWindow(Cp1252ToUtf8(w.caption).c_str(), w.x, w.y, w.width > 0 ? w.width : 1,
                             w.height > 0 ? w.height : 1, flags);
    if (w.sdl == nullptr) {
        SDL_Log("SDL window: %s", SDL_GetError());
        return false;
    }
    w.id = SDL_GetWindowID(w.sdl);
    auto cls = classes_.find(w.className);
    if (cls != classes_.end()) SetIcon(w.sdl, cls->second.iconId);
    return true;
}

void SdlWindow::DestroyNative(WindowObject& window) {
    auto& w = *Sdl(&window);
    if (w.sdl) SDL_DestroyWindow(w.sdl);
    w.sdl = nullptr;
}

void SdlWindow::ShowWindow(WindowHandle window, int showCommand) {
    WindowBase::ShowWindow(window, showCommand);
}

void SdlWindow::ShowNative(WindowObject& window, bool show) {
    auto& w = *Sdl(&window);
    if (!w.sdl) return;
    if (show) {
        SDL_ShowWindow(w.sdl);
        // A position given while the window was hidden is not always kept by X11: set it again.
        if (!w.fullscreen) SDL_SetWindowPosition(w.sdl, w.x, w.y);
        SDL_RaiseWindow(w.sdl);
        // A window shown by the program becomes the active one, as on the desktops the engine
        // was written for; without a window manager nobody else would give it the keyboard.
        if (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_SHOWN) SDL_SetWindowInputFocus(w.sdl);
        SDL_PumpEvents(); // lets SDL see the focus change now; the events stay queued
        NoteEventsPumped();
    } else {
        SDL_HideWindow(w.sdl);
    }
}

void SdlWindow::CaptionChanged(WindowObject& window) {
    auto& w = *Sdl(&window);
    if (w.sdl) SDL_SetWindowTitle(w.sdl, Cp1252ToUtf8(w.caption).c_str());
}

void SdlWindow::FrameChanged(WindowObject& window) {
    auto& w = *Sdl(&window);
    if (!w.sdl || w.fullscreen) return;
    SDL_SetWindowBordered(w.sdl, Bordered(w.style) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(w.sdl, (w.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::MoveNative(WindowObject& window) {
    auto& w = *Sdl(&window);
    if (w.sdl) SDL_SetWindowPosition(w.sdl, w.x, w.y);
}

void SdlWindow::ResizeNative(WindowObject& window) {
    auto& w = *Sdl(&window);
    if (w.sdl) SDL_SetWindowSize(w.sdl, w.width > 0 ? w.width : 1, w.height > 0 ? w.height : 1);
}

void SdlWindow::FullscreenNative(WindowObject& window, bool fullscreen) {
    auto& w = *Sdl(&window);
    if (!w.sdl) return;
    // Changing the frame may unmap and map the window again; without a window manager nobody would
    // give the keyboard back to it, and later keys (Alt+Enter) would go nowhere.
    const bool keepFocus = GetActiveWindow() == &window && !HasWindowManager(w.sdl);
    if (fullscreen && !HasWindowManager(w.sdl)) {
        // Nobody would act on a full-screen request: the window itself becomes a borderless one
        // over the whole screen (SDL is not told, so it keeps the real size of the window).
        w.coveredByHand = true;
        SDL_Rect bounds{0, 0, 0, 0};
        const int index = SDL_GetWindowDisplayIndex(w.sdl);
        if (SDL_GetDisplayBounds(index >= 0 ? index : 0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
            bounds.w = GetSystemMetric(SM_CXSCREEN);
            bounds.h = GetSystemMetric(SM_CYSCREEN);
        }
        SDL_SetWindowBordered(w.sdl, SDL_FALSE);
        SDL_SetWindowPosition(w.sdl, bounds.x, bounds.y);
        SDL_SetWindowSize(w.sdl, bounds.w, bounds.h);
        SDL_RaiseWindow(w.sdl);
        if (keepFocus) SDL_SetWindowInputFocus(w.sdl);
        w.width = bounds.w;
        w.height = bounds.h;
        return;
    }
    if (fullscreen || !w.coveredByHand)
        SDL_SetWindowFullscreen(w.sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    w.coveredByHand = false;
    if (!fullscreen) {
        // Back to the rectangle the window had before, with the frame its style asks for.
        FrameChanged(w);
        w.width = w.restoreRect.Width();
        w.height = w.restoreRect.Height();
        w.x = w.restoreRect.left;
        w.y = w.restoreRect.top;
        SDL_SetWindowSize(w.sdl, w.width > 0 ? w.width : 1, w.height > 0 ? w.height : 1);
        SDL_SetWindowPosition(w.sdl, w.x, w.y);
        if (keepFocus) SDL_SetWindowInputFocus(w.sdl);
    } else {
        int width = 0, height = 0;
        SDL_GetWindowSize(w.sdl, &width, &height);
        w.width = width;
        w.height = height;
    }
}

int SdlWindow::GetSystemMetric(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        SDL_DisplayMode mode;
        if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return index == SM_CXSCREEN ? 1024 : 768;
        return index == SM_CXSCREEN ? mode.w : mode.h;
    }
    default:
        // Frames and captions belong to the window manager and lie outside the client area.
        return 0;
    }
}

void SdlWindow::SetCursorVisible(WindowHandle window, bool visible) {
    if (Live(window) == nullptr) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlWindow::Present(WindowHandle window, const PixelSource& page, bool stretch, int scrollX,
                        int scrollY) {
    SDL_Window* native = NativeOf(Live(window));
    if (native == nullptr) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(native);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return false;
    const int width = surface->w, height = surface->h;
    if (surface->format->format == SDL_PIXELFORMAT_XRGB8888 ||
        surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        bool ok = PresentToXrgb(page, static_cast<uint32_t*>(surface->pixels), width, height, surface->pitch,
                                stretch, scrollX, scrollY);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return ok && SDL_UpdateWindowSurface(native) == 0;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (!PresentToXrgb(page, pixels.data(), width, height, width * 4, stretch, scrollX, scrollY))
        return false;
    return BlitXrgb(native, pixels, width, height);
}

void SdlWindow::DrawSplashText(WindowHandle window, const std::string& text) {
    SDL_Window* native = NativeOf(Live(window));
    if (native == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(native);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
    const int width = surface->w, height = surface->h;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0u);
    TextRaster raster;
    if (raster.Open("MS Shell Dlg", -11, 400)) {
        TextExtent e = raster.Measure(text);
        TextTarget target{pixels.data(), width, height, width * 4, 32};
        raster.Draw(target, (width - e.width) / 2, (height - e.height) / 2, text, 0xFFFFFF);
    }
    BlitXrgb(native, pixels, width, height);
}

SdlWindowObject* SdlWindow::ByEventId(uint32_t id) {
    for (auto& w : windows_) {
        auto* s = Sdl(w.get());
        if (!s->destroyed && s->id == id) return s;
    }
    return nullptr;
}

void SdlWindow::SyncSize(SdlWindowObject& w) {
    int width = 0, height = 0;
    SDL_GetWindowSize(w.sdl, &width, &height);
    w.width = width;
    w.height = height;
    w.invalid = true;
    ReportSize(w);
}

bool SdlWindow::PumpNative(bool wait) {
    if (!videoStarted_) return false;
    SDL_Event event;
    NoteEventsPumped();
    if (wait) {
        // Waits in short steps, so that a termination request is taken without another event.
        for (;;) {
            SDL_ClearError();
            if (SDL_WaitEventTimeout(&event, 100) != 0) {
                Translate(event);
                break;
            }
            if (*SDL_GetError() != '\0') return false; // no events can come
            if (TerminationRequestPending()) return true;
        }
    }
    while (SDL_PollEvent(&event))
        Translate(event);
    return true;
}

void SdlWindow::Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // The last window was closed, or the process was asked to end: close every window.
        for (auto& w : windows_)
            if (!w->destroyed) Queue(Message{w.get(), WM_CLOSE, 0, 0});
        return;
    case SDL_WINDOWEVENT: {
        SdlWindowObject* w = ByEventId(event.window.windowID);
        if (w == nullptr) return;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Queue(Message{w, WM_CLOSE, 0, 0});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            SyncSize(*w);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            ReportSize(*w, SIZE_MINIMIZED);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            SyncSize(*w);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            w->invalid = true;
            break;
        case SDL_WINDOWEVENT_MOVED:
            if (!w->fullscreen) {
                w->x = event.window.data1;
                w->y = event.window.data2;
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Activate(w);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Deactivate(w);
            break;
        default:
            break;
        }
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SdlWindowObject* w = ByEventId(event.key.windowID);
        if (w == nullptr) w = Sdl(active_);
        if (w == nullptr) return;
        KeyMessage km;
        if (!TranslateKeyEvent(event.key, km)) return;
        Queue(Message{w, km.message, km.wParam, km.lParam});
        return;
    }
    case SDL_TEXTINPUT: {
        SdlWindowObject* w = ByEventId(event.text.windowID);
        if (w == nullptr) w = Sdl(active_);
        if (w == nullptr) return;
        for (unsigned char c : Utf8ToCp1252(event.text.text))
            if (c >= 32) Queue(Message{w, WM_CHAR, c, 1});
        return;
    }
    case SDL_MOUSEMOTION: {
        SdlWindowObject* w = ByEventId(event.motion.windowID);
        if (w == nullptr) return;
        Queue(Message{w, WM_MOUSEMOVE, ModifierButtons(w->buttons),
                      MakeLParam(event.motion.x, event.motion.y)});
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        SdlWindowObject* w = ByEventId(event.button.windowID);
        if (w == nullptr) return;
        uint32_t mask = ButtonMask(event.button.button);
        if (mask == 0) return;
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (down)
            w->buttons |= mask;
        else
            w->buttons &= ~mask;
        uint32_t message = 0;
        switch (mask) {
        case MK_LBUTTON:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case MK_RBUTTON:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        default:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        }
        Queue(Message{w, message, ModifierButtons(w->buttons), MakeLParam(event.button.x, event.button.y)});
        return;
    }
    case SDL_MOUSEWHEEL: {
        SdlWindowObject* w = ByEventId(event.wheel.windowID);
        if (w == nullptr || event.wheel.y == 0) return;
        int delta = event.wheel.y * 120;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        WParam wp = (static_cast<WParam>(static_cast<uint16_t>(delta)) << 16) | ModifierButtons(w->buttons);
        // The wheel message carries screen coordinates.
        Queue(Message{w, WM_MOUSEWHEEL, wp, MakeLParam(w->x + mx, w->y + my)});
        return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_JOYBUTTONDOWN:
        // The pads are polled, not driven by these events; while a demo plays they still show
        // that someone is there.
        if (journal::Playing()) NoteUserPress();
        return;
    default:
        return;
    }
}

} // namespace platform::sdl2
