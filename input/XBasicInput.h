#pragma once
// The device-independent base of the input service: the virtual-key table and its state machine,
// the key-code and control maps, the queries, the input events, named bindings and callbacks. The
// device back ends (CDXInput, CWinInput) build the tables and feed states in through SetVKeyState.

#include "input/KeyCodes.h"
#include "input/XInput.h"
#include "platform/InputDevices.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Nuvo {
class IDebugService;
}

namespace Strata {

// Device-control kinds.
constexpr int CONTROL_PLAIN = 0; // the wheel controls and the empty entry
constexpr int CONTROL_KEY = 1;   // key or button
constexpr int CONTROL_ABSAXIS = 2;
constexpr int CONTROL_RELAXIS = 3;
constexpr int CONTROL_HAT = 4;

// Device classes (classFlags), plus the axis bits.
constexpr int CLASS_KEYBOARD = 1;
constexpr int CLASS_MOUSE = 2;
constexpr int CLASS_CONTROLLER1 = 4;
constexpr int CLASS_CONTROLLER2 = 8;
constexpr int CLASS_X_AXIS = 0x10000;
constexpr int CLASS_Y_AXIS = 0x20000;

// A virtual key.
struct tVKey {
    std::string name;
    int32_t deviceControl = 0; // index in deviceControls of the control that drives it
    int32_t controlIndex = -1; // the control's index within its device
    int32_t keyCode = 0;       // the key code it answers to (0 = none)
    uint8_t pressed = 0;
    uint8_t releaseFlag = 0;          // armed: up since its last consumed press
    uint8_t releasedEdge = 0;         // went up since the last poll
    uint8_t releaseFlagAtRelease = 0; // releaseFlag when it went up
    int32_t lastTime = 0;             // ms of the last press or repeat
    uint8_t repeatPending = 0;        // the first auto-repeat has not happened yet
    uint8_t keyEvent = 0;             // pressed or repeated during the current poll
    uint8_t edgeFromMessage = 0;      // released by a window message in this loop pass
};

// A key, button, axis or hat of a device.
struct tDeviceControl {
    std::string name;
    int32_t kind = CONTROL_PLAIN;
    int32_t dataOffset = 0;
    int32_t objectType = 0; // relative axis 1, absolute axis 2, push button 4, toggle 8, hat 0x10
    int32_t deviceIndex = -1;
    int32_t listIndex = -1;
    int32_t firstVKey = -1;
    int32_t analogIndex = -1;
    int32_t deviceListIndex = -1;
    int32_t classFlags = 0;
    int32_t windowsKey = 0;
    int32_t rangeMin = 0;
    int32_t rangeMax = 65535;
    int32_t value = 0;
};

// The platform device behind a CDXInput device.
struct tDirectInputPart {
    std::unique_ptr<platform::InputDevice> device;
    std::unique_ptr<platform::ForceEffect> effect;
    std::vector<uint32_t> ffAxes; // data offsets of the force-feedback axes
    int32_t ffAxisCount = 0;
    int32_t ffDirection[2] = {0, 0};
};

struct tDevice {
    std::string name;
    std::unique_ptr<tDirectInputPart> dinput; // absent for CWinInput devices
    std::vector<uint8_t> stateBuffer;         // 4 bytes per entry of controls
    std::vector<tDeviceControl> controls;
    std::vector<tDeviceControl> analogs;
    // Cheap polling: the state the last full pass over the controls read, and the controls that a
    // poll of that same state still has to visit (axes, hats and the buttons that are down).
    std::vector<uint8_t> lastState;
    std::vector<size_t> liveControls;
    uint64_t lastVersion = 0; // the device's StateVersion when stateBuffer was read
};

class XBasicInput : public Nuvo::EventProducerImpl<tInputEvent, Nuvo::ServiceImpl<XInput>>, public InputTask {
  public:
    XBasicInput();
    ~XBasicInput() override;
    XBasicInput(const XBasicInput&) = delete;
    XBasicInput& operator=(const XBasicInput&) = delete;

    // The one input service object of the process (null when none exists).
    static XBasicInput* Instance();

