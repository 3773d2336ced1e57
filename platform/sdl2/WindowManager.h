#pragma once
// Whether a window manager looks after the SDL window's screen. Without one (a bare X server)
// nobody acts on a full-screen request, and the program has to cover the screen itself.

struct SDL_Window;

namespace platform::sdl2 {

// True under Wayland and other systems whose compositor always places windows, and on X11 when an
// EWMH window manager runs. False on an X server without one.
bool HasWindowManager(SDL_Window* window);

} // namespace platform::sdl2
