/*
 * Holds the state shared by the input backends and turns key levels into presses, repeats,
 * releases, events and callbacks. A backend such as CWinInput calls BaseInitialize, fills the
 * device, control and virtual-key tables, then sets initialized; its Poll starts with BeginPoll
 * and reports keys through SetVKeyState, as window messages do. Key states are tracked even while
 * the window is inactive, but their events and callbacks are not sent then. Queries go by virtual
 * key or by key code, and some of them consume a press. TaskRun clears old release edges before
 * each Poll, and EndPass lets go of those that came from messages.
 */
#include "input/XBasicInput.h"

#include "framework/Debug.h"
#include "framework/DebugService.h"
#include "framework/Stream.h"
#include "framework/SubclassManager.h"
#include "framework/Win32Window.h"
#include "platform/Clock.h"
#include "platform/KeyLatch.h"
#include "platform/WinDefs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Strata {

using namespace platform;

namespace {

// The instance constructed last, not owned. The destructor clears it only if it still points at
// the dying object, so destroying an older instance leaves a newer one registered.
XBasicInput* g_instance = nullptr;

// Maps Windows virtual-key codes to key codes, which are positions in the keyNames table:
// VK_ESCAPE gives 1, and 'A' gives 30. Only the listed entries are written; the others keep what
// the array already held. Left and right modifiers are not told apart here: VK_SHIFT gives 42, the
// left key.
void FillVkToKeyCode(uint8_t (&t)[240]) {
    t[VK_BACK] = 14;
    t[VK_TAB] = 15;
    t[VK_RETURN] = 28;
    t[VK_SHIFT] = 42;
    t[VK_CONTROL] = 29;
    t[VK_MENU] = 56;
    t[VK_ESCAPE] = 1;
    t[VK_SPACE] = 57;
    t[VK_PRIOR] = 201;
    t[VK_NEXT] = 209;
    t[VK_END] = 207;
    t[VK_HOME] = 199;
    t[VK_LEFT] = 203;
    t[VK_UP] = 200;
    t[VK_RIGHT] = 205;
    t[VK_DOWN] = 208;
    t[VK_INSERT] = 210;
    t[VK_DELETE] = 211;
    // The digit row starts with 1, so '1' gives 2 and '9' gives 10, and '0' follows at 11.
    t['0'] = 11;
    for (int d = 1; d <= 9; ++d)
        t['0' + d] = static_cast<uint8_t>(d + 1);
    static const uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i)
        t['A' + i] = letters[i];
    static const uint8_t pad[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
    for (int i = 0; i < 10; ++i)
        t[VK_NUMPAD0 + i] = pad[i];
    t[VK_MULTIPLY] = 55;
    t[VK_ADD] = 78;
    t[VK_SUBTRACT] = 74;
    t[VK_DECIMAL] = 52;
    t[VK_DIVIDE] = 181;
    for (int i = 0; i < 10; ++i)
        t[VK_F1 + i] = static_cast<uint8_t>(59 + i);
    t[VK_F11] = 87;
    t[VK_F12] = 88;
    t[VK_NUMLOCK] = 69;
    t[VK_SCROLL] = 70;
    t[VK_OEM_1] = 26;
    t[VK_OEM_PLUS] = 27;
    t[VK_OEM_COMMA] = 51;
    t[VK_OEM_MINUS] = 12;
    t[VK_OEM_PERIOD] = 52;
    t[VK_OEM_2] = 43;
    t[VK_OEM_3] = 39;
    t[VK_OEM_5] = 41;
    t[VK_OEM_6] = 13;
    t[VK_OEM_7] = 40;
    t[VK_OEM_102] = 86;
}

// The signed result matters: mouse coordinates can be negative, and 0xFFFB must read as -5, not
// 65531.
int16_t LowWord(uintptr_t v) {
    return static_cast<int16_t>(v & 0xFFFF);
}
int16_t HighWord(uintptr_t v) {
    return static_cast<int16_t>((v >> 16) & 0xFFFF);
}

} // namespace

XBasicInput::XBasicInput() {
    FillVkToKeyCode(vkToKeyCode);
    g_instance = this;
}

XBasicInput::~XBasicInput() {
    if (g_instance == this) g_instance = nullptr;
}

XBasicInput* XBasicInput::Instance() {
    return g_instance;
}

