// Input devices of the headless backend: one keyboard and one mouse whose state comes from
// HeadlessInput.h, no game controllers.

#include "platform/InputDeviceBase.h"
#include "platform/KeyLatch.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessInput.h"

#include <array>

namespace platform {

namespace {

// The one record behind both devices: the setters in the headless namespace write it, and the
// device classes read it when polled.
struct ScriptedState {
    std::array<bool, 256> keys{};
    bool numLock = false;
    int x = 0, y = 0;           // cursor, client coordinates
    int32_t relX = 0, relY = 0; // running totals of movement
    int32_t wheel = 0;          // running total, 120 a notch
    std::array<bool, 3> buttons{};
    bool placed = false; // SetMouse was called
    bool active = true;
    headless::MessageSink sink;
};

ScriptedState& State() {
    static ScriptedState state;
    return state;
}

// Counts the changes of the scripted devices' readings (never reset, so never repeats).
uint64_t& Version() {
    static uint64_t version = 1;
    return version;
}

// Builds the key-state part of a mouse message from the current state, so callers must store their
// change first. Either Shift (0x2A, 0x36) or either Ctrl (0x1D, 0x9D) sets its flag.
WParam ButtonMask() {
    const ScriptedState& s = State();
    WParam mask = 0;
    if (s.buttons[0]) mask |= MK_LBUTTON;
    if (s.buttons[1]) mask |= MK_RBUTTON;
    if (s.buttons[2]) mask |= MK_MBUTTON;
    if (s.keys[0x2A] || s.keys[0x36]) mask |= MK_SHIFT;
    if (s.keys[0x1D] || s.keys[0x9D]) mask |= MK_CONTROL;
    return mask;
}

// The 16-bit casts keep a negative x from spilling into the y half: x = -1, y = 2 packs to
// 0x0002FFFF.
LParam PointParam(int x, int y) {
    return static_cast<LParam>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                               static_cast<uint16_t>(x));
}

void Emit(uint32_t message, WParam wParam, LParam lParam) {
    if (State().sink) State().sink(message, wParam, lParam);
}

class HeadlessKeyboard : public BasicInputDevice {
  public:
    HeadlessKeyboard() {
        AddKeyboardKeys();
    }

  protected:
    uint64_t StateVersion() const override { return Version(); }
    uint32_t ReadObject(size_t object) override {
        // The mask keeps the index inside the 256-entry key table; 0x80 is DirectInput's pressed
        // bit.
        return State().keys[Objects()[object].dataOffset & 0xFF] ? 0x80 : 0;
    }
};

class HeadlessMouse : public BasicInputDevice {
  public:
    HeadlessMouse() {
        // Relative axes report running totals of movement; their range is not used.
        AddMouseObjects();
    }

  protected:
    uint64_t StateVersion() const override { return Version(); }
    uint32_t ReadObject(size_t object) override {
        const ScriptedState& s = State();
        // Relies on the object order of AddMouseObjects: three axes first, then the left, right
        // and middle buttons, so object 4 reads buttons[1].
        switch (object) {
        case 0:
            return static_cast<uint32_t>(s.relX);
        case 1:
            return static_cast<uint32_t>(s.relY);
        case 2:
            return static_cast<uint32_t>(s.wheel);
        case 3:
        case 4:
        case 5:
            return s.buttons[object - 3] ? 0x80 : 0;
        default:
            return 0;
        }
    }
};

class HeadlessInputDevices : public InputDevices {
  public:
    bool Open() override {
        open_ = true;
        return true;
    }
    void Close() override { open_ = false; }
    bool EnumDevices(std::vector<InputDeviceInstance>& devices) override {
        if (!open_) return false;
        // The order here must match the indexes CreateDevice accepts: 0 for the keyboard, 1 for
        // the mouse.
        devices = {{"Keyboard", DI8DEVTYPE_KEYBOARD, false}, {"Mouse", DI8DEVTYPE_MOUSE, false}};
        return true;
    }
    std::unique_ptr<InputDevice> CreateDevice(size_t index) override {
        if (!open_) return nullptr;
        if (index == 0) return std::make_unique<HeadlessKeyboard>();
        if (index == 1) return std::make_unique<HeadlessMouse>();
        return nullptr;
    }
    int KeyboardDelay() override { return 1; }
    int KeyboardSpeed() override { return 31; }
    bool MouseButtonsSwapped() override { return false; }
    uint32_t ScanCodeToVirtualKey(uint32_t scanCode) override { return UsScanCodeToVirtualKey(scanCode); }
    bool IsActiveWindow(WindowHandle) override { return State().active; }
    bool GetCursorPos(WindowHandle, int& x, int& y) override {
        x = State().x;
        y = State().y;
        return true;
    }
    uint32_t AsyncMouseButtons() override {
        const ScriptedState& s = State();
        // One bit a button: left and middle held together give 1 + 4 = 5.
        return (s.buttons[0] ? 1u : 0u) | (s.buttons[1] ? 2u : 0u) | (s.buttons[2] ? 4u : 0u);
    }
    uint32_t JoystickCount() override { return 16; }
    uint32_t JoystickPos(uint32_t id, JoystickPosition&) override {
        // Ids 0 to 15 are valid but have nothing attached; from 16 on the id itself is rejected.
        return id < 16 ? JOYERR_UNPLUGGED : JOYERR_PARMS;
    }

