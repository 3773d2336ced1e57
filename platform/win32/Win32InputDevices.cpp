// Input devices on Windows: the keyboard from the window's key messages (keys numbered by
// DirectInput scan codes), the mouse from raw input (or the cursor), the buttons and the wheel
// messages, two game-pad places that XInput pads fill at any time (XInputPlaces.h), and other
// joysticks through the multimedia joystick calls. A scripted run (--script) adds the scripted
// keyboard and mouse of HeadlessInput.h, as on the SDL backend.

#include "platform/Gamepad.h"
#include "platform/InputDeviceBase.h"
#include "platform/KeyLatch.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/win32/MessageInput.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/XInputPlaces.h"
#include "platform/win32/Win32Api.h"

#include <mmsystem.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

class Win32Keyboard : public BasicInputDevice {
  public:
    Win32Keyboard() { AddKeyboardKeys(); }

  protected:
    // The low byte of the object's data offset is its scan code. A key held by the user or by the
    // script counts as down, and the answer of PollKeyState, not downNow itself, is what gets
    // reported. 0x80 is DirectInput's pressed bit.
    uint32_t ReadObject(size_t object) override {
        const uint32_t scanCode = Objects()[object].dataOffset & 0xFF;
        const bool downNow = win32::MessageKeyDown(scanCode) || headless::IsKeyDown(scanCode);
        return PollKeyState(scanCode, downNow) ? 0x80 : 0;
    }
};