// Formats into a fixed buffer, so text beyond 4999 characters is cut off. The result goes to the
// logger as an argument of "%s", since a percent sign in the finished text would otherwise be read
// as a format.
void XBasicInput::Log(const char* channel, const char* format, ...) {
    if (!logger) return;
    char buffer[5000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    logger->Printf(channel, "%s", buffer);
}

// ---- Initialisation and release ----

bool XBasicInput::BaseInitialize(Nuvo::IEnvironment* env) {
    // A second call changes nothing and fails. The flag is not set here: the derived Initialize
    // does that once its tables are complete, as in CWinInput, and until then the key queries
    // return false.
    if (initialized) return false;
    environment = env;
    logger = env ? dynamic_cast<Nuvo::IDebugService*>(env->GetService("Logger")) : nullptr;
    Log("Input.Full", "XBasicInput::Initialize");

    WindowHandle window = nullptr;
    auto* appWindow = env ? dynamic_cast<IAppWindow*>(env->GetService("Window")) : nullptr;
    if (appWindow)
        window = appWindow->GetWindowHandle();
    else
        Error("No Window service found in environment");

    // Starts from empty tables. The contents of controlToVKey, namedBindings and callbacks are
    // left alone; they hold virtual-key numbers, so they fit only if the keys are numbered as
    // before.
    deviceControls.clear();
    analogControls.clear();
    devices.clear();
    controlToVKey.clear();
    keyToVKey.clear();
    extraKeyToVKey.clear();
    KeyTablesChanged();
    vkeys.clear();
    vkeyCount = 1;
    eventVKeys.clear();
    edgeVKeys.clear();
    statesSettled = false;

    InputDevices& system = GetInputDevices();
    swapButtons = system.MouseButtonsSwapped() ? 1 : 0;
    inputWindow = mouseWindow = window;
    // The system setting counts in steps of 250 ms from 0, so a setting of 1 gives 500 ms before
    // the first repeat.
    repeatDelay = (system.KeyboardDelay() + 1) * 250;
    repeatInterval = system.KeyboardSpeed() * 367 / 400;

    activationSeen = false;
    if (system.IsActiveWindow(window)) {
        active = 1;
        Log("Input.Full", "XBasicInput::Initialize active window is input window, set active");
    } else {
        active = 0;
        Log("Input.Full", "XBasicInput::Initialize active window is not input window, set inactive");
    }

    Log("Input.Full", "Subclassing Window");
    Log("Input.Full", "SubclassingInputWindow");
    auto* manager = env ? dynamic_cast<ISubclassManager*>(env->GetService("SubclassManager")) : nullptr;
    if (manager) subclassed = manager->AddHandler(kSubclassName, this, &XBasicInput::SubclassProc);
    Log("Input.Full", "SubclassingInputWindow done");
    Log("Input.Full", "XBasicInput::Initialize done");
    return true;
}

// Must run while initialized is still set, or the window handler stays registered with a pointer
// to this object. The handler is removed before environment is cleared, because the manager is
// looked up through it.
void XBasicInput::BaseRelease() {
    if (!initialized) return;
    Log("Input.Full", "XBasicInput::Release");
    if (subclassed) {
        Log("Input.Full", "UnSubclassingInputWindow");
        auto* manager = environment
                            ? dynamic_cast<ISubclassManager*>(environment->GetService("SubclassManager"))
                            : nullptr;
        if (manager) manager->RemoveHandler(kSubclassName);
        subclassed = false;
        Log("Input.Full", "UnSubclassingInputWindow done");
    }
    Log("Input.Full", "XBasicInput::Release done");
    environment = nullptr;
    initialized = 0;
}

// A value of -1 leaves that threshold as it is, so SetThresholds(-1, 5, -1) changes only
// relativeThreshold. Before initialization nothing is stored.
bool XBasicInput::SetThresholds(int a, int relative, int axis) {
    if (!initialized) return false;
    if (a != -1) thresholdA = a;
    if (relative != -1) relativeThreshold = relative;
    if (axis != -1) axisThreshold = axis;
    return true;
}

// ---- Table building ----

int XBasicInput::AddDeviceControl(int device, tDeviceControl& control) {
    Log("Input.Full", "AddDeviceControl %d", device);
    if (device < 0 || device >= static_cast<int>(devices.size())) {
        Log("Input.General", "AddDeviceControl invalid device index %d", device);
        return -1;
    }
    tDevice& d = devices[device];
    // The indices are written into the caller's control first, so the caller and both stored
    // copies carry them. The copies are independent: a later change to the one in deviceControls
    // does not show in the device's own list. The return value is the index within the device, not
    // listIndex.
    control.listIndex = static_cast<int32_t>(deviceControls.size());
    control.deviceListIndex = static_cast<int32_t>(d.controls.size());
    deviceControls.push_back(control);
    d.controls.push_back(control);
    Log("Input.Full", "AddDeviceControl done");
    return control.deviceListIndex;
}

int XBasicInput::AddDeviceAnalogControl(int device, tDeviceControl& control) {
    Log("Input.Full", "AddDeviceAnalogControl %d", device);
    if (device < 0 || device >= static_cast<int>(devices.size())) {
        Log("Input.General", "AddDeviceAnalogControl invalid device index %d", device);
        return -1;
    }
    tDevice& d = devices[device];
    control.listIndex = static_cast<int32_t>(analogControls.size());
    control.deviceListIndex = static_cast<int32_t>(d.analogs.size());
    analogControls.push_back(control);
    d.analogs.push_back(control);
    Log("Input.Full", "AddDeviceAnalogControl done");
    return control.deviceListIndex;
}

// ---- The state machine ----

int32_t XBasicInput::Modifiers() {
    return (CtrlPressed() ? MOD_CTRL : 0) | (ShiftPressed() ? MOD_SHIFT : 0) | (AltPressed() ? MOD_ALT : 0);
}

void XBasicInput::SendEvent(int32_t type, int32_t value, int32_t flags) {
    tInputEvent event;
    event.type = type;
    event.value = value;
    event.flags = flags;
    Send(event);
}

void XBasicInput::RunCallback(int vkey, int kind) {
    auto it = callbacks.find({vkey, kind});
    if (it != callbacks.end() && it->second.first) it->second.first(it->second.second, vkey, kind);
}

// Takes the current level of a key, not a change, and works out the rest from the stored state: up
// to down is a press, down again is a hold with possible repeat, down to up is a release. It can
// thus be called on every poll with the same value. Times come from now, which BeginPoll sets, so
// keys reported between two polls share one time.
void XBasicInput::SetVKeyState(int vkey, bool down) {
    if (vkey < 0 || vkey >= vkeyCount || vkey >= static_cast<int>(vkeys.size())) return;
    // "No Key" stands for unbound controls and never goes down.
    if (vkey == 0) return;
    tVKey& k = vkeys[vkey];
    if (!inDevicePoll) statesSettled = false;
    if (down) {
        if (k.pressed) {
            if (active) RunCallback(vkey, CALLBACK_HELD);
            // Unsigned difference: the millisecond counter may have wrapped since the press.
            const int32_t elapsed =
                static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(k.lastTime));
            bool repeat = false;
            // Repeat timing: with a delay of 500 and an interval of 30, a key pressed at 1000
            // first repeats once now reaches 1500; lastTime moves there, and the next repeat is
            // due at 1530.
            if (k.repeatPending) {
                if (elapsed >= repeatDelay) {
                    k.repeatPending = 0;
                    repeat = true;
                }
            } else if (elapsed >= repeatInterval) {
                repeat = true;
            }
            if (repeat) {
                if (!k.keyEvent) eventVKeys.push_back(vkey);
                k.keyEvent = 1;
                k.lastTime = now;
                if (active) {
                    const int32_t flags = Modifiers();
                    if (k.keyCode != 0) SendEvent(IE_KEY_DOWN, k.keyCode, flags);
                    SendEvent(IE_VKEY_DOWN, vkey, flags);
                }
            }
        } else {
            // pressed is set before the callback and Modifiers run, so pressing Ctrl sends an
            // event that already carries MOD_CTRL.
            k.pressed = 1;
            k.lastTime = now;
            k.repeatPending = 1;
            if (!k.keyEvent) eventVKeys.push_back(vkey);
            k.keyEvent = 1;
            if (active) {
                RunCallback(vkey, CALLBACK_PRESSED);
                const int32_t flags = Modifiers();
                if (k.keyCode != 0) SendEvent(IE_KEY_DOWN, k.keyCode, flags);
                SendEvent(IE_VKEY_DOWN, vkey, flags);
                if (NamedBindingActiveFor(vkey)) SendEvent(IE_NAMED_BINDING, 0, 0);
            }
        }
        return;
    }
    if (k.pressed) {
        edgeVKeys.push_back(vkey);
        k.releasedEdge = 1;
        // Keeps whether this press was still unclaimed when the key went up. releaseFlag itself is
        // set to 1 below for the next press, so without this copy ReleasedVKeyPressed could not
        // tell a missed press from a claimed one.
        k.releaseFlagAtRelease = k.releaseFlag;
        // A release from the message pump (a click whose down and up came in one pump) must
        // survive the ticks' clearing until the loop pass is done (EndPass), or the states, which
        // read input once per frame, would never see that press.
        k.edgeFromMessage = messageDepth > 0 ? 1 : 0;
        if (active) {
            RunCallback(vkey, CALLBACK_RELEASED);
            const int32_t flags = Modifiers();
            if (k.keyCode != 0) SendEvent(IE_KEY_UP, k.keyCode, flags);
            SendEvent(IE_VKEY_UP, vkey, flags);
        }
        // Cleared only after the release callback and events, so releasing Ctrl still sends
        // MOD_CTRL, but before the binding check, which needs the key up for BINDING_UP.
        k.pressed = 0;
        if (active && NamedBindingActiveFor(vkey)) SendEvent(IE_NAMED_BINDING, 0, 0);
    }
    k.releaseFlag = 1;
}