    bool IsInitialized() override { return initialized != 0; }
    // How many polls have run: a scripted key press must last until one has seen it.
    uint32_t PollCount() const { return pollCount; }
    void SetMouseWindow(platform::WindowHandle window) override { mouseWindow = window; }
    bool SetThresholds(int a, int relative, int axis) override;
    bool Reserved13() override { return false; }
    bool Reserved14() override { return false; }

    void AddNamedBinding(const std::string& name, int kind, int code) override;
    void RemoveNamedBindings(const std::string& name) override;
    bool NamedBindingActive(const std::string& name, bool fromHeld) override;
    bool NamedBindingActiveFor(int code) override;
    bool AddCallback(void* userData, InputCallback callback, int vkey, int kind) override;
    bool RemoveCallback(void* userData, InputCallback callback) override;

    int FirstPressedVKey() override;
    int VKToKeyCode(int vk) override;
    bool KeyPressed(int code) override;
    bool KeyReleased(int code) override;
    bool ReleasedKeyPressed(int code) override;
    int MapKeyToVKey(int code) override;

    bool VKeyPressed(int vkey) override;
    bool ReleasedVKeyPressed(int vkey) override;
    bool VKeyReleased(int vkey) override;
    bool VKeySetReleaseFlag(int vkey) override;
    bool VKeyEvent(int vkey) override;
    void ResetMouseButtons() override;

    bool ShiftPressed() override;
    bool CtrlPressed() override;
    bool AltPressed() override;
    int MouseX() override { return initialized ? mouseX : 0; }
    int MouseY() override { return initialized ? mouseY : 0; }
    void MousePos(tPoint& point) override;
    int MouseButtons() override;
    std::string VKeyName(int vkey) override;

    std::string AnalogControlName(int index) override;
    int AnalogControlType(int index) override;
    int AnalogControlDevice(int index) override;
    int AnalogControlValue(int index) override;
    int AnalogControlRangeMin(int index) override;
    int AnalogControlRangeMax(int index) override;
    int AnalogControlCount() override { return static_cast<int>(analogControls.size()); }

    std::string DeviceControlName(int index) override;
    int DeviceControlType(int index) override;
    int VKeyDeviceIndex(int vkey) override;
    int VKeyCount() override { return vkeyCount; }
    std::string DeviceName(int device) override;

    // Shakes every pad that can rumble, strength 0..100 for a number of milliseconds; true when
    // one did.
    virtual bool Rumble(int, int) { return false; }
    // Makes a key code also answer for a virtual key (a pad button standing in for a key).
    void AddKeyCodeAlias(int code, int vkey) {
        if (code > 0 && code < KEY_CODE_COUNT && vkey > 0 && vkey < vkeyCount) {
            extraKeyToVKey.insert({code, vkey});
            KeyTablesChanged();
        }
    }

    bool DeviceHasEffect(int) override { return false; }
    int DeviceEffectAxes(int) override { return 0; }
    bool SetDeviceForce(int, int, int) override { return false; }

    void SetControlVKey(int control, int vkey) override { controlToVKey[control] = vkey; }
    void RemoveControl(int control) override { controlToVKey.erase(control); }
    bool SaveControls(Nuvo::IO::IIOStream& stream) override;
    void LoadControls(Nuvo::IO::IIOStream& stream) override;
    void ClearControls() override { controlToVKey.clear(); }
    int GetControlVKey(int control) override;

    platform::LResult WindowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) override;

    void TaskRun() override;
    void TaskShutdown() override;
    // Called by the main loop when a loop pass is done.
    void EndPass();

    // Table building, used by the back ends.
    int AddDeviceControl(int device, tDeviceControl& control);
    int AddDeviceAnalogControl(int device, tDeviceControl& control);
    // The state machine every device feeds.
    void SetVKeyState(int vkey, bool down);

    // Read access for tools and tests.
    const std::vector<tVKey>& VKeys() const { return vkeys; }
    const std::vector<tDeviceControl>& DeviceControls() const { return deviceControls; }
    const std::vector<tDevice>& Devices() const { return devices; }
    const std::map<int, int>& KeyToVKey() const { return keyToVKey; }
    const std::multimap<int, int>& ExtraKeyToVKey() const { return extraKeyToVKey; }
    bool IsActive() const { return active != 0; }
    int RepeatDelay() const { return repeatDelay; }
    int RepeatInterval() const { return repeatInterval; }

