// The page's events, recorded as they come (between two loop passes) for the window's pump.
#include "platform/web/WebEvents.h"

#include "platform/Cp1252.h"
#include "platform/KeyLatch.h"
#include "platform/web/WebWindow.h"

#include <emscripten/html5.h>

#include <array>
#include <cstring>

namespace platform::web {

namespace {

const char* const kCanvas = "#canvas";

struct PageState {
    std::vector<PageEvent> events;
    std::array<bool, 256> keys{};
    uint64_t keyRevision = 0;
    uint32_t buttons = 0;
    uint32_t pressed = 0; // buttons pressed since the mouse was last polled
    int mouseX = 0, mouseY = 0;
    int32_t movedX = 0, movedY = 0, wheel = 0;
    bool listening = false;
};

PageState& State() {
    static PageState state;
    return state;
}

void Push(const PageEvent& event) {
    // A page that is not read for a long while (a hidden tab) keeps only the newest records.
    auto& events = State().events;
    if (events.size() > 4096) events.erase(events.begin(), events.begin() + 1024);
    events.push_back(event);
}

// Browser keys that stay the browser's: developer tools, reload with Ctrl+R, and the tab and window
// keys. F5 is the editor's test play, so it does not reload the page.
bool LeftToBrowser(const EmscriptenKeyboardEvent& e) {
    if (std::strcmp(e.code, "F12") == 0) return true;
    if (e.ctrlKey || e.metaKey) {
        static const char* const kKeys[] = {"KeyR", "KeyW", "KeyT", "KeyN", "KeyL", "KeyQ", "Tab"};
        for (const char* k : kKeys)
            if (std::strcmp(e.code, k) == 0) return true;
    }
    return false;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    PageState& s = State();
    const uint32_t scanCode = ScanCodeOfKeyCode(e->code);
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (scanCode != 0) {
        if (down && !e->repeat) {
            // A key pressed and let go before the next pass is still seen by that pass's polls.
            LatchKeyPress(scanCode);
            if (e->altKey) LatchKeyHeld(s.keys[0xB8] ? 0xB8 : 0x38);
            if (e->ctrlKey) LatchKeyHeld(s.keys[0x9D] ? 0x9D : 0x1D);
            if (e->shiftKey) LatchKeyHeld(s.keys[0x36] ? 0x36 : 0x2A);
        }
        if (s.keys[scanCode] != down) {
            s.keys[scanCode] = down;
            ++s.keyRevision;
        }
        PageEvent ev;
        ev.kind = PageEvent::Key;
        ev.scanCode = scanCode;
        ev.down = down;
        ev.repeat = e->repeat != 0;
        Push(ev);
    }
    // Typed characters, for the console: one printable character, not a shortcut.
    if (down && !e->ctrlKey && !e->metaKey && !e->altKey) {
        const std::string text = Utf8ToCp1252(e->key);
        if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 32 && std::strlen(e->key) <= 4) {
            PageEvent ev;
            ev.kind = PageEvent::Char;
            ev.scanCode = static_cast<unsigned char>(text[0]);
            Push(ev);
        }
    }
    return scanCode != 0 && !LeftToBrowser(*e);
}

// Canvas pixels of a point given in the canvas element's CSS pixels.
void ToCanvas(long cssX, long cssY, int& x, int& y) {
    double cssW = 0, cssH = 0;
    int w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    x = cssW > 0 ? static_cast<int>(cssX * w / cssW) : static_cast<int>(cssX);
    y = cssH > 0 ? static_cast<int>(cssY * h / cssH) : static_cast<int>(cssY);
}

int ButtonIndex(unsigned short button) {
    // The page numbers the buttons left, middle, right.
    return button == 0 ? 0 : button == 2 ? 1 : button == 1 ? 2 : -1;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    PageState& s = State();
    PageEvent ev;
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        // Heard on the whole window (a drag may end outside the canvas): where the mouse was last
        // seen over the canvas.
        ev.x = s.mouseX;
        ev.y = s.mouseY;
    } else {
        ToCanvas(e->targetX, e->targetY, ev.x, ev.y);
    }
    ev.shift = e->shiftKey;
    ev.ctrl = e->ctrlKey;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        s.movedX += static_cast<int32_t>(e->movementX);
        s.movedY += static_cast<int32_t>(e->movementY);
        s.mouseX = ev.x;
        s.mouseY = ev.y;
        ev.kind = PageEvent::MouseMove;
        ev.buttons = s.buttons;
        Push(ev);
        return false;
    }
    const int b = ButtonIndex(e->button);
    if (b < 0) return false;
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    if (!down && !(s.buttons & (1u << b))) return false; // a release of a press made elsewhere
    s.mouseX = ev.x;
    s.mouseY = ev.y;
    if (down) {
        s.buttons |= 1u << b;
        s.pressed |= 1u << b;
    }
    else
        s.buttons &= ~(1u << b);
    ev.kind = PageEvent::MouseButton;
    ev.buttons = s.buttons;
    ev.down = down;
    ev.button = b;
    Push(ev);
    return true;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    if (e->deltaY == 0) return false;
    const int notches = e->deltaY < 0 ? 1 : -1;
    State().wheel += notches * 120;
    PageEvent ev;
    ev.kind = PageEvent::Wheel;
    ev.buttons = State().buttons;
    ev.shift = e->mouse.shiftKey;
    ev.ctrl = e->mouse.ctrlKey;
    ev.y = notches;
    Push(ev);
    return true;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    PageState& s = State();
    if (type == EMSCRIPTEN_EVENT_BLUR) {
        // Keys held while the page lost the keyboard never report their release.
        s.keys.fill(false);
        ++s.keyRevision;
        s.buttons = 0;
    }
    PageEvent ev;
    ev.kind = type == EMSCRIPTEN_EVENT_BLUR ? PageEvent::Blur : PageEvent::Focus;
    Push(ev);
    return false;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) TheWebWindow().PageHidden();
    return false;
}

