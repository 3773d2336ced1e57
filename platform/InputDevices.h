#pragma once
// Keyboards, mice and game controllers, shaped like the DirectInput 8 calls the input service was
// written against: attached devices are enumerated with named objects (keys numbered by
// DirectInput scan codes, buttons, axes with ranges, hats), a device is given a data format, is
// acquired, polled and read into a state buffer of 4 bytes per object; a device that can rumble
// offers one constant-force effect. Beside the devices sit the few system queries the input
// back ends need (keyboard repeat settings, swapped mouse buttons, scan code to virtual key, the
// active window, the cursor, the multimedia joystick calls).
//
// Result codes are DirectInput's HRESULT values, so callers can log them as DirectInput would.

#include "platform/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Result codes.
constexpr int32_t DI_OK = 0;
constexpr int32_t DI_NOEFFECT = 1;
constexpr int32_t DIERR_NOTACQUIRED = int32_t(0x8007000C);
constexpr int32_t DIERR_INPUTLOST = int32_t(0x8007001E);
constexpr int32_t DIERR_INVALIDPARAM = int32_t(0x80070057);
constexpr int32_t DIERR_UNSUPPORTED = int32_t(0x80004001);
constexpr int32_t DIERR_GENERIC = int32_t(0x80004005);
constexpr int32_t DIERR_NOTINITIALIZED = int32_t(0x80070015);
constexpr int32_t DIERR_OBJECTNOTFOUND = int32_t(0x80070002);

// Device types (low byte of InputDeviceInstance::deviceType).
constexpr uint32_t DI8DEVTYPE_MOUSE = 0x12;
constexpr uint32_t DI8DEVTYPE_KEYBOARD = 0x13;
constexpr uint32_t DI8DEVTYPE_JOYSTICK = 0x14;
constexpr uint32_t DI8DEVTYPE_GAMEPAD = 0x15;

// Object type bits.
constexpr uint32_t DIDFT_RELAXIS = 0x01;
constexpr uint32_t DIDFT_ABSAXIS = 0x02;
constexpr uint32_t DIDFT_PSHBUTTON = 0x04;
constexpr uint32_t DIDFT_TGLBUTTON = 0x08;
constexpr uint32_t DIDFT_POV = 0x10;
constexpr uint32_t DIDFT_NODATA = 0x80;

// Hat reading when centred (hundredths of degrees otherwise, clockwise from up).
constexpr uint32_t POV_CENTERED = 0xFFFFFFFF;

// Multimedia joystick results.
constexpr uint32_t JOYERR_NOERROR = 0;
constexpr uint32_t JOYERR_PARMS = 165;
constexpr uint32_t JOYERR_UNPLUGGED = 167;

// Which axis an axis object is (DirectInput tells this by the object's type GUID).
enum class AxisKind { None, X, Y, Z, RX, RY, RZ, Slider };

struct InputObject {
    std::string name;
    uint32_t type = 0;       // DIDFT_* bits
    uint32_t dataOffset = 0; // where the device puts this object's 4-byte value in a state buffer
    AxisKind axis = AxisKind::None;
    bool forceFeedbackActuator = false;
};

struct InputDeviceInstance {
    std::string name;        // instance name as the system reports it
    uint32_t deviceType = 0; // DI8DEVTYPE_* in the low byte
    bool forceFeedback = false;
};

// One entry of a data format: the object whose data offset and type match is placed at `offset`.
struct DataFormatEntry {
    uint32_t offset = 0;
    uint32_t type = 0;
};

// The constant-force effect of a device. Directions are per axis, -10000..10000; magnitude 0..10000.
class ForceEffect {
  public:
    virtual ~ForceEffect() = default;
    virtual int32_t SetParameters(const int32_t* direction, int axisCount, int32_t magnitude, bool start) = 0;
    virtual int32_t Start(uint32_t iterations) = 0;
    virtual int32_t Stop() = 0;
};

