#pragma once
// The input service interface ("Input"): every key, mouse button, joystick button, axis direction
// and hat direction of every attached device is a numbered virtual key with a uniform state (held,
// pressed once, released). Game code asks about virtual keys, about key codes (input/KeyCodes.h)
// or about the game controls bound to virtual keys.

#include "framework/Events.h"
#include "framework/Service.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>

namespace Nuvo::IO {
class IIOStream;
}

namespace Strata {

// Input events sent to the service's listeners.
struct tInputEvent {
    int32_t type = 0;
    int32_t value = 0;
    int32_t flags = 0;
    std::string text;
};

enum InputEventType : int32_t {
    IE_MOUSE = 1,         // value x * 65536 + y, flags MouseButtons()
    IE_CHAR = 2,          // value the character's key code, flags the character code
    IE_WHEEL_UP = 3,      // one per notch; value x * 65536 + y, flags MouseButtons()
    IE_WHEEL_DOWN = 4,    //
    IE_WINKEY_DOWN = 5,   // value the Windows virtual-key code, flags the modifiers
    IE_WINKEY_UP = 6,     //
    IE_KEY_DOWN = 7,      // value the key code (keys with one), flags the modifiers
    IE_KEY_UP = 8,        //
    IE_VKEY_DOWN = 9,     // value the virtual-key index, flags the modifiers
    IE_VKEY_UP = 10,      //
    IE_NAMED_BINDING = 11 // a named binding became active
};

// Modifier bits of the events' flags.
constexpr int32_t MOD_CTRL = 1;
constexpr int32_t MOD_SHIFT = 2;
constexpr int32_t MOD_ALT = 4;

// Named-binding kinds.
constexpr int BINDING_HELD = 1;
constexpr int BINDING_UP = 2;
constexpr int BINDING_PRESSED = 3;

// Callback kinds.
constexpr int CALLBACK_HELD = 1;
constexpr int CALLBACK_RELEASED = 2;
constexpr int CALLBACK_PRESSED = 3;

using InputCallback = void (*)(void* userData, int vkey, int kind);

struct tPoint {
    int x = 0;
    int y = 0;
};

class XInput : public Nuvo::IService {
  public:
    virtual bool Initialize(Nuvo::IEnvironment* environment) = 0;
    virtual bool Release() = 0;
    virtual bool IsInitialized() = 0;
    virtual void SetMouseWindow(platform::WindowHandle window) = 0;
    // Each argument other than -1 replaces its threshold; false when not initialised.
    virtual bool SetThresholds(int a, int relative, int axis) = 0;
    virtual bool Reserved13() = 0;
    virtual bool Reserved14() = 0;

    virtual void AddNamedBinding(const std::string& name, int kind, int code) = 0;
    virtual void RemoveNamedBindings(const std::string& name) = 0;
    virtual bool NamedBindingActive(const std::string& name, bool fromHeld) = 0;
    virtual bool NamedBindingActiveFor(int code) = 0;
    virtual bool AddCallback(void* userData, InputCallback callback, int vkey, int kind) = 0;
    virtual bool RemoveCallback(void* userData, InputCallback callback) = 0;

    // The lowest virtual key from 1 up that is down, else 0.
    virtual int FirstPressedVKey() = 0;
    // Windows virtual-key code -> key code.
    virtual int VKToKeyCode(int vk) = 0;
    // Key-code queries: any virtual key of the code.
    virtual bool KeyPressed(int code) = 0;
    virtual bool KeyReleased(int code) = 0;
    virtual bool ReleasedKeyPressed(int code) = 0;
    virtual int MapKeyToVKey(int code) = 0;

    // Virtual-key queries.
    virtual bool VKeyPressed(int vkey) = 0;         // held
    virtual bool ReleasedVKeyPressed(int vkey) = 0; // once per press
    virtual bool VKeyReleased(int vkey) = 0;        // the release flag: up since its last consumed press
    virtual bool VKeySetReleaseFlag(int vkey) = 0;  // consume the current press
    virtual bool VKeyEvent(int vkey) = 0;           // pressed or repeated in this poll
    virtual void ResetMouseButtons() = 0;

    virtual bool ShiftPressed() = 0;
    virtual bool CtrlPressed() = 0;
    virtual bool AltPressed() = 0;
    virtual int MouseX() = 0;
    virtual int MouseY() = 0;
    virtual void MousePos(tPoint& point) = 0;
    virtual int MouseButtons() = 0;
    virtual std::string VKeyName(int vkey) = 0;

    // Analog controls (absolute axes and hats).
    virtual std::string AnalogControlName(int index) = 0;
    virtual int AnalogControlType(int index) = 0;
    virtual int AnalogControlDevice(int index) = 0;
    virtual int AnalogControlValue(int index) = 0;
    virtual int AnalogControlRangeMin(int index) = 0;
    virtual int AnalogControlRangeMax(int index) = 0;
    virtual int AnalogControlCount() = 0;

    // Device controls and devices.
    virtual std::string DeviceControlName(int index) = 0;
    virtual int DeviceControlType(int index) = 0;
    virtual int VKeyDeviceIndex(int vkey) = 0;
    virtual int VKeyCount() = 0;
    virtual std::string DeviceName(int device) = 0;

    // Force feedback.
    virtual bool DeviceHasEffect(int device) = 0;
    virtual int DeviceEffectAxes(int device) = 0;
    virtual bool SetDeviceForce(int device, int axis, int force) = 0;

    // Game controls: control id -> virtual key.
    virtual void SetControlVKey(int control, int vkey) = 0;
    virtual void RemoveControl(int control) = 0;
    virtual bool SaveControls(Nuvo::IO::IIOStream& stream) = 0;
    virtual void LoadControls(Nuvo::IO::IIOStream& stream) = 0;
    virtual void ClearControls() = 0;
    virtual int GetControlVKey(int control) = 0;

    virtual void Poll() = 0;
    virtual platform::LResult WindowProc(platform::WindowHandle window, uint32_t message,
                                         platform::WParam wParam, platform::LParam lParam) = 0;
};

// The part of the service that the framework drives once per tick and at shutdown. Its integer is
// 5000 at construction; the framework sets it to 1000 after registering the service.
class InputTask {
  public:
    virtual ~InputTask() = default;
    // Per tick: clear the per-poll edges of every virtual key, then poll.
    virtual void TaskRun() = 0;
    // At shutdown: remove every listener, then release.
    virtual void TaskShutdown() = 0;

    int GetTaskValue() const { return taskValue; }
    void SetTaskValue(int value) { taskValue = value; }

  protected:
    int taskValue = 5000;
};

} // namespace Strata