    // The subclass-chain name under which the service watches the input window.
    static constexpr const char* kSubclassName = "Input";

  protected:
    struct NamedBinding {
        int kind;
        int code;
        std::string text;
    };

    // First part of Initialize: false when already initialised.
    bool BaseInitialize(Nuvo::IEnvironment* env);
    // Last part of Release.
    void BaseRelease();
    // Logging on a channel of the "Logger" service.
    void Log(const char* channel, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void SendEvent(int32_t type, int32_t value, int32_t flags);
    int32_t Modifiers();
    // The virtual key a key code maps to, without reporting (0 when none).
    int LookupVKey(int code) const;
    // Asks `query` of every virtual key of a key code (the extra ones first); true at the first
    // that answers true.
    bool AnyVKeyOfCode(int code, bool (XBasicInput::*query)(int));
    bool ValidVKey(int vkey, const char* operation);
    // The system tick count into `now`, and the per-poll event flags cleared. While the input
    // window's messages have not reached the service (no activation message seen yet), `active`
    // follows the platform's active window here instead.
    void BeginPoll();
    // Called when `active` changed through the window messages or the poll.
    virtual void ActivationChanged() {}
    // The cursor into mouseX/mouseY and, while active, input event 1.
    void UpdateCursor();

    Nuvo::IEnvironment* environment = nullptr;
    std::multimap<std::string, NamedBinding> namedBindings;
    std::map<int, int> keyToVKey;
    std::multimap<int, int> extraKeyToVKey;
    std::map<int, int> controlToVKey;
    std::vector<tDeviceControl> deviceControls;
    std::vector<tDeviceControl> analogControls;
    std::vector<tDevice> devices;
    std::map<std::pair<int, int>, std::pair<InputCallback, void*>> callbacks;
    platform::WindowHandle inputWindow = nullptr;
    platform::WindowHandle mouseWindow = nullptr;
    Nuvo::IDebugService* logger = nullptr;
    std::vector<tVKey> vkeys;
    int vkeyCount = 1;
    uint8_t initialized = 0;
    uint8_t swapButtons = 0;
    int32_t now = 0;
    int32_t repeatDelay = 500;
    int32_t repeatInterval = 28;
    uint8_t active = 1;
    int32_t axisThreshold = 16000;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t thresholdA = 5;
    int32_t relativeThreshold = 5;
    uint8_t vkToKeyCode[240] = {};
    bool subclassed = false;
    bool activationSeen = false; // an activation message reached WindowProc
    int messageDepth = 0;        // window messages being handled (SubclassProc)
    // Cheap polling. The virtual keys whose keyEvent, or whose release edges, may be set (the
    // per-poll clearing visits only these), and whether every virtual key of a button that is up
    // is known to be released and armed, so that polling an unchanged device state may skip it.
    // Any change of a key outside a device poll (a window message) clears statesSettled.
    std::vector<int> eventVKeys;
    std::vector<int> edgeVKeys;
    std::vector<int> edgeScratch;
    bool inDevicePoll = false;
    bool statesSettled = false;
    uint32_t pollCount = 0; // polls begun (BeginPoll)

    // Whoever changes keyToVKey or extraKeyToVKey calls this: the key-code queries read a flat
    // copy of the two maps (they run many times a tick), rebuilt on the next query.
    void KeyTablesChanged() { codeIndexDirty = true; }

  private:
    void RebuildCodeIndex();
    // Per key code: its keyToVKey entry (-1 when none) and whether extraKeyToVKey has entries.
    std::vector<int32_t> codeVKey;
    std::vector<uint8_t> codeHasExtra;
    bool codeIndexDirty = true;

    static platform::LResult SubclassProc(void* object, platform::WindowHandle window, uint32_t message,
                                          platform::WParam wParam, platform::LParam lParam);
    void RunCallback(int vkey, int kind);
    platform::LResult PassOn(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                             platform::LParam lParam);
};

} // namespace Strata
