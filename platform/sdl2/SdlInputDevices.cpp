// Input devices over SDL2: the keyboard (keys numbered by DirectInput scan codes), the mouse
// (relative X/Y axes, the wheel, three buttons) and two game-pad places that pads plugged in at
// any time fill (SdlGamepads.h). A scripted run (--script) drives the same devices: the
// scripted keyboard and mouse of HeadlessInput.h add their keys, buttons and movement.

#include "platform/Gamepad.h"
#include "platform/InputDeviceBase.h"
#include "platform/KeyLatch.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/sdl2/ScanCodes.h"
#include "platform/sdl2/SdlGamepads.h"
#include "platform/sdl2/SdlWindowAccess.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace platform {

namespace {

// Wheel movement arrives only as events: a watch adds it up, in DirectInput's units (120 a notch).
int32_t g_wheelTotal = 0;
bool g_wheelWatch = false;

int WheelWatch(void*, SDL_Event* event) {
    if (event->type == SDL_MOUSEWHEEL) {
        int y = event->wheel.y;
        if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        g_wheelTotal += y * WHEEL_DELTA;
    } else if (event->type == SDL_KEYDOWN && event->key.repeat == 0) {
        const uint32_t scanCode = sdl2::ScanCodeFromSdl(event->key.keysym.scancode);
        // A key pressed and released within one message pump is up again when the poll reads the
        // keyboard state: the latch keeps the press for the polls of a whole loop pass.
        LatchKeyPress(scanCode);
        // The modifiers held with it belong to the same chord, even if they are let go before
        // the next poll.
        static const struct {
            Uint16 mod;
            uint32_t scanCode;
        } kModifiers[] = {{KMOD_LALT, 0x38},  {KMOD_RALT, 0xB8},   {KMOD_LCTRL, 0x1D},
                          {KMOD_RCTRL, 0x9D}, {KMOD_LSHIFT, 0x2A}, {KMOD_RSHIFT, 0x36}};
        for (const auto& m : kModifiers)
            if (event->key.keysym.mod & m.mod) LatchKeyHeld(m.scanCode);
    }
    return 1;
}

class SdlKeyboard : public BasicInputDevice {
  public:
    SdlKeyboard() { AddKeyboardKeys(); }

  protected:
    // The keys read the same again while no events were pumped, no latch changed (a poll that
    // marks a latch as seen changes it too) and no scripted key moved. Never 0 (0: unknown).
    uint64_t StateVersion() const override {
        return 1 + sdl2::EventPumps() + KeyLatchRevision() + headless::InputVersion();
    }
    uint32_t ReadObject(size_t object) override {
        const uint32_t scanCode = Objects()[object].dataOffset;
        const bool downNow = sdl2::ScanCodeDown(scanCode) || headless::IsKeyDown(scanCode);
        return PollKeyState(scanCode, downNow) ? 0x80 : 0;
    }
};

class SdlMouse : public BasicInputDevice {
  public:
    SdlMouse() {
        AddMouseObjects();
        SDL_GetRelativeMouseState(nullptr, nullptr); // start counting from now
    }

  protected:
    void Refresh() override {
        int dx = 0, dy = 0;
        SDL_GetRelativeMouseState(&dx, &dy);
        x_ += dx;
        y_ += dy;
        buttons_ = SDL_GetMouseState(nullptr, nullptr);
        for (int b = 0; b < 3; ++b)
            if (headless::IsMouseButtonDown(b))
                buttons_ |= b == 0 ? SDL_BUTTON_LMASK : b == 1 ? SDL_BUTTON_RMASK : SDL_BUTTON_MMASK;
        headless::ScriptedMotion(scriptX_, scriptY_, scriptWheel_);
    }
    uint32_t ReadObject(size_t object) override {
        switch (object) {
        case 0:
            return static_cast<uint32_t>(x_ + scriptX_);
        case 1:
            return static_cast<uint32_t>(y_ + scriptY_);
        case 2:
            return static_cast<uint32_t>(g_wheelTotal + scriptWheel_);
        case 3:
            return (buttons_ & SDL_BUTTON_LMASK) ? 0x80 : 0;
        case 4:
            return (buttons_ & SDL_BUTTON_RMASK) ? 0x80 : 0;
        case 5:
            return (buttons_ & SDL_BUTTON_MMASK) ? 0x80 : 0;
        default:
            return 0;
        }
    }

