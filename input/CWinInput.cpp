/*
 * Drives the input service from key messages, the cursor position, the physical mouse buttons and
 * the multimedia joystick calls. Initialize fills a table in which a virtual key's index equals
 * its key code, so WindowProc and Poll can hand key codes straight to SetVKeyState of the base.
 * Keyboard keys change state when their messages arrive in WindowProc, while joysticks, mouse
 * buttons and mouse movement are sampled in Poll. Neither touches key states before Initialize has
 * finished.
 */
#include "input/CWinInput.h"

#include "input/KeyNames.h"
#include "platform/WinDefs.h"

#include <cstdio>

namespace Strata {

using namespace platform;

namespace {
// State of the Ctrl-before-AltGr check in WindowProc, kept at file level and so shared by all
// instances: a left Ctrl press is pending until the next handled key message, together with
// whether Ctrl was already down.
bool g_ctrlPending = false;
bool g_ctrlWasDown = false;
} // namespace

CWinInput::CWinInput() {
    initialized = 0;
    active = 1;
    vkeyCount = 1;
}

CWinInput::~CWinInput() {
    Release();
}

// Adds one key under the index given by its code, so vkeys must already be sized beyond code.
// AddDeviceControl fills in c.listIndex and c.deviceListIndex, which is why the virtual key takes
// them only after that call.
int CWinInput::AddControl(int device, int code, const std::string& name) {
    tDeviceControl c;
    c.name = name;
    c.kind = CONTROL_KEY;
    c.objectType = 0x04;
    c.dataOffset = code;
    c.deviceIndex = device;
    c.firstVKey = code;
    c.classFlags = device == 0 ? CLASS_KEYBOARD : device == 1 ? CLASS_MOUSE : CLASS_CONTROLLER1;
    AddDeviceControl(device, c);
    tVKey& k = vkeys[code];
    k.name = name;
    k.keyCode = code;
    k.releaseFlag = 1;
    k.deviceControl = c.listIndex;
    k.controlIndex = c.deviceListIndex;
    keyToVKey[code] = code;
    KeyTablesChanged();
    return c.listIndex;
}

bool CWinInput::Initialize(Nuvo::IEnvironment* env) {
    if (!BaseInitialize(env)) return false;
    // The multimedia joystick calls come from the platform and are always there.
    joystickApi = &GetInputDevices();

    vkeyCount = KEY_CODE_COUNT;
    vkeys.assign(KEY_CODE_COUNT, tVKey());
    vkeys[0].name = "No Key";
    vkeys[0].deviceControl = 0;
    // Takes list index 0, which the No Key entry points at, so the first real control, Escape with
    // code 1, gets list index 1 and index 0 within its device.
    deviceControls.push_back(tDeviceControl()); // the empty entry

    auto addDevice = [&](const char* name) {
        tDevice d;
        d.name = name;
        devices.push_back(std::move(d));
        return static_cast<int>(devices.size()) - 1;
    };
    const int keyboard = addDevice("Keyboard");
    for (int code = 1; code <= KEY_LAST_KEYBOARD; ++code)
        AddControl(keyboard, code, KeyName(code));
    const int mouse = addDevice("Mouse");
    for (int code = KEY_MOUSE_LEFT; code <= KEY_MOUSE_BUTTON_MIDDLE; ++code)
        AddControl(mouse, code, KeyName(code));
    AddControl(mouse, KEY_WHEEL_UP, "Mousewheel up");
    AddControl(mouse, KEY_WHEEL_DOWN, "Mousewheel down");
    const int joystick = addDevice("Joystick");
    for (int code = KEY_JOY1_LEFT; code <= KEY_JOY2_BUTTON0 + 31; ++code) {
        const int number = code < KEY_JOY2_LEFT ? 1 : 2;
        // Each joystick owns 36 codes, 4 directions and 32 buttons. Offset 5 gives m = 5 and
        // Joystick 1 Button 1.
        const int m = (code - KEY_JOY1_LEFT) % 36;
        static const char* const directions[4] = {"left", "right", "up", "down"};
        char name[64];
        if (m < 4)
            std::snprintf(name, sizeof name, "Joystick %d %s", number, directions[m]);
        else
            std::snprintf(name, sizeof name, "Joystick %d Button %d", number, m - 4);
        AddControl(joystick, code, name);
    }

    if (joystickApi->JoystickCount() >= 1) {
        for (uint32_t id = 0; id < 2; ++id) {
            JoystickPosition position;
            if (joystickApi->JoystickPos(id, position) != JOYERR_UNPLUGGED)
                addDevice(id == 0 ? "Joystick 1" : "Joystick 2");
        }
    }
    // Mouse movement is measured from where the cursor is now.
    GetInputDevices().GetCursorPos(inputWindow, lastCursorX, lastCursorY);
    // Set last, since BaseInitialize has already hooked the window and a message may arrive while
    // the tables are half built.
    initialized = 1;
    return true;
}

void CWinInput::Poll() {
    if (!initialized) return;
    BeginPoll();
    UpdateCursor();

    for (uint32_t id = 0; id < 2; ++id) {
        JoystickPosition p;
        if (joystickApi->JoystickPos(id, p) != JOYERR_NOERROR) continue;
        const int base = id == 0 ? KEY_JOY1_LEFT : KEY_JOY2_LEFT;
        const int64_t x = p.x, y = p.y;
        // The axes rest at 32768. With an axisThreshold of 10000, left goes down below 22768 and
        // right above 42768; between them both are up.
        SetVKeyState(base, x < 32768 - axisThreshold);
        SetVKeyState(base + 1, x > 32768 + axisThreshold);
        SetVKeyState(base + 2, y < 32768 - axisThreshold);
        SetVKeyState(base + 3, y > 32768 + axisThreshold);
        SetVKeyState(base + 4, (p.buttons & 1) != 0);
        SetVKeyState(base + 5, (p.buttons & 2) != 0);
    }

    const uint32_t buttons = GetInputDevices().AsyncMouseButtons();
    // AsyncMouseButtons reports physical buttons, so with swapped buttons bit 0, the left one,
    // drives the right button's key.
    SetVKeyState(swapButtons ? KEY_MOUSE_BUTTON_RIGHT : KEY_MOUSE_BUTTON_LEFT, (buttons & 1) != 0);
    SetVKeyState(swapButtons ? KEY_MOUSE_BUTTON_LEFT : KEY_MOUSE_BUTTON_RIGHT, (buttons & 2) != 0);
    SetVKeyState(KEY_MOUSE_BUTTON_MIDDLE, (buttons & 4) != 0);

    int x = lastCursorX, y = lastCursorY;
    GetInputDevices().GetCursorPos(inputWindow, x, y);
    lastDeltaX = x - lastCursorX;
    lastDeltaY = y - lastCursorY;
    lastCursorX = x;
    lastCursorY = y;
    // Movement keys hold only for a poll in which the cursor moved far enough: with a
    // relativeThreshold of 2 a delta of -3 presses left, -2 does not, and the next still poll
    // releases it.
    SetVKeyState(KEY_MOUSE_LEFT, lastDeltaX < -relativeThreshold);
    SetVKeyState(KEY_MOUSE_RIGHT, lastDeltaX > relativeThreshold);
    SetVKeyState(KEY_MOUSE_UP, lastDeltaY < -relativeThreshold);
    SetVKeyState(KEY_MOUSE_DOWN, lastDeltaY > relativeThreshold);
}

LResult CWinInput::WindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool keyUp = message == WM_KEYUP || message == WM_SYSKEYUP;
    if (initialized && (keyDown || keyUp) && wParam < 240 && vkToKeyCode[wParam] != 0) {
        int code = vkToKeyCode[wParam];
        const uint32_t bits = static_cast<uint32_t>(lParam);
        const uint32_t scan = (bits >> 16) & 0xFF;
        const bool extended = (bits & KF_EXTENDED_BIT) != 0;
        if (code == KEY_LSHIFT && scan == KEY_RSHIFT) code = KEY_RSHIFT;
        if (extended) {
            if (code == KEY_RETURN) code = KEY_NUMPADENTER;
            if (code == KEY_LCONTROL) code = KEY_RCONTROL;
            if (code == KEY_LMENU) code = KEY_RMENU;
        } else {
            // With Num Lock off the numeric pad sends the navigation keys without the extended
            // bit: VK_HOME gives 199 and becomes 71, Numpad 7.
            switch (code) {
            case KEY_HOME:
                code = KEY_NUMPAD7;
                break;
            case KEY_UP:
                code = KEY_NUMPAD8;
                break;
            case KEY_PRIOR:
                code = KEY_NUMPAD9;
                break;
            case KEY_LEFT:
                code = KEY_NUMPAD4;
                break;
            case KEY_RIGHT:
                code = KEY_NUMPAD6;
                break;
            case KEY_END:
                code = KEY_NUMPAD1;
                break;
            case KEY_DOWN:
                code = KEY_NUMPAD2;
                break;
            case KEY_NEXT:
                code = KEY_NUMPAD3;
                break;
            case KEY_INSERT:
                code = KEY_NUMPAD0;
                break;
            case KEY_DELETE:
                code = KEY_DECIMAL;
                break;
            default:
                break;
            }
        }
        if (keyDown) {
            if (code == KEY_LCONTROL) {
                // Windows sends a left Ctrl ahead of AltGr; remember whether it was really down.
                g_ctrlPending = true;
                g_ctrlWasDown = vkeys[KEY_LCONTROL].pressed != 0;
                SetVKeyState(KEY_LCONTROL, true);
            } else {
                // AltGr arrives as left Ctrl, then right Alt. Ctrl is taken back unless it was
                // held before, so AltGr alone does not read as Ctrl+Alt.
                if (code == KEY_RMENU && g_ctrlPending && !g_ctrlWasDown) SetVKeyState(KEY_LCONTROL, false);
                g_ctrlPending = false;
                SetVKeyState(code, true);
            }
        } else {
            g_ctrlPending = false;
            SetVKeyState(code, false);
        }
    }
    return XBasicInput::WindowProc(window, message, wParam, lParam);
}

bool CWinInput::Release() {
    if (!initialized) return true;
    vkeys.clear();
    devices.clear();
    deviceControls.clear();
    keyToVKey.clear();
    KeyTablesChanged();
    joystickApi = nullptr;
    vkeyCount = 1;
    // BaseRelease returns at once when initialized is 0, so it must run before the flag is
    // cleared.
    BaseRelease();
    initialized = 0;
    return true;
}

} // namespace Strata
