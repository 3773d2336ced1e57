#include "platform/sdl2/DisplaySdl.h"

#include "platform/Stretch.h"
#include "platform/sdl2/SdlWindowAccess.h"

#include <SDL.h>

namespace platform::sdl2 {

bool SdlDisplay::Initialize() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // The plain framebuffer, as the window backend chooses (SdlWindow.cpp).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool SdlDisplay::TakeFullscreen(WindowHandle window) {
    if (!DisplayBase::TakeFullscreen(window)) return false;
    // Without a window manager (a bare X server) the full-screen request leaves the window where
    // it was: cover the screen by hand as well. With one, this changes nothing.
    if (SDL_Window* native = SdlWindowOf(window)) {
        const int index = SDL_GetWindowDisplayIndex(native);
        SDL_Rect bounds;
        if (index >= 0 && SDL_GetDisplayBounds(index, &bounds) == 0) {
            SDL_SetWindowPosition(native, bounds.x, bounds.y);
            SDL_SetWindowSize(native, bounds.w, bounds.h);
        }
    }
    return true;
}

bool SdlDisplay::RestorePrimary() {
    SDL_Window* native = SdlWindowOf(window_);
    return native && SDL_GetWindowSurface(native) != nullptr;
}

SurfaceResult SdlDisplay::Show(const PixelSource& page) {
    SDL_Window* native = SdlWindowOf(window_);
    if (!native) return SurfaceResult::Failed;
    SDL_Surface* surface = SDL_GetWindowSurface(native);
    if (!surface || surface->w <= 0 || surface->h <= 0) return SurfaceResult::Lost;
    const int w = surface->w, h = surface->h;
    const Uint32 f = surface->format->format;
    bool ok;
    if (f == SDL_PIXELFORMAT_XRGB8888 || f == SDL_PIXELFORMAT_ARGB8888) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return SurfaceResult::Busy;
        ok = StretchFitXrgb(page, static_cast<uint32_t*>(surface->pixels), w, h, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        scratch_.resize(static_cast<size_t>(w) * h);
        ok = StretchFitXrgb(page, scratch_.data(), w, h, w * 4);
        if (ok) {
            if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return SurfaceResult::Busy;
            ok = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_XRGB8888, scratch_.data(), w * 4, f, surface->pixels,
                                   surface->pitch) == 0;
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        }
    }
    if (!ok) return SurfaceResult::Failed;
    // A window surface that went stale (the window was resized) is fetched again by the restore.
    return SDL_UpdateWindowSurface(native) == 0 ? SurfaceResult::Ok : SurfaceResult::Lost;
}

} // namespace platform::sdl2