  private:
    bool open_ = false;
};

} // namespace

InputDevices& HeadlessInputDevicesInstance() {
    static HeadlessInputDevices devices;
    return devices;
}

namespace headless {

uint64_t InputVersion() {
    return Version();
}

void SetKey(uint32_t scanCode, bool down) {
    if (scanCode == 0 || scanCode > 255) return;
    ScriptedState& s = State();
    const bool wasDown = s.keys[scanCode];
    // Releasing a key that is already up does nothing, but pressing one that is already down goes
    // on as an auto-repeat, with wasDown passed to MakeKeyMessage.
    if (!down && !wasDown) return;
    ++Version();
    s.keys[scanCode] = down;
    // On a desktop backend a scripted press is polled beside the real keys: latch it like theirs.
    if (down && !wasDown && (CurrentBackend() == Backend::Sdl2 || CurrentBackend() == Backend::Win32))
        LatchKeyPress(scanCode);
    // Only a fresh press toggles Num Lock, so repeats while it is held do not flip it back. The
    // toggle comes before the modifiers are filled, so the key's own message carries the new
    // state.
    if (down && !wasDown && scanCode == 0x45) s.numLock = !s.numLock;
    // Without a sink the key state has still changed, and polling sees it.
    if (!s.sink) return;
    KeyModifiers modifiers;
    // A key never counts as its own modifier: pressing 0x38 alone leaves alt false, while pressing
    // it with 0xB8 held makes it true. Ctrl works the same way with 0x1D and 0x9D.
    modifiers.alt = (scanCode != 0x38 && s.keys[0x38]) || (scanCode != 0xB8 && s.keys[0xB8]);
    modifiers.ctrl = (scanCode != 0x1D && s.keys[0x1D]) || (scanCode != 0x9D && s.keys[0x9D]);
    modifiers.numLock = s.numLock;
    const KeyMessage m = MakeKeyMessage(scanCode, down, wasDown, modifiers);
    Emit(m.message, m.wParam, m.lParam);
}

bool IsKeyDown(uint32_t scanCode) {
    return scanCode < 256 && State().keys[scanCode];
}

void SetMouse(int x, int y) {
    ScriptedState& s = State();
    ++Version();
    // The differences need the old cursor, so they are added before it is overwritten: going from
    // 10,10 to 7,15 adds -3 and 5.
    s.relX += x - s.x;
    s.relY += y - s.y;
    s.x = x;
    s.y = y;
    s.placed = true;
    Emit(WM_MOUSEMOVE, ButtonMask(), PointParam(x, y));
}

int MouseX() {
    return State().x;
}
int MouseY() {
    return State().y;
}

void SetMouseButton(int button, bool down) {
    if (button < 0 || button > 2) return;
    ScriptedState& s = State();
    // Unlike keys, buttons have no repeat, so setting the same state again is ignored.
    if (s.buttons[button] == down) return;
    ++Version();
    // Stored before the message is built, so a left press carries MK_LBUTTON and its release does
    // not.
    s.buttons[button] = down;
    static const uint32_t downMessages[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const uint32_t upMessages[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    Emit(down ? downMessages[button] : upMessages[button], ButtonMask(), PointParam(s.x, s.y));
}

void TurnWheel(int notches) {
    if (notches == 0) return;
    ScriptedState& s = State();
    ++Version();
    s.wheel += notches * WHEEL_DELTA;
    // The notch delta travels as a signed 16-bit value in the high word: one notch towards the
    // user is -120, sent as 0xFF88.
    const uint16_t delta = static_cast<uint16_t>(static_cast<int16_t>(notches * WHEEL_DELTA));
    Emit(WM_MOUSEWHEEL, (static_cast<WParam>(delta) << 16) | ButtonMask(), PointParam(s.x, s.y));
}

// Read back through IsActiveWindow; no window message is emitted.
void SetActive(bool active) {
    State().active = active;
}

void ResetInput() {
    ScriptedState& s = State();
    ++Version();
    // The assignment below replaces the whole record, so the sink is moved out and put back. Held
    // keys and buttons go up without release messages, and Num Lock turns off.
    MessageSink sink = std::move(s.sink);
    s = ScriptedState();
    s.sink = std::move(sink);
}

bool IsMouseButtonDown(int button) {
    return button >= 0 && button < 3 && State().buttons[button];
}

// Hands out totals, not steps, so a caller has to subtract its previous reading; ResetInput takes
// them back to 0.
void ScriptedMotion(int32_t& x, int32_t& y, int32_t& wheel) {
    x = State().relX;
    y = State().relY;
    wheel = State().wheel;
}

bool MousePlaced() {
    return State().placed;
}

// Replaces the former sink; an empty function stops the messages, because Emit and SetKey test it
// first.
void SetMessageSink(MessageSink sink) {
    State().sink = std::move(sink);
}

} // namespace headless

} // namespace platform