// An opened device.
class InputDevice {
  public:
    virtual ~InputDevice() = default;
    // The device's objects, in the device's own order (DirectInput's EnumObjects).
    virtual const std::vector<InputObject>& Objects() const = 0;
    // Range of an axis object (by its index in Objects()).
    virtual int32_t GetRange(size_t object, int32_t& rangeMin, int32_t& rangeMax) = 0;
    // Every entry must name an object of the device by data offset, and each 4-byte value must fit
    // in `dataSize`; otherwise DIERR_INVALIDPARAM and the old format stays.
    virtual int32_t SetDataFormat(const std::vector<DataFormatEntry>& entries, uint32_t dataSize) = 0;
    virtual int32_t SetCooperativeLevel(WindowHandle window, bool exclusive, bool background) = 0;
    virtual int32_t Acquire() = 0;
    virtual int32_t Unacquire() = 0;
    // DIERR_NOTACQUIRED until acquired.
    virtual int32_t Poll() = 0;
    // Fills `size` bytes laid out by the data format: keys and buttons 0x80 when down, absolute
    // axes within their range, relative axes as a running total of movement, hats as
    // hundredths of degrees or POV_CENTERED.
    virtual int32_t GetDeviceState(void* buffer, uint32_t size) = 0;
    // A number that changes whenever any reading of the device may have changed, for backends
    // that can tell (the scripted devices); 0: unknown, read the state at every poll.
    virtual uint64_t StateVersion() const { return 0; }
    // Force feedback; DIERR_UNSUPPORTED on devices without it.
    virtual int32_t SetAutoCenter(bool on) = 0;
    virtual int32_t CreateConstantForce(const std::vector<uint32_t>& axisOffsets, const int32_t* direction,
                                        int32_t magnitude, std::unique_ptr<ForceEffect>& effect) = 0;
    // A pad's rumble motors (low and high frequency, 0..65535) for a while; DIERR_UNSUPPORTED on
    // devices without them.
    virtual int32_t Rumble(uint16_t, uint16_t, uint32_t) { return DIERR_UNSUPPORTED; }
};

struct JoystickPosition {
    uint32_t x = 32768, y = 32768, z = 32768; // 0..65535
    uint32_t buttons = 0;                     // bit 0 = button 1
};

class InputDevices {
  public:
    virtual ~InputDevices() = default;

    // Opens the input system (DirectInput8Create). False when there is none.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Attached devices, keyboard first, then the mouse, then every game controller.
    virtual bool EnumDevices(std::vector<InputDeviceInstance>& devices) = 0;
    // Opens the device of that position in the last enumeration; null when it cannot.
    virtual std::unique_ptr<InputDevice> CreateDevice(size_t index) = 0;

    // Keyboard repeat settings as Windows keeps them: delay 0..3 (quarter seconds, plus one),
    // speed 0..31.
    virtual int KeyboardDelay() = 0;
    virtual int KeyboardSpeed() = 0;
    virtual bool MouseButtonsSwapped() = 0;
    // The Windows virtual key that the keyboard layout gives for a scan code (MapVirtualKey);
    // 0 when none. Scan codes from 128 up (extended keys as DirectInput numbers them) give 0.
    virtual uint32_t ScanCodeToVirtualKey(uint32_t scanCode) = 0;
    // Whether `window` is the active (keyboard-focused) window of this program.
    virtual bool IsActiveWindow(WindowHandle window) = 0;
    // The cursor in client coordinates of `window` (screen coordinates without one).
    virtual bool GetCursorPos(WindowHandle window, int& x, int& y) = 0;
    // The physical mouse buttons now: bit 0 left, bit 1 right, bit 2 middle (not swapped).
    virtual uint32_t AsyncMouseButtons() = 0;
    // Multimedia joystick calls: the number of joysticks the driver supports, and the position of
    // one (JOYERR_UNPLUGGED when none is attached at that id).
    virtual uint32_t JoystickCount() = 0;
    virtual uint32_t JoystickPos(uint32_t id, JoystickPosition& position) = 0;
};

// The input devices of the selected backend.
InputDevices& GetInputDevices();

// ---- Keyboard helpers shared by the backends ----

// A keyboard key: its DirectInput scan code (extended keys + 128) and an English name.
struct KeyboardKey {
    uint32_t scanCode;
    const char* name;
};
// Every key the keyboard device offers, in ascending scan-code order.
const std::vector<KeyboardKey>& KeyboardKeys();

// The virtual key a US layout gives for a scan code, as MapVirtualKey does (numeric-pad keys give
// their navigation keys: 71 -> VK_HOME). 0 for scan codes without one and from 128 up.
uint32_t UsScanCodeToVirtualKey(uint32_t scanCode);

// Window key messages for a key going down or up: the message id, wParam (the virtual-key code a
// key message carries: Shift, Ctrl and Alt without left/right, numeric-pad digits only with Num
// Lock) and lParam (repeat count 1, scan code in bits 16-23, extended bit 24, Alt context bit 29,
// previous state bit 30, transition bit 31). `layoutKey` is the virtual key the layout gives for
// letters and digits (0 to take the US one).
struct KeyMessage {
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};
struct KeyModifiers {
    bool alt = false;  // an Alt key is down (besides the key itself)
    bool ctrl = false; // a Ctrl key is down (besides the key itself)
    bool numLock = false;
};
KeyMessage MakeKeyMessage(uint32_t scanCode, bool down, bool wasDown, const KeyModifiers& modifiers,
                          uint32_t layoutKey = 0);
// The virtual key a key message carries for this scan code (0 when none).
uint32_t KeyMessageVirtualKey(uint32_t scanCode, bool numLock, uint32_t layoutKey = 0);

} // namespace platform