// ---- Virtual-key queries ----

bool XBasicInput::ValidVKey(int vkey, const char* operation) {
    if (!initialized) return false;
    if (vkey < 0 || vkey >= vkeyCount || vkey >= static_cast<int>(vkeys.size())) {
        Error("CDXInput::%s VKey Index out of bounds %d >= %d!", operation, vkey, vkeyCount);
        return false;
    }
    return true;
}

bool XBasicInput::VKeyPressed(int vkey) {
    if (!ValidVKey(vkey, "VKeyPressed")) return false;
    return vkeys[vkey].pressed != 0;
}

// Reports a press at most once. The first call during a press clears releaseFlag, which stays 0
// until the key goes up again. The second branch catches a press that began and ended between two
// calls: the key is up, but releasedEdge and releaseFlagAtRelease are both 1, so it is reported
// and cleared. As the query changes state, two callers asking for one key compete for the press.
bool XBasicInput::ReleasedVKeyPressed(int vkey) {
    if (!ValidVKey(vkey, "ReleasedVKeyPressed")) return false;
    tVKey& k = vkeys[vkey];
    if (k.pressed && k.releaseFlag) {
        k.releaseFlag = 0;
        return true;
    }
    if (k.releasedEdge && k.releaseFlagAtRelease) {
        k.releasedEdge = 0;
        k.releaseFlagAtRelease = 0;
        k.edgeFromMessage = 0;
        return true;
    }
    return false;
}

