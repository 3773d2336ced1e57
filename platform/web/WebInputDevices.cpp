// Input devices in the browser: the keyboard (keys by DirectInput scan code, from the page's key
// events, with the key latch of the desktop backends), the mouse (movement, wheel, three buttons)
// and two pad places read from the Gamepad API, laid out as Gamepad.h asks. Scripted keys and
// buttons of HeadlessInput.h are added, as on the desktop.

#include "platform/Gamepad.h"
#include "platform/InputDeviceBase.h"
#include "platform/KeyLatch.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/web/WebEvents.h"
#include "platform/web/WebWindow.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The keys are the objects that AddKeyboardKeys adds, and each object's dataOffset serves as its
// scan code. A key counts as down when the page holds it, a script holds it, or the latch still
// has a press to report.
class WebKeyboard : public BasicInputDevice {
  public:
    WebKeyboard() { AddKeyboardKeys(); }

  protected:
    uint64_t StateVersion() const override {
        // The sum changes when one source moves: a change of the page's held keys, the latch, or
        // scripted input. A short tap needs no case of its own here, since OnKey both latches it
        // and counts its press and release.
        return 1 + web::KeyRevision() + KeyLatchRevision() + headless::InputVersion();
    }
    uint32_t ReadObject(size_t object) override {
        const uint32_t scanCode = Objects()[object].dataOffset;
        const bool downNow = web::KeyHeld(scanCode) || headless::IsKeyDown(scanCode);
        // A key tapped between two polls has downNow false by now. Its press went to the latch in
        // OnKey, so the scan code is passed along with the state. 0x80 is DirectInput's bit for a
        // pressed key or button.
        return PollKeyState(scanCode, downNow) ? 0x80 : 0;
    }
};

// Objects 0 to 2 are the X, Y and wheel axes and the buttons follow from 3, so ReadObject relies
// on the order in which AddMouseObjects adds them.
class WebMouse : public BasicInputDevice {
  public:
    WebMouse() {
        AddMouseObjects();
    }

  protected:
    void Refresh() override {
        headless::ScriptedMotion(scriptX_, scriptY_, scriptWheel_);
        // Taking the pressed buttons clears them, so it is done once for each refresh and kept for
        // all the button reads. A left click that began and ended since the last poll gives held 0
        // and pressed 1, so buttons_ is 1 for this poll and 0 at the next.
        buttons_ = web::MouseButtonsHeld() | web::TakeMouseButtonsPressed();
    }
    uint32_t ReadObject(size_t object) override {
        switch (object) {
        case 0:
            // The page's part is a running total, not the movement since the last poll. A negative
            // total keeps its two's complement bits: -5 is returned as 0xFFFFFFFB.
            return static_cast<uint32_t>(web::MouseMovedX() + scriptX_);
        case 1:
            return static_cast<uint32_t>(web::MouseMovedY() + scriptY_);
        case 2:
            return static_cast<uint32_t>(web::WheelTotal() + scriptWheel_);
        default: {
            // Object 4, for example, gives bit 1, the right button.
            const int b = static_cast<int>(object) - 3;
            return ((buttons_ >> b) & 1) || headless::IsMouseButtonDown(b) ? 0x80 : 0;
        }
        }
    }

  private:
    int32_t scriptX_ = 0, scriptY_ = 0, scriptWheel_ = 0;
    uint32_t buttons_ = 0; // held at the poll, or pressed since the one before
};

// The browser's pads in "standard" mapping order: the buttons south, east, west, north, shoulders,
// triggers, back, start, stick presses, d-pad up/down/left/right, guide; axes left X/Y, right X/Y.
const int kStandardButton[kPadButtonCount] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 16, 12, 13, 14, 15};

