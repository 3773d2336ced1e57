// Input devices over SDL2: the keyboard (keys numbered by DirectInput scan codes), the mouse
// (relative X/Y axes, the wheel, three buttons) and every SDL joystick as a game controller
// (absolute axes scaled to 0..65535, hats, buttons, and a constant-force effect through SDL's
// haptic API where the device has one). A scripted run (--script) drives the same devices: the
// scripted keyboard and mouse of HeadlessInput.h add their keys, buttons and movement.

#include "platform/InputDeviceBase.h"
#include "platform/KeyLatch.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/sdl2/ScanCodes.h"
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
    }
    return 1;
}

class SdlKeyboard : public BasicInputDevice {
  public:
    SdlKeyboard() {
        AddKeyboardKeys();
    }

  protected:
    uint32_t ReadObject(size_t object) override {
        const uint32_t scanCode = Objects()[object].dataOffset;
        const bool down = sdl2::ScanCodeDown(scanCode) || PollLatchedKeyPress(scanCode);
        return down || headless::IsKeyDown(scanCode) ? 0x80 : 0;
    }
};

class SdlMouse : public BasicInputDevice {
  public:
    SdlMouse() {
        AddObject({"X-axis", DIDFT_RELAXIS, 0, AxisKind::X, false});
        AddObject({"Y-axis", DIDFT_RELAXIS, 4, AxisKind::Y, false});
        AddObject({"Wheel", DIDFT_RELAXIS, 8, AxisKind::Z, false});
        AddObject({"Button 0", DIDFT_PSHBUTTON, 12, AxisKind::None, false});
        AddObject({"Button 1", DIDFT_PSHBUTTON, 13, AxisKind::None, false});
        AddObject({"Button 2", DIDFT_PSHBUTTON, 14, AxisKind::None, false});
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

class SdlForceEffect : public ForceEffect {
  public:
    SdlForceEffect(SDL_Haptic* haptic, int id, const SDL_HapticEffect& effect)
        : haptic_(haptic), id_(id), effect_(effect) {}
    ~SdlForceEffect() override { SDL_HapticDestroyEffect(haptic_, id_); }

    int32_t SetParameters(const int32_t* direction, int axisCount, int32_t magnitude, bool start) override {
        Fill(effect_, direction, axisCount, magnitude);
        if (SDL_HapticUpdateEffect(haptic_, id_, &effect_) != 0) return DIERR_GENERIC;
        if (start && SDL_HapticRunEffect(haptic_, id_, 1) != 0) return DIERR_GENERIC;
        return DI_OK;
    }
    int32_t Start(uint32_t iterations) override {
        return SDL_HapticRunEffect(haptic_, id_, iterations) == 0 ? DI_OK : DIERR_GENERIC;
    }
    int32_t Stop() override { return SDL_HapticStopEffect(haptic_, id_) == 0 ? DI_OK : DIERR_GENERIC; }

    static void Fill(SDL_HapticEffect& effect, const int32_t* direction, int axisCount, int32_t magnitude) {
        effect.type = SDL_HAPTIC_CONSTANT;
        effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
        effect.constant.direction.dir[0] = axisCount > 0 ? direction[0] : 0;
        effect.constant.direction.dir[1] = axisCount > 1 ? direction[1] : 0;
        effect.constant.direction.dir[2] = 0;
        effect.constant.length = SDL_HAPTIC_INFINITY;
        const int32_t m = std::clamp(magnitude, -10000, 10000);
        effect.constant.level = static_cast<Sint16>(m * 32767 / 10000);
    }

  private:
    SDL_Haptic* haptic_;
    int id_;
    SDL_HapticEffect effect_;
};

class SdlJoystick : public BasicInputDevice {
  public:
    explicit SdlJoystick(SDL_Joystick* joystick) : joystick_(joystick) {
        haptic_ = SDL_JoystickIsHaptic(joystick) == SDL_TRUE ? SDL_HapticOpenFromJoystick(joystick) : nullptr;
        if (haptic_ && !(SDL_HapticQuery(haptic_) & SDL_HAPTIC_CONSTANT)) {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
        static const char* const axisNames[] = {"X Axis",     "Y Axis",     "Z Axis",
                                                "X Rotation", "Y Rotation", "Z Rotation"};
        static const AxisKind axisKinds[] = {AxisKind::X,  AxisKind::Y,  AxisKind::Z,
                                             AxisKind::RX, AxisKind::RY, AxisKind::RZ};
        uint32_t offset = 0;
        axes_ = std::max(0, SDL_JoystickNumAxes(joystick));
        for (int i = 0; i < axes_; ++i) {
            InputObject o;
            if (i < 6) {
                o.name = axisNames[i];
                o.axis = axisKinds[i];
            } else {
                o.name = "Slider";
                o.axis = AxisKind::Slider;
            }
            o.type = DIDFT_ABSAXIS;
            o.dataOffset = offset;
            o.forceFeedbackActuator = haptic_ != nullptr && i < 2;
            offset += 4;
            AddObject(o, 0, 65535);
        }
        hats_ = std::max(0, SDL_JoystickNumHats(joystick));
        for (int i = 0; i < hats_; ++i) {
            InputObject o;
            o.name = hats_ == 1 ? std::string("Hat Switch") : "Hat Switch " + std::to_string(i);
            o.type = DIDFT_POV;
            o.dataOffset = offset;
            offset += 4;
            AddObject(o);
        }
        buttons_ = std::max(0, SDL_JoystickNumButtons(joystick));
        for (int i = 0; i < buttons_; ++i) {
            InputObject o;
            o.name = "Button " + std::to_string(i);
            o.type = DIDFT_PSHBUTTON;
            o.dataOffset = offset;
            offset += 1;
            AddObject(o);
        }
    }
    ~SdlJoystick() override {
        if (haptic_) SDL_HapticClose(haptic_);
        SDL_JoystickClose(joystick_);
    }

    int32_t SetAutoCenter(bool on) override {
        if (!haptic_) return DIERR_UNSUPPORTED;
        if (!(SDL_HapticQuery(haptic_) & SDL_HAPTIC_AUTOCENTER)) return DI_OK; // nothing to switch off
        return SDL_HapticSetAutocenter(haptic_, on ? 100 : 0) == 0 ? DI_OK : DIERR_GENERIC;
    }
    int32_t CreateConstantForce(const std::vector<uint32_t>& axisOffsets, const int32_t* direction,
                                int32_t magnitude, std::unique_ptr<ForceEffect>& effect) override {
        if (!haptic_) return DIERR_UNSUPPORTED;
        if (axisOffsets.empty()) return DIERR_INVALIDPARAM;
        SDL_HapticEffect e{};
        SdlForceEffect::Fill(e, direction, static_cast<int>(axisOffsets.size()), magnitude);
        const int id = SDL_HapticNewEffect(haptic_, &e);
        if (id < 0) return DIERR_GENERIC;
        effect = std::make_unique<SdlForceEffect>(haptic_, id, e);
        return DI_OK;
    }

  protected:
    bool Attached() const override { return SDL_JoystickGetAttached(joystick_) == SDL_TRUE; }
    void Refresh() override { SDL_JoystickUpdate(); }
    uint32_t ReadObject(size_t object) override {
        int i = static_cast<int>(object);
        if (i < axes_) return static_cast<uint32_t>(SDL_JoystickGetAxis(joystick_, i) + 32768);
        i -= axes_;
        if (i < hats_) return HatToDegrees(SDL_JoystickGetHat(joystick_, i));
        i -= hats_;
        if (i < buttons_) return SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
        return 0;
    }

  private:
    static uint32_t HatToDegrees(Uint8 hat) {
        switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return POV_CENTERED;
        }
    }

    SDL_Joystick* joystick_;
    SDL_Haptic* haptic_ = nullptr;
    int axes_ = 0, hats_ = 0, buttons_ = 0;
};

class SdlInputDevices : public InputDevices {
  public:
    bool Open() override {
        if (!open_) {
            joysticks_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
            haptics_ = joysticks_ && SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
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
        if (haptics_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        if (joysticks_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        haptics_ = joysticks_ = open_ = false;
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
        if (joysticks_) {
            const int count = SDL_NumJoysticks();
            for (int i = 0; i < count; ++i) {
                const char* name = SDL_JoystickNameForIndex(i);
                InputDeviceInstance d;
                d.name = name && *name ? name : "Joystick";
                d.deviceType = SDL_IsGameController(i) ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
                if (haptics_) {
                    if (SDL_Joystick* j = SDL_JoystickOpen(i)) {
                        if (SDL_JoystickIsHaptic(j) == SDL_TRUE) {
                            if (SDL_Haptic* h = SDL_HapticOpenFromJoystick(j)) {
                                d.forceFeedback = (SDL_HapticQuery(h) & SDL_HAPTIC_CONSTANT) != 0;
                                SDL_HapticClose(h);
                            }
                        }
                        SDL_JoystickClose(j);
                    }
                }
                devices.push_back(d);
                enumerated_.push_back(i);
            }
        }
        return true;
    }

    std::unique_ptr<InputDevice> CreateDevice(size_t index) override {
        if (index >= enumerated_.size()) return nullptr;
        const int which = enumerated_[index];
        if (which == -1) return std::make_unique<SdlKeyboard>();
        if (which == -2) return std::make_unique<SdlMouse>();
        SDL_Joystick* joystick = SDL_JoystickOpen(which);
        if (!joystick) return nullptr;
        return std::make_unique<SdlJoystick>(joystick);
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
    bool haptics_ = false;
    std::vector<int> enumerated_; // -1 keyboard, -2 mouse, else the SDL joystick index
    std::vector<SDL_Joystick*> positionJoysticks_;
};

} // namespace

InputDevices& SdlInputDevicesInstance() {
    static SdlInputDevices devices;
    return devices;
}

} // namespace platform