// Tells whether the key is ready to count as a new press, not whether it is up: a held key that
// nobody has claimed yet also gives true.
bool XBasicInput::VKeyReleased(int vkey) {
    if (!ValidVKey(vkey, "VKeyReleased")) return false;
    return vkeys[vkey].releaseFlag != 0;
}

// Claims a held press without reporting it, so ReleasedVKeyPressed no longer returns true for that
// press, neither while it is held nor after its release. A key that is up is left alone, and the
// result is true in both cases.
bool XBasicInput::VKeySetReleaseFlag(int vkey) {
    if (!ValidVKey(vkey, "VKeySetReleaseFlag")) return false;
    tVKey& k = vkeys[vkey];
    if (k.pressed) k.releaseFlag = 0;
    return true;
}

bool XBasicInput::VKeyEvent(int vkey) {
    if (!initialized || vkey < 0 || vkey >= static_cast<int>(vkeys.size())) return false;
    return vkeys[vkey].keyEvent != 0;
}

// Drops the three mouse buttons' state without release events or callbacks. A button still
// physically down counts as a new press the next time SetVKeyState reports it.
void XBasicInput::ResetMouseButtons() {
    for (int code = KEY_MOUSE_BUTTON_LEFT; code <= KEY_MOUSE_BUTTON_MIDDLE; ++code) {
        const int vkey = LookupVKey(code);
        if (vkey <= 0 || vkey >= static_cast<int>(vkeys.size())) continue;
        tVKey& k = vkeys[vkey];
        statesSettled = false;
        k.pressed = 0;
        k.releaseFlag = 1;
        k.releasedEdge = 0;
        k.releaseFlagAtRelease = 0;
        k.edgeFromMessage = 0;
        k.repeatPending = 0;
        k.keyEvent = 0;
    }
}

int XBasicInput::FirstPressedVKey() {
    if (!initialized) return 0;
    for (int v = 1; v < vkeyCount && v < static_cast<int>(vkeys.size()); ++v)
        if (vkeys[v].pressed) return v;
    return 0;
}

int XBasicInput::VKToKeyCode(int vk) {
    return vk >= 0 && vk < 240 ? vkToKeyCode[vk] : 0;
}

std::string XBasicInput::VKeyName(int vkey) {
    if (vkey < 0 || vkey >= vkeyCount || vkey >= static_cast<int>(vkeys.size())) return "";
    return vkeys[vkey].name;
}

// ---- Key-code queries ----