// Which browser pad fills each place: pads take the first free place as they are connected.
struct PadPlaces {
    // -1 marks a free place; other values are the browser's pad numbers.
    long index[kPadPlaces] = {-1, -1};
    bool open = false;
    void Sync() {
        // The browser's pad data has to be sampled before a pad's status is read. While the
        // devices are closed, or when sampling fails, the places stay as they were.
        if (!open || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
        const int count = emscripten_get_num_gamepads();
        // Places of vanished pads are freed before new pads are seated, so a newcomer can take one
        // in the same pass. With places {0, 1}, losing pad 0 and gaining pad 2 gives {2, 1}: pad 1
        // does not move.
        for (long& i : index) {
            EmscriptenGamepadEvent pad;
            if (i >= 0 && (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected))
                i = -1;
        }
        for (int n = 0; n < count; ++n) {
            EmscriptenGamepadEvent pad;
            if (emscripten_get_gamepad_status(n, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
            // Without this check a pad that already has a place would fill the second one too.
            if (std::find(std::begin(index), std::end(index), n) != std::end(index)) continue;
            for (long& i : index)
                if (i < 0) {
                    i = n;
                    break;
                }
        }
    }
};

// Both pad devices share these places, and so do Open and Close, which switch the sampling on and
// off.
PadPlaces& Places() {
    static PadPlaces places;
    return places;
}

// One place rather than one physical pad: the device keeps its objects while pads come and go, and
// looks up the pad in its place at each refresh. The axes are added before the buttons, an order
// that ReadObject depends on.
class WebPadPlace : public BasicInputDevice {
  public:
    explicit WebPadPlace(int place) : place_(place) {
        static const AxisKind kinds[kPadAxisCount] = {AxisKind::X,  AxisKind::Y, AxisKind::RX,
                                                      AxisKind::RY, AxisKind::Z, AxisKind::RZ};
        // An axis takes four bytes and a button one, so after six axes the buttons start at offset
        // 24.
        uint32_t offset = 0;
        for (int a = 0; a < kPadAxisCount; ++a) {
            AddObject({PadAxisName(static_cast<PadAxis>(a)), DIDFT_ABSAXIS, offset, kinds[a], false}, 0, 65535);
            offset += 4;
        }
        for (int b = 0; b < kPadButtonCount; ++b) {
            AddObject({std::string(place == 0 ? "Pad " : "Pad 2 ") + PadButtonName(static_cast<PadButton>(b)),
                       DIDFT_PSHBUTTON, offset, AxisKind::None, false});
            offset += 1;
        }
    }

  protected:
    void Refresh() override {
        Places().Sync();
        // Everything returns to rest first. An empty place, or a pad with fewer axes or buttons,
        // then reads as centred and released instead of keeping its last values.
        std::fill(std::begin(axes_), std::end(axes_), 32768u);
        std::fill(std::begin(buttons_), std::end(buttons_), false);
        EmscriptenGamepadEvent pad;
        const long index = Places().index[place_];
        if (index < 0 || emscripten_get_gamepad_status(index, &pad) != EMSCRIPTEN_RESULT_SUCCESS) return;
        // Sticks -1..1 and triggers 0..1 become 0..65535 with the rest at the centre.
        for (int a = 0; a < 4 && a < pad.numAxes; ++a)
            axes_[a] = static_cast<uint32_t>(std::clamp(std::lround(pad.axis[a] * 32767.0) + 32768, 0L, 65535L));
        // The standard mapping has the triggers as buttons 6 and 7, which kStandardButton leaves
        // out. They use only the upper half of the axis: released gives 32768, half pressed 32768
        // + 16384 = 49152, fully pressed 65535.
        for (int t = 0; t < 2; ++t)
            if (6 + t < pad.numButtons)
                axes_[4 + t] = static_cast<uint32_t>(32768 + std::lround(std::clamp(pad.analogButton[6 + t], 0.0, 1.0) * 32767.0));
        // A pad may report fewer buttons than the mapping names. Entry 10 reads browser button 16,
        // so a pad with 16 buttons leaves it released.
        for (int b = 0; b < kPadButtonCount; ++b)
            buttons_[b] = kStandardButton[b] < pad.numButtons && pad.digitalButton[kStandardButton[b]];
    }
    uint32_t ReadObject(size_t object) override {
        if (object < kPadAxisCount) return axes_[object];
        object -= kPadAxisCount;
        return object < kPadButtonCount && buttons_[object] ? 0x80 : 0;
    }

  private:
    int place_;
    uint32_t axes_[kPadAxisCount] = {32768, 32768, 32768, 32768, 32768, 32768};
    bool buttons_[kPadButtonCount] = {};
};

class WebInputDevices : public InputDevices {
  public:
    bool Open() override {
        // Only the pads depend on this flag; keyboard and mouse read the page's state either way.
        Places().open = true;
        return true;
    }
    void Close() override { Places().open = false; }
    bool EnumDevices(std::vector<InputDeviceInstance>& devices) override {
        devices.clear();
        devices.push_back({"Keyboard", DI8DEVTYPE_KEYBOARD, false});
        devices.push_back({"Mouse", DI8DEVTYPE_MOUSE, false});
        // Both pad places are listed whether or not a pad is connected, so one plugged in later
        // needs no new enumeration.
        devices.push_back({"Gamepad 1", DI8DEVTYPE_GAMEPAD, false});
        devices.push_back({"Gamepad 2", DI8DEVTYPE_GAMEPAD, false});
        return true;
    }
    std::unique_ptr<InputDevice> CreateDevice(size_t index) override {
        // The index is the position in the list of EnumDevices, so the two must keep the same
        // order. Indexes 2 and 3 become pad places 0 and 1.
        switch (index) {
        case 0:
            return std::make_unique<WebKeyboard>();
        case 1:
            return std::make_unique<WebMouse>();
        case 2:
        case 3:
            return std::make_unique<WebPadPlace>(static_cast<int>(index) - 2);
        default:
            return nullptr;
        }
    }
    // The browser does not tell the repeat settings: the Windows defaults.
    int KeyboardDelay() override { return 1; }
    int KeyboardSpeed() override { return 31; }
    bool MouseButtonsSwapped() override { return false; }
    uint32_t ScanCodeToVirtualKey(uint32_t scanCode) override { return UsScanCodeToVirtualKey(scanCode); }
    bool IsActiveWindow(WindowHandle window) override {
        // The null check keeps a null handle from matching when no window is active.
        return window != nullptr && web::TheWebWindow().GetActiveWindow() == window;
    }
    bool GetCursorPos(WindowHandle, int& x, int& y) override {
        // Once a script has placed the mouse, its position replaces the page's. The window is not
        // consulted.
        x = headless::MousePlaced() ? headless::MouseX() : web::MouseX();
        y = headless::MousePlaced() ? headless::MouseY() : web::MouseY();
        return true;
    }
    uint32_t AsyncMouseButtons() override {
        // Reads the held buttons without taking the pressed ones, which would rob the mouse device
        // of a short click.
        uint32_t r = web::MouseButtonsHeld();
        for (int b = 0; b < 3; ++b)
            if (headless::IsMouseButtonDown(b)) r |= 1u << b;
        return r;
    }
    uint32_t JoystickCount() override { return 0; }
    // Pads are not offered through the joystick calls: ids below 16 are valid but report
    // unplugged, higher ones are a bad parameter.
    uint32_t JoystickPos(uint32_t id, JoystickPosition&) override { return id >= 16 ? JOYERR_PARMS : JOYERR_UNPLUGGED; }
};

} // namespace

InputDevices& WebInputDevicesInstance() {
    static WebInputDevices devices;
    return devices;
}

} // namespace platform