// The physical mouse buttons now: bit 0 left, bit 1 right, bit 2 middle.
uint32_t PhysicalButtons() {
    // GetAsyncKeyState ignores the user's button swap, so it is applied here: with the buttons
    // swapped, holding the right-hand one gives 1 and the left-hand one 2.
    const bool swapped = ::GetSystemMetrics(SM_SWAPBUTTON) != 0;
    const bool primary = (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
    const bool secondary = (::GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0;
    uint32_t r = 0;
    if (swapped ? secondary : primary) r |= 1;
    if (swapped ? primary : secondary) r |= 2;
    if (::GetAsyncKeyState(VK_MBUTTON) & 0x8000) r |= 4;
    // Scripted buttons are added after the swap, so scripted button 0 sets bit 0 whatever the
    // user's setting.
    for (int b = 0; b < 3; ++b)
        if (headless::IsMouseButtonDown(b)) r |= 1u << b;
    return r;
}

// Keeps running totals of movement: Refresh adds what has changed since the previous call, and
// ReadObject returns the totals, not the latest step. The cursor position and the raw counters are
// taken at construction, so earlier movement is not counted.
class Win32Mouse : public BasicInputDevice {
  public:
    Win32Mouse() {
        AddMouseObjects();
        ::GetCursorPos(&last_);
    }

  protected:
    void Refresh() override {
        // Movement as raw input reports it; without raw input, the cursor's movement on the screen.
        POINT p;
        if (::GetCursorPos(&p)) {
            if (!win32::RawMotionSeen()) {
                x_ += p.x - last_.x;
                y_ += p.y - last_.y;
            }
            // Updated even when raw input supplies the movement, so a later cursor difference
            // never spans more than the time since the last successful read.
            last_ = p;
        }
        if (win32::RawMotionSeen()) {
            // The raw counters are totals too: going from 25 to 40 adds 15 to x_.
            x_ += win32::RawMotionX() - rawX_;
            y_ += win32::RawMotionY() - rawY_;
        }
        rawX_ = win32::RawMotionX();
        rawY_ = win32::RawMotionY();
        buttons_ = PhysicalButtons();
        // Scripted movement stays apart from x_ and y_ and is joined to them only in ReadObject.
        headless::ScriptedMotion(scriptX_, scriptY_, scriptWheel_);
    }
    uint32_t ReadObject(size_t object) override {
        switch (object) {
        case 0:
            return static_cast<uint32_t>(x_ + scriptX_);
        case 1:
            return static_cast<uint32_t>(y_ + scriptY_);
        case 2:
            return static_cast<uint32_t>(win32::WheelTotal() + scriptWheel_);
        // Objects 3 to 5 are bits 0 to 2 of buttons_; object 4 tests bit 1, the right button.
        case 3:
        case 4:
        case 5:
            return (buttons_ & (1u << (object - 3))) ? 0x80 : 0;
        default:
            return 0;
        }
    }

  private:
    POINT last_{};
    int32_t rawX_ = win32::RawMotionX(), rawY_ = win32::RawMotionY();
    int32_t x_ = 0, y_ = 0;
    int32_t scriptX_ = 0, scriptY_ = 0, scriptWheel_ = 0;
    uint32_t buttons_ = 0;
};

// A joystick of the multimedia joystick driver: its axes, its hat when it has one, its buttons.
class WinmmJoystick : public BasicInputDevice {
  public:
    // Objects are added as axes, then the hat, then buttons, and ReadObject counts through them in
    // that order, so both must change together. Axes and hat take four bytes each and a button
    // one: with four axes and a hat, the hat is at offset 16 and the first button at 20.
    WinmmJoystick(UINT id, const JOYCAPSW& caps) : id_(id) {
        // Six is the size of the name, kind and range tables; a driver reporting more must not
        // index past them.
        axes_ = std::clamp<int>(static_cast<int>(caps.wNumAxes), 2, 6);
        static const char* const axisNames[] = {"X Axis", "Y Axis", "Z Axis", "Z Rotation", "U Axis", "V Axis"};
        static const AxisKind axisKinds[] = {AxisKind::X, AxisKind::Y, AxisKind::Z, AxisKind::RZ, AxisKind::Slider, AxisKind::Slider};
        uint32_t offset = 0;
        for (int i = 0; i < axes_; ++i, offset += 4)
            AddObject({axisNames[i], DIDFT_ABSAXIS, offset, axisKinds[i], false}, 0, 65535);
        hat_ = (caps.wCaps & JOYCAPS_HASPOV) != 0;
        if (hat_) {
            AddObject({"Hat Switch", DIDFT_POV, offset, AxisKind::None, false});
            offset += 4;
        }
        // dwButtons is a 32-bit mask, one bit per button.
        buttons_ = std::min<int>(32, static_cast<int>(caps.wNumButtons));
        for (int i = 0; i < buttons_; ++i)
            AddObject({"Button " + std::to_string(i), DIDFT_PSHBUTTON, offset++, AxisKind::None, false});
        min_[0] = caps.wXmin, max_[0] = caps.wXmax;
        min_[1] = caps.wYmin, max_[1] = caps.wYmax;
        min_[2] = caps.wZmin, max_[2] = caps.wZmax;
        min_[3] = caps.wRmin, max_[3] = caps.wRmax;
        min_[4] = caps.wUmin, max_[4] = caps.wUmax;
        min_[5] = caps.wVmin, max_[5] = caps.wVmax;
    }

  protected:
    // Asks for the buttons only; the data is dropped, as just the success of the call matters.
    bool Attached() const override {
        JOYINFOEX info{};
        info.dwSize = sizeof(info);
        info.dwFlags = JOY_RETURNBUTTONS;
        return ::joyGetPosEx(id_, &info) == JOYERR_NOERROR;
    }
    void Refresh() override {
        info_ = JOYINFOEX{};
        info_.dwSize = sizeof(info_);
        info_.dwFlags = JOY_RETURNALL;
        if (::joyGetPosEx(id_, &info_) != JOYERR_NOERROR) {
            info_ = JOYINFOEX{};
            // A zero angle would mean the hat pushed forward, so the centred value has to be set
            // explicitly after clearing.
            info_.dwPOV = JOY_POVCENTERED;
        }
    }
    uint32_t ReadObject(size_t object) override {
        int i = static_cast<int>(object);
        if (i < axes_) {
            // Same order as the range tables filled in the constructor.
            const DWORD values[] = {info_.dwXpos, info_.dwYpos, info_.dwZpos, info_.dwRpos, info_.dwUpos, info_.dwVpos};
            // Scaled to 0..65535 from the driver's own range.
            const DWORD lo = min_[i], hi = max_[i] > min_[i] ? max_[i] : min_[i] + 1;
            // An empty or reversed range is widened to one step above, which keeps the divisor
            // from being zero. With a range of 1000 to 3000, a reading of 2000 gives 1000 * 65535
            // / 2000 = 32767; the product is 64-bit so that wide ranges do not overflow.
            const DWORD v = std::clamp(values[i], lo, hi);
            return static_cast<uint32_t>((static_cast<uint64_t>(v - lo) * 65535u) / (hi - lo));
        }
        // From here i counts past the axes, then past the hat: with four axes and a hat, object 4
        // is the hat and object 5 becomes button 0.
        i -= axes_;
        if (hat_) {
            // Hat angles are hundredths of a degree, so 35999 is the largest real one.
            if (i == 0) return info_.dwPOV == JOY_POVCENTERED || info_.dwPOV > 35999 ? POV_CENTERED : info_.dwPOV;
            --i;
        }
        if (i < buttons_) return (info_.dwButtons & (1u << i)) ? 0x80 : 0;
        return 0;
    }

  private:
    UINT id_;
    int axes_ = 2, buttons_ = 0;
    bool hat_ = false;
    DWORD min_[6] = {}, max_[6] = {};
    JOYINFOEX info_{};
};

// Callers open it, enumerate, then create devices by their index in that last enumeration. Closing
// empties the list, after which CreateDevice returns null until the next enumeration.
class Win32InputDevices : public InputDevices {
  public:
    bool Open() override {
        open_ = true;
        return true; // keyboard and mouse are always there
    }
    void Close() override {
        open_ = false;
        enumerated_.clear();
    }

    // Both lists grow in step, so a position in devices is the index CreateDevice expects. An
    // entry added to one must be added to the other.
    bool EnumDevices(std::vector<InputDeviceInstance>& devices) override {
        if (!open_) return false;
        enumerated_.clear();
        devices.clear();
        devices.push_back({"Keyboard", DI8DEVTYPE_KEYBOARD, false});
        enumerated_.push_back({Kind::Keyboard, 0});
        devices.push_back({"Mouse", DI8DEVTYPE_MOUSE, false});
        enumerated_.push_back({Kind::Mouse, 0});
        // The pad places always exist, so that the virtual keys stay numbered alike with and
        // without pads; XInput pads come and go inside them.
        for (int place = 0; place < kPadPlaces; ++place) {
            devices.push_back({win32::XInputPlaceName(place), DI8DEVTYPE_GAMEPAD, false});
            enumerated_.push_back({Kind::Pad, static_cast<DWORD>(place)});
        }
        // XInput pads also show up as multimedia joysticks; those are listed only without them.
        if (!win32::AnyXInputPad()) {
            // joyGetNumDevs counts the joysticks the driver supports, not those attached, so an id
            // is listed only if its position can also be read.
            const UINT count = std::min<UINT>(::joyGetNumDevs(), 16);
            for (UINT id = 0; id < count; ++id) {
                JOYCAPSW caps{};
                if (::joyGetDevCapsW(id, &caps, sizeof(caps)) != JOYERR_NOERROR) continue;
                JOYINFOEX info{};
                info.dwSize = sizeof(info);
                info.dwFlags = JOY_RETURNBUTTONS;
                if (::joyGetPosEx(id, &info) != JOYERR_NOERROR) continue;
                std::string name = win32::Narrow(caps.szPname);
                devices.push_back({name.empty() ? "Joystick" : name, DI8DEVTYPE_JOYSTICK, false});
                enumerated_.push_back({Kind::Joystick, id});
            }
        }
        return true;
    }

    std::unique_ptr<InputDevice> CreateDevice(size_t index) override {
        if (index >= enumerated_.size()) return nullptr;
        const Entry e = enumerated_[index];
        switch (e.kind) {
        case Kind::Keyboard:
            return std::make_unique<Win32Keyboard>();
        case Kind::Mouse:
            return std::make_unique<Win32Mouse>();
        case Kind::Pad:
            return win32::CreateXInputPlace(static_cast<int>(e.id));
        case Kind::Joystick: {
            // The capabilities are read again because an entry keeps just the id; if that fails,
            // for instance after unplugging, no device is made.
            JOYCAPSW caps{};
            if (::joyGetDevCapsW(e.id, &caps, sizeof(caps)) != JOYERR_NOERROR) return nullptr;
            return std::make_unique<WinmmJoystick>(e.id, caps);
        }
        }
        return nullptr;
    }

    // Windows keeps the delay as a step from 0 to 3; 1 stands in when the setting cannot be read.
    int KeyboardDelay() override {
        int delay = 1;
        return ::SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0) ? std::clamp(delay, 0, 3) : 1;
    }
    int KeyboardSpeed() override {
        DWORD speed = 31;
        return ::SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0) ? static_cast<int>(std::min<DWORD>(speed, 31))
                                                                            : 31;
    }
    bool MouseButtonsSwapped() override { return ::GetSystemMetrics(SM_SWAPBUTTON) != 0; }

    uint32_t ScanCodeToVirtualKey(uint32_t scanCode) override {
        // Codes outside 1 to 127 give 0, the same value MapVirtualKeyW returns for a key without a
        // translation.
        if (scanCode == 0 || scanCode >= 128) return 0;
        return ::MapVirtualKeyW(scanCode, MAPVK_VSC_TO_VK);
    }

    bool IsActiveWindow(WindowHandle window) override {
        if (window == nullptr) return false;
        // GetActiveWindow looks only at the calling thread's windows, so the answer depends on
        // being asked from the thread that owns the window.
        HWND active = ::GetActiveWindow();
        HWND own = win32::Win32Window::NativeOf(window);
        // A handle of another backend: this program's windows are the only native ones.
        return active != nullptr && (own == nullptr || own == active);
    }

    bool GetCursorPos(WindowHandle window, int& x, int& y) override {
        if (headless::MousePlaced()) {
            // A script has placed the cursor (in client coordinates of the program's window).
            x = headless::MouseX();
            y = headless::MouseY();
            return true;
        }
        POINT p;
        if (!::GetCursorPos(&p)) return false;
        // Without a native window the position stays in screen coordinates.
        if (HWND own = win32::Win32Window::NativeOf(window)) ::ScreenToClient(own, &p);
        x = p.x;
        y = p.y;
        return true;
    }

    uint32_t AsyncMouseButtons() override { return PhysicalButtons(); }

    uint32_t JoystickCount() override { return ::joyGetNumDevs(); }

    uint32_t JoystickPos(uint32_t id, JoystickPosition& position) override {
        if (id >= 16) return JOYERR_PARMS;
        JOYINFO info{};
        const MMRESULT r = ::joyGetPos(id, &info);
        // Errors other than a bad parameter are all reported as unplugged, and position is left
        // untouched.
        if (r != JOYERR_NOERROR) return r == JOYERR_PARMS ? JOYERR_PARMS : JOYERR_UNPLUGGED;
        position.x = info.wXpos;
        position.y = info.wYpos;
        position.z = info.wZpos;
        position.buttons = info.wButtons;
        return JOYERR_NOERROR;
    }

  private:
    enum class Kind { Keyboard, Mouse, Pad, Joystick };
    // The id is the place number for a pad and the driver's joystick id for a joystick; keyboard
    // and mouse do not use it.
    struct Entry {
        Kind kind;
        DWORD id;
    };
    bool open_ = false;
    std::vector<Entry> enumerated_;
};

} // namespace

InputDevices& Win32InputDevicesInstance() {
    // Built on the first call and shared by all later ones, so the open state and the last
    // enumeration are common to every caller.
    static Win32InputDevices devices;
    return devices;
}

} // namespace platform
