#include "platform/sdl2/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <dlfcn.h>

namespace platform::sdl2 {

namespace {
// The three Xlib calls the check needs, looked up in the library SDL itself has loaded (SDL loads
// it at run time too, so the program is not linked with it).
struct Xlib {
    using InternAtomFn = unsigned long (*)(void*, const char*, int);
    using DefaultRootWindowFn = unsigned long (*)(void*);
    using GetWindowPropertyFn = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long,
                                        unsigned long*, int*, unsigned long*, unsigned long*,
                                        unsigned char**);
    using FreeFn = int (*)(void*);
    InternAtomFn internAtom = nullptr;
    DefaultRootWindowFn defaultRootWindow = nullptr;
    GetWindowPropertyFn getWindowProperty = nullptr;
    FreeFn free = nullptr;
    bool ok = false;
};

const Xlib& TheXlib() {
    static const Xlib xlib = [] {
        Xlib x;
        void* lib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (lib == nullptr) lib = ::dlopen("libX11.so.6", RTLD_LAZY);
        if (lib == nullptr) return x;
        x.internAtom = reinterpret_cast<Xlib::InternAtomFn>(::dlsym(lib, "XInternAtom"));
        x.defaultRootWindow = reinterpret_cast<Xlib::DefaultRootWindowFn>(::dlsym(lib, "XDefaultRootWindow"));
        x.getWindowProperty = reinterpret_cast<Xlib::GetWindowPropertyFn>(::dlsym(lib, "XGetWindowProperty"));
        x.free = reinterpret_cast<Xlib::FreeFn>(::dlsym(lib, "XFree"));
        x.ok = x.internAtom && x.defaultRootWindow && x.getWindowProperty && x.free;
        return x;
    }();
    return xlib;
}
} // namespace

bool HasWindowManager(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    const Xlib& x = TheXlib();
    if (!x.ok) return true; // cannot tell: trust the full-screen request
    void* display = info.info.x11.display;
    // An EWMH window manager announces itself on the root window.
    const unsigned long check = x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", 1);
    if (check == 0) return false;
    unsigned long type = 0, items = 0, after = 0;
    int format = 0;
    unsigned char* data = nullptr;
    const int rc = x.getWindowProperty(display, x.defaultRootWindow(display), check, 0, 1, 0, 0 /*any type*/,
                                       &type, &format, &items, &after, &data);
    if (data != nullptr) x.free(data);
    return rc == 0 && type != 0 && items > 0;
}

} // namespace platform::sdl2