int XBasicInput::LookupVKey(int code) const {
    auto extra = extraKeyToVKey.find(code);
    if (extra != extraKeyToVKey.end()) return extra->second;
    auto it = keyToVKey.find(code);
    return it != keyToVKey.end() ? it->second : 0;
}

// Flattens keyToVKey into an array so a key query needs no lookup in that map; additional mappings
// are only flagged and still read from their own map. It runs lazily when codeIndexDirty is set,
// so a change to either map that does not set the flag leaves queries on old data.
void XBasicInput::RebuildCodeIndex() {
    codeVKey.assign(KEY_CODE_COUNT, -1);
    codeHasExtra.assign(KEY_CODE_COUNT, 0);
    for (const auto& [code, vkey] : keyToVKey)
        if (code >= 0 && code < KEY_CODE_COUNT) codeVKey[code] = vkey;
    for (const auto& [code, vkey] : extraKeyToVKey)
        if (code >= 0 && code < KEY_CODE_COUNT) codeHasExtra[code] = 1;
    codeIndexDirty = false;
}

bool XBasicInput::AnyVKeyOfCode(int code, bool (XBasicInput::*query)(int)) {
    if (!initialized || code < 0 || code >= KEY_CODE_COUNT) return false;
    if (codeIndexDirty) RebuildCodeIndex();
    // Stops at the first virtual key that answers true. With ReleasedVKeyPressed as the query this
    // means that only one key's press is consumed, and a second key on the same code can answer a
    // later call.
    if (codeHasExtra[code]) {
        auto range = extraKeyToVKey.equal_range(code);
        for (auto it = range.first; it != range.second; ++it)
            if ((this->*query)(it->second)) return true;
    }
    const int vkey = codeVKey[code];
    return vkey >= 0 && (this->*query)(vkey);
}

bool XBasicInput::KeyPressed(int code) {
    return AnyVKeyOfCode(code, &XBasicInput::VKeyPressed);
}

bool XBasicInput::KeyReleased(int code) {
    return AnyVKeyOfCode(code, &XBasicInput::VKeyReleased);
}

bool XBasicInput::ReleasedKeyPressed(int code) {
    return AnyVKeyOfCode(code, &XBasicInput::ReleasedVKeyPressed);
}

int XBasicInput::MapKeyToVKey(int code) {
    if (!initialized) {
        Error("XBasicInput::MapKeyToVKey not initialized");
        return 0;
    }
    if (code < 0 || code >= KEY_CODE_COUNT) {
        Error("XBasicInput::MapKeyToVKey out of bounds");
        return 0;
    }
    const int vkey = LookupVKey(code);
    if (vkey == 0) Error("XBasicInput::MapKeyToVKey no mapping found");
    return vkey;
}

bool XBasicInput::ShiftPressed() {
    return KeyPressed(KEY_RSHIFT) || KeyPressed(KEY_LSHIFT);
}
bool XBasicInput::CtrlPressed() {
    return KeyPressed(KEY_RCONTROL) || KeyPressed(KEY_LCONTROL);
}
bool XBasicInput::AltPressed() {
    return KeyPressed(KEY_RMENU) || KeyPressed(KEY_LMENU);
}

void XBasicInput::MousePos(tPoint& point) {
    point.x = MouseX();
    point.y = MouseY();
}

int XBasicInput::MouseButtons() {
    return (KeyPressed(KEY_MOUSE_BUTTON_LEFT) ? 1 : 0) | (KeyPressed(KEY_MOUSE_BUTTON_RIGHT) ? 2 : 0) |
           (KeyPressed(KEY_MOUSE_BUTTON_MIDDLE) ? 4 : 0);
}

// ---- Named bindings and callbacks ----

void XBasicInput::AddNamedBinding(const std::string& name, int kind, int code) {
    namedBindings.insert({name, NamedBinding{kind, code, std::string()}});
}

void XBasicInput::RemoveNamedBindings(const std::string& name) {
    namedBindings.erase(name);
}

