#pragma once
// What the page tells the program between two loop passes: keys, mouse, focus and full screen.
// Browser callbacks only record here; the window's pump turns the records into window messages
// inside the loop pass, and the input devices read the held keys and buttons. The page being
// hidden is the exception: a hidden page gets no further frames and may be closed without another
// word, so the window tells its program at once (WebWindow::PageHidden).

#include <cstdint>
#include <vector>

namespace platform::web {

struct PageEvent {
    enum Kind { Key, Char, MouseMove, MouseButton, Wheel, Focus, Blur, FullscreenLeft };
    Kind kind = Key;
    uint32_t scanCode = 0; // Key: DirectInput scan code; Char: the character (Windows-1252)
    bool down = false;     // Key, MouseButton
    bool repeat = false;   // Key
    int button = 0;        // MouseButton: 0 left, 1 right, 2 middle
    int x = 0, y = 0;      // MouseMove, MouseButton: canvas pixels; Wheel: y notches (up positive)
    uint32_t buttons = 0;  // mouse events: the buttons held after this event (bit 0 left, 1 right, 2 middle)
    bool shift = false, ctrl = false; // mouse events: the modifiers held
};

// Registers the page's callbacks (once).
void ListenToPage();
// Takes the records made since the last call.
std::vector<PageEvent> TakePageEvents();
// Whether a records are waiting.
bool PageEventsWaiting();

// The keys and buttons as the page's events left them.
bool KeyHeld(uint32_t scanCode);
bool AltHeld();
bool CtrlHeld();
uint32_t MouseButtonsHeld(); // bit 0 left, 1 right, 2 middle
// The buttons pressed since the last call (as the key latch does for keys, so that a click
// between two polls of the mouse is still seen).
uint32_t TakeMouseButtonsPressed();
int MouseX();                // canvas pixels
int MouseY();
int32_t MouseMovedX(); // running totals of movement
int32_t MouseMovedY();
int32_t WheelTotal(); // 120 a notch
// Counts every change of the held keys, for the keyboard's state version.
uint64_t KeyRevision();

// The DirectInput scan code of a KeyboardEvent.code ("KeyA", "ArrowLeft"); 0 for none.
uint32_t ScanCodeOfKeyCode(const char* code);

} // namespace platform::web