  private:
    int32_t x_ = 0, y_ = 0;
    int32_t scriptX_ = 0, scriptY_ = 0, scriptWheel_ = 0; // scripted movement, running totals
    uint32_t buttons_ = 0;
};

class SdlInputDevices : public InputDevices {
  public:
    bool Open() override {
        if (!open_) {
            joysticks_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
            pads_ = sdl2::OpenGamepads();
            if (!g_wheelWatch) {
                SDL_AddEventWatch(WheelWatch, nullptr);
                g_wheelWatch = true;
            }
            open_ = true;
        }
        return true; // keyboard and mouse are always there
    }
    void Close() override {
        if (!open_) return;
        if (g_wheelWatch) {
            SDL_DelEventWatch(WheelWatch, nullptr);
            g_wheelWatch = false;
        }
        if (pads_) sdl2::CloseGamepads();
        if (joysticks_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        pads_ = joysticks_ = open_ = false;
        enumerated_.clear();
    }

    bool EnumDevices(std::vector<InputDeviceInstance>& devices) override {
        if (!open_) return false;
        enumerated_.clear();
        devices.clear();
        devices.push_back({"Keyboard", DI8DEVTYPE_KEYBOARD, false});
        enumerated_.push_back(-1);
        devices.push_back({"Mouse", DI8DEVTYPE_MOUSE, false});
        enumerated_.push_back(-2);
        // The pad places always exist, so that the virtual keys stay numbered alike with and
        // without pads; pads come and go inside them.
        if (pads_) {
            for (int place = 0; place < kPadPlaces; ++place) {
                devices.push_back({sdl2::GamepadPlaceName(place), DI8DEVTYPE_GAMEPAD, false});
                enumerated_.push_back(-3 - place);
            }
        }
        return true;
    }

    std::unique_ptr<InputDevice> CreateDevice(size_t index) override {
        if (index >= enumerated_.size()) return nullptr;
        const int which = enumerated_[index];
        if (which == -1) return std::make_unique<SdlKeyboard>();
        if (which == -2) return std::make_unique<SdlMouse>();
        return sdl2::CreateGamepadPlace(-3 - which);
    }

    // SDL does not expose the desktop's repeat settings; these are the Windows defaults
    // (a 500 ms delay and the fastest rate).
    int KeyboardDelay() override { return 1; }
    int KeyboardSpeed() override { return 31; }
    bool MouseButtonsSwapped() override { return false; }

    uint32_t ScanCodeToVirtualKey(uint32_t scanCode) override {
        if (scanCode == 0 || scanCode >= 128) return 0;
        for (SDL_Scancode s : sdl2::SdlScancodesFor(scanCode)) {
            if (uint32_t vk = sdl2::LayoutVirtualKey(s)) return vk;
        }
        return UsScanCodeToVirtualKey(scanCode);
    }

    bool IsActiveWindow(WindowHandle window) override {
        if (window == nullptr) return false;
        // Video drivers without a screen (dummy, offscreen) give no window the focus: there the
        // program's window is the only one and counts as active.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0))
            return true;
        SDL_Window* focus = SDL_GetKeyboardFocus();
        if (focus == nullptr) return false;
        SDL_Window* own = SdlWindowOf(window);
        // A handle of another backend: this program's windows are the only SDL windows.
        return own == nullptr || own == focus;
    }

    bool GetCursorPos(WindowHandle window, int& x, int& y) override {
        if (headless::MousePlaced()) {
            // A script has placed the cursor (in client coordinates of the program's window).
            x = headless::MouseX();
            y = headless::MouseY();
            return true;
        }
        SDL_Window* w = window != nullptr ? SdlWindowOf(window) : nullptr;
        if (window != nullptr && w == nullptr) w = SDL_GetMouseFocus();
        if (window != nullptr && w == nullptr) w = SDL_GetKeyboardFocus();
        // While the pointer is over the window, SDL's window-relative state follows every motion
        // event. The global state is not always refreshed on motion (X11 without raw pointer
        // events, as under Xvfb, updates it only when a button changes), so it would put a stale
        // position over the one the move messages reported.
        if (w != nullptr && SDL_GetMouseFocus() == w) {
            SDL_GetMouseState(&x, &y);
            return true;
        }
        int gx = 0, gy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        x = gx;
        y = gy;
        if (window == nullptr) return true;
        if (w == nullptr) {
            SDL_GetMouseState(&x, &y); // last known position over the window
            return true;
        }
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(w, &wx, &wy);
        x = gx - wx;
        y = gy - wy;
        return true;
    }

    uint32_t AsyncMouseButtons() override {
        // The buttons as the window's events left them while the pointer is over one of ours
        // (the global state may be stale, as above).
        const Uint32 b = SDL_GetMouseFocus() != nullptr ? SDL_GetMouseState(nullptr, nullptr)
                                                        : SDL_GetGlobalMouseState(nullptr, nullptr);
        uint32_t r = 0;
        if ((b & SDL_BUTTON_LMASK) || headless::IsMouseButtonDown(0)) r |= 1;
        if ((b & SDL_BUTTON_RMASK) || headless::IsMouseButtonDown(1)) r |= 2;
        if ((b & SDL_BUTTON_MMASK) || headless::IsMouseButtonDown(2)) r |= 4;
        return r;
    }

    uint32_t JoystickCount() override {
        if (!open_) Open();
        return joysticks_ ? 16 : 0; // the multimedia driver supports 16 ids
    }

    uint32_t JoystickPos(uint32_t id, JoystickPosition& position) override {
        if (id >= 16) return JOYERR_PARMS;
        if (!joysticks_ || static_cast<int>(id) >= SDL_NumJoysticks()) return JOYERR_UNPLUGGED;
        SDL_Joystick* j = OpenForPosition(id);
        if (!j) return JOYERR_UNPLUGGED;
        SDL_JoystickUpdate();
        auto axis = [&](int i) -> uint32_t {
            return i < SDL_JoystickNumAxes(j) ? static_cast<uint32_t>(SDL_JoystickGetAxis(j, i) + 32768)
                                              : 32768;
        };
        position.x = axis(0);
        position.y = axis(1);
        position.z = axis(2);
        position.buttons = 0;
        const int buttons = std::min(32, SDL_JoystickNumButtons(j));
        for (int i = 0; i < buttons; ++i)
            if (SDL_JoystickGetButton(j, i)) position.buttons |= 1u << i;
        return JOYERR_NOERROR;
    }

  private:
    SDL_Joystick* OpenForPosition(uint32_t id) {
        if (positionJoysticks_.size() <= id) positionJoysticks_.resize(id + 1, nullptr);
        SDL_Joystick*& j = positionJoysticks_[id];
        if (j && SDL_JoystickGetAttached(j) != SDL_TRUE) {
            SDL_JoystickClose(j);
            j = nullptr;
        }
        if (!j) j = SDL_JoystickOpen(static_cast<int>(id));
        return j;
    }

    bool open_ = false;
    bool joysticks_ = false;
    bool pads_ = false;
    std::vector<int> enumerated_; // -1 keyboard, -2 mouse, -3 - n pad place n
    std::vector<SDL_Joystick*> positionJoysticks_;
};

} // namespace

InputDevices& SdlInputDevicesInstance() {
    static SdlInputDevices devices;
    return devices;
}

} // namespace platform