EM_BOOL OnFullscreen(int, const EmscriptenFullscreenChangeEvent* e, void*) {
    if (!e->isFullscreen) {
        PageEvent ev;
        ev.kind = PageEvent::FullscreenLeft;
        Push(ev);
    }
    return false;
}

} // namespace

void ListenToPage() {
    PageState& s = State();
    if (s.listening) return;
    s.listening = true;
    const char* const win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(win, nullptr, true, OnKey);
    emscripten_set_keyup_callback(win, nullptr, true, OnKey);
    emscripten_set_mousedown_callback(kCanvas, nullptr, true, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, true, OnMouse);
    emscripten_set_mouseup_callback(win, nullptr, true, OnMouse);
    emscripten_set_wheel_callback(kCanvas, nullptr, true, OnWheel);
    emscripten_set_focus_callback(win, nullptr, true, OnFocus);
    emscripten_set_blur_callback(win, nullptr, true, OnFocus);
    emscripten_set_visibilitychange_callback(nullptr, true, OnVisibility);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, OnFullscreen);
}

std::vector<PageEvent> TakePageEvents() {
    std::vector<PageEvent> out;
    out.swap(State().events);
    return out;
}

bool PageEventsWaiting() {
    return !State().events.empty();
}

bool KeyHeld(uint32_t scanCode) {
    return scanCode < 256 && State().keys[scanCode];
}
bool AltHeld() {
    return KeyHeld(0x38) || KeyHeld(0xB8);
}
bool CtrlHeld() {
    return KeyHeld(0x1D) || KeyHeld(0x9D);
}
uint32_t MouseButtonsHeld() {
    return State().buttons;
}
uint32_t TakeMouseButtonsPressed() {
    const uint32_t pressed = State().pressed;
    State().pressed = 0;
    return pressed;
}
int MouseX() {
    return State().mouseX;
}
int MouseY() {
    return State().mouseY;
}
int32_t MouseMovedX() {
    return State().movedX;
}
int32_t MouseMovedY() {
    return State().movedY;
}
int32_t WheelTotal() {
    return State().wheel;
}
uint64_t KeyRevision() {
    return State().keyRevision;
}

} // namespace platform::web