bool XBasicInput::NamedBindingActive(const std::string& name, bool fromHeld) {
    auto range = namedBindings.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        const NamedBinding& b = it->second;
        switch (b.kind) {
        case BINDING_HELD:
            if (VKeyPressed(b.code)) return true;
            break;
        case BINDING_UP:
            if (!VKeyPressed(b.code)) return true;
            break;
        case BINDING_PRESSED:
            // fromHeld only looks at the flags, while the other path claims the press through
            // ReleasedVKeyPressed and so returns true once for it.
            if (fromHeld ? (VKeyPressed(b.code) && VKeyReleased(b.code)) : ReleasedVKeyPressed(b.code))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// Decides whether SetVKeyState announces a binding. It reads the flags directly, so checking does
// not claim the press that a later NamedBindingActive is to report.
bool XBasicInput::NamedBindingActiveFor(int code) {
    if (code < 0 || code >= static_cast<int>(vkeys.size())) return false;
    const tVKey& k = vkeys[code];
    for (const auto& [name, b] : namedBindings) {
        if (b.code != code) continue;
        switch (b.kind) {
        case BINDING_HELD:
            if (k.pressed) return true;
            break;
        case BINDING_UP:
            if (!k.pressed) return true;
            break;
        case BINDING_PRESSED:
            if (k.pressed && k.releaseFlag) return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool XBasicInput::AddCallback(void* userData, InputCallback callback, int vkey, int kind) {
    // One callback per key and kind: a second registration replaces the first, whatever its
    // userData.
    callbacks[{vkey, kind}] = {callback, userData};
    return true;
}

bool XBasicInput::RemoveCallback(void* userData, InputCallback callback) {
    for (auto it = callbacks.begin(); it != callbacks.end();) {
        if (it->second.first == callback && it->second.second == userData)
            it = callbacks.erase(it);
        else
            ++it;
    }
    return true;
}

// ---- Analog controls, device controls, devices ----

std::string XBasicInput::AnalogControlName(int index) {
    if (index < 0 || index >= static_cast<int>(analogControls.size())) return "Invalid Index";
    return analogControls[index].name;
}
int XBasicInput::AnalogControlType(int index) {
    if (index < 0 || index >= static_cast<int>(analogControls.size())) return 0;
    return analogControls[index].kind;
}
int XBasicInput::AnalogControlDevice(int index) {
    if (index < 0 || index >= static_cast<int>(analogControls.size())) return -1;
    return analogControls[index].deviceIndex;
}
int XBasicInput::AnalogControlValue(int index) {
    if (index < 0 || index >= static_cast<int>(analogControls.size())) return 0;
    return analogControls[index].value;
}
int XBasicInput::AnalogControlRangeMin(int index) {
    if (index < 0 || index >= static_cast<int>(analogControls.size())) return 0;
    return analogControls[index].rangeMin;
}
int XBasicInput::AnalogControlRangeMax(int index) {
    if (index < 0 || index >= static_cast<int>(analogControls.size())) return 0;
    return analogControls[index].rangeMax;
}

std::string XBasicInput::DeviceControlName(int index) {
    if (index < 0 || index >= static_cast<int>(deviceControls.size())) return "";
    return deviceControls[index].name;
}
int XBasicInput::DeviceControlType(int index) {
    if (index < 0 || index >= static_cast<int>(deviceControls.size())) return 0;
    return deviceControls[index].kind;
}
int XBasicInput::VKeyDeviceIndex(int vkey) {
    if (vkey < 0 || vkey >= static_cast<int>(vkeys.size())) return -1;
    const int control = vkeys[vkey].deviceControl;
    if (control < 0 || control >= static_cast<int>(deviceControls.size())) return -1;
    return deviceControls[control].deviceIndex;
}
std::string XBasicInput::DeviceName(int device) {
    if (device < 0 || device >= static_cast<int>(devices.size())) return "";
    return devices[device].name;
}

// ---- Game controls ----

int XBasicInput::GetControlVKey(int control) {
    auto it = controlToVKey.find(control);
    return it != controlToVKey.end() ? it->second : 0;
}

// The count comes first in the stream, so the usable entries are collected before anything is
// written. Each is stored as control number, name length, name bytes and index within the device;
// a binding is thus tied to the device's name instead of a virtual-key number. In CWinInput, a
// control bound to Escape is written with length 8, Keyboard and index 0.
bool XBasicInput::SaveControls(Nuvo::IO::IIOStream& stream) {
    if (!stream.IsOpen()) return false;
    struct Entry {
        int control;
        const std::string* device;
        int index;
    };
    std::vector<Entry> entries;
    for (const auto& [control, vkey] : controlToVKey) {
        if (vkey < 0 || vkey >= vkeyCount || vkey >= static_cast<int>(vkeys.size())) continue;
        const tVKey& k = vkeys[vkey];
        if (k.deviceControl < 0 || k.deviceControl >= static_cast<int>(deviceControls.size())) continue;
        const int device = deviceControls[k.deviceControl].deviceIndex;
        if (device < 0 || device >= static_cast<int>(devices.size())) continue;
        entries.push_back({control, &devices[device].name, k.controlIndex});
    }
    stream.WriteI32(static_cast<int32_t>(entries.size()));
    for (const Entry& e : entries) {
        stream.WriteI32(e.control);
        stream.WriteI32(static_cast<int32_t>(e.device->size()));
        if (!e.device->empty()) stream.Write(e.device->data(), static_cast<int64_t>(e.device->size()));
        stream.WriteI32(e.index);
    }
    return true;
}

// Old bindings are gone even when the stream is closed or damaged; entries read before the damage
// stay bound.
void XBasicInput::LoadControls(Nuvo::IO::IIOStream& stream) {
    ClearControls();
    if (!stream.IsOpen()) return;
    // Device names are short; a longer length means a damaged file.
    constexpr int32_t kMaxNameLength = 4096;
    const int32_t count = stream.ReadI32();
    if (stream.IsEof() || count < 0) return;
    for (int32_t n = 0; n < count; ++n) {
        const int32_t control = stream.ReadI32();
        const int32_t length = stream.ReadI32();
        if (stream.IsEof() || length < 0 || length > kMaxNameLength) return;
        std::string name(static_cast<size_t>(length), '\0');
        if (length > 0 && stream.Read(name.data(), length) != length) return;
        const int32_t index = stream.ReadI32();
        if (stream.IsEof()) return;
        // All of the entry has been read by now, so skipping it keeps the next one aligned.
        if (index < 0) continue;
        for (const tDevice& d : devices) {
            // The name and the index must both fit, so a device with the same name but fewer
            // controls is passed over. Without a match the entry binds nothing, and GetControlVKey
            // gives 0 for a control left unbound.
            if (d.name == name && static_cast<int32_t>(d.controls.size()) > index) {
                // A control without a virtual key of its own binds nothing.
                if (d.controls[index].firstVKey > 0) controlToVKey[control] = d.controls[index].firstVKey;
                break;
            }
        }
    }
}

// ---- Polling ----

void XBasicInput::BeginPoll() {
    now = static_cast<int32_t>(TickCount());
    ++pollCount;
    // Only keys listed when their flag was set can have it set.
    for (int v : eventVKeys)
        if (v < static_cast<int>(vkeys.size())) vkeys[v].keyEvent = 0;
    eventVKeys.clear();
    // A window whose messages do not pass the service's procedure would otherwise leave the
    // service inactive for good when the window was not yet active at Initialize.
    if (!activationSeen) {
        const uint8_t nowActive = GetInputDevices().IsActiveWindow(inputWindow) ? 1 : 0;
        if (nowActive != active) {
            active = nowActive;
            Log("Input.Full", active ? "XBasicInput::Poll input window active, set active"
                                     : "XBasicInput::Poll input window inactive, set inactive");
            ActivationChanged();
        }
    }
}

void XBasicInput::UpdateCursor() {
    int x = 0, y = 0;
    if (GetInputDevices().GetCursorPos(mouseWindow, x, y)) {
        mouseX = x;
        mouseY = y;
    }
    // Sent on every poll while active, moved or not. x = 100 and y = 50 pack to 6553650. A
    // negative y borrows from the upper half: y = -5 gives 6553595, so a reader takes the signed
    // low word first and subtracts it before dividing by 65536.
    if (active) SendEvent(IE_MOUSE, mouseX * 65536 + mouseY, MouseButtons());
}

// Clearing comes before Poll, so a release found by Poll remains visible until the next TaskRun. A
// release from a message is kept for the following runs until EndPass takes its mark away.
void XBasicInput::TaskRun() {
    // Every key with a release edge was listed when it went up; each is visited once.
    std::sort(edgeVKeys.begin(), edgeVKeys.end());
    edgeVKeys.erase(std::unique(edgeVKeys.begin(), edgeVKeys.end()), edgeVKeys.end());
    edgeScratch.clear();
    for (int v : edgeVKeys) {
        if (v >= static_cast<int>(vkeys.size())) continue;
        tVKey& k = vkeys[v];
        if (k.edgeFromMessage) {
            // Released by a message in this loop pass: the states have not been asked yet.
            edgeScratch.push_back(v);
            continue;
        }
        k.releasedEdge = 0;
        k.releaseFlagAtRelease = 0;
    }
    edgeVKeys.swap(edgeScratch);
    Poll();
}

void XBasicInput::EndPass() {
    // The next tick's clearing takes releases from messages too, now that a whole pass (its ticks,
    // the states' frame update) has had them; the next pass's hot keys still see them.
    // Only listed keys can carry a release from a message.
    for (int v : edgeVKeys)
        if (v < static_cast<int>(vkeys.size())) vkeys[v].edgeFromMessage = 0;
    // Short presses the devices' polls have reported are done with as well.
    platform::ForgetPolledKeyPresses();
}

void XBasicInput::TaskShutdown() {
    RemoveAllListeners();
    Release();
}

// ---- Window messages ----

LResult XBasicInput::SubclassProc(void* object, WindowHandle window, uint32_t message, WParam wParam,
                                  LParam lParam) {
    auto* self = static_cast<XBasicInput*>(object);
    // A counter and not a flag, because handling a message can send another one to the same window
    // before the first returns. SetVKeyState marks releases as coming from messages while it is
    // above 0.
    ++self->messageDepth;
    const LResult result = self->WindowProc(window, message, wParam, lParam);
    --self->messageDepth;
    return result;
}

LResult XBasicInput::PassOn(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    auto* manager =
        environment ? dynamic_cast<ISubclassManager*>(environment->GetService("SubclassManager")) : nullptr;
    if (manager && subclassed) return manager->CallNext(window, message, wParam, lParam);
    return GetWindow().DefWindowProc(window, message, wParam, lParam);
}

// Only observes: each case ends in PassOn, so the message still travels on. CWinInput updates its
// keys first and calls this last, so the modifiers sent here include the key just pressed.
LResult XBasicInput::WindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_ACTIVATE:
        activationSeen = true;
        // The upper half of wParam carries the minimized state, so only the lower half is
        // compared.
        if ((wParam & 0xFFFF) != WA_INACTIVE) {
            active = 1;
            Log("Input.Full", "XBasicInput::Initialize main window active, set active");
        } else {
            active = 0;
            Log("Input.Full", "XBasicInput::Initialize main window inactive, set inactive");
        }
        break;
    case WM_ACTIVATEAPP:
        activationSeen = true;
        if (wParam != 0) {
            active = 1;
            Log("Input.Full", "XBasicInput::Initialize app window active, set active");
        } else {
            active = 0;
            Log("Input.Full", "XBasicInput::Initialize app window inactive, set inactive");
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (active) SendEvent(IE_WINKEY_DOWN, static_cast<int32_t>(wParam), Modifiers());
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (active) SendEvent(IE_WINKEY_UP, static_cast<int32_t>(wParam), Modifiers());
        break;
    case WM_CHAR:
        if (active) {
            const int32_t c = static_cast<int32_t>(wParam);
            SendEvent(IE_CHAR, c >= 0 && c < 240 ? vkToKeyCode[c] : 0, c);
        }
        break;
    case WM_MOUSEWHEEL:
        if (active) {
            const int delta = HighWord(wParam);
            // One notch is 120: a delta of 240 sends two events, 60 sends none. The wheel's key
            // runs its pressed callback but is not set down here, so this case leaves nothing for
            // the key queries to see.
            const int notches = std::abs(delta) / WHEEL_DELTA;
            const int code = delta > 0 ? KEY_WHEEL_UP : KEY_WHEEL_DOWN;
            const int vkey = LookupVKey(code);
            for (int i = 0; i < notches; ++i) {
                SendEvent(delta > 0 ? IE_WHEEL_UP : IE_WHEEL_DOWN, mouseX * 65536 + mouseY, MouseButtons());
                if (vkey > 0) RunCallback(vkey, CALLBACK_PRESSED);
            }
        }
        break;
    default:
        if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
            if (initialized) {
                static const struct {
                    int code;
                    WParam mask;
                } buttons[] = {{KEY_MOUSE_BUTTON_LEFT, MK_LBUTTON},
                               {KEY_MOUSE_BUTTON_RIGHT, MK_RBUTTON},
                               {KEY_MOUSE_BUTTON_MIDDLE, MK_MBUTTON}};
                // Each mouse message carries the state of all three buttons, so all are updated
                // every time and a release that was missed is made up by the next move.
                for (const auto& b : buttons) {
                    const int vkey = MapKeyToVKey(b.code);
                    if (vkey > 0) SetVKeyState(vkey, (wParam & b.mask) != 0);
                }
            }
            int x = LowWord(static_cast<uintptr_t>(lParam));
            int y = HighWord(static_cast<uintptr_t>(lParam));
            // lParam is relative to the window that got the message, so for another window the
            // position is asked for again in mouseWindow's terms.
            if (mouseWindow && window != mouseWindow) GetInputDevices().GetCursorPos(mouseWindow, x, y);
            mouseX = x;
            mouseY = y;
            if (active) SendEvent(IE_MOUSE, mouseX * 65536 + mouseY, MouseButtons());
        }
        break;
    }
    return PassOn(window, message, wParam, lParam);
}

} // namespace Strata
