/*
 * Chooses who answers input queries and holds the keyboard tables that the backends share. While a
 * journal records or plays, queries go to it, otherwise straight to the headless or desktop
 * devices. The key functions build on one another: MakeKeyMessage asks KeyMessageVirtualKey for
 * the key code, which tries fixed keys, then the numeric pad, then the caller's layout key, and
 * falls back on UsScanCodeToVirtualKey. Extended keys are numbered from 128 up, so the low seven
 * bits carry the plain code and the eighth marks the key as extended. Apart from constant tables,
 * no state is kept here.
 */
#include "platform/InputDevices.h"

#include "platform/Desktop.h"
#include "platform/InputJournal.h"
#include "platform/Platform.h"

namespace platform {

// Defined by the headless backend.
InputDevices& HeadlessInputDevicesInstance();
// The selected backend's devices, whether or not a demo stands in front of them.
InputDevices& BackendInputDevices();

// The choice is made anew at each call, so a reference kept from before a journal starts or stops
// goes on naming the earlier devices.
InputDevices& GetInputDevices() {
    // A demo being recorded or played stands between the engine and the backend's devices.
    if (InputDevices* journal = journal::Devices()) return *journal;
    return BackendInputDevices();
}

// The journal's own devices call this while recording; through GetInputDevices they would reach
// themselves and recurse without end. Any backend other than the headless one gets the desktop
// devices.
InputDevices& BackendInputDevices() {
    if (CurrentBackend() == Backend::Headless) return HeadlessInputDevicesInstance();
    return DesktopInputDevices();
}

// BasicInputDevice::AddKeyboardKeys makes one object of each entry, in this order, with the scan
// code as its data offset. A code may therefore appear only once, since FindObject stops at the
// first match. The highest code, 0xED, needs a state buffer of at least 238 bytes.
const std::vector<KeyboardKey>& KeyboardKeys() {
    static const std::vector<KeyboardKey> keys = {
        {0x01, "Esc"},
        {0x02, "1"},
        {0x03, "2"},
        {0x04, "3"},
        {0x05, "4"},
        {0x06, "5"},
        {0x07, "6"},
        {0x08, "7"},
        {0x09, "8"},
        {0x0A, "9"},
        {0x0B, "0"},
        {0x0C, "-"},
        {0x0D, "="},
        {0x0E, "Backspace"},
        {0x0F, "Tab"},
        {0x10, "Q"},
        {0x11, "W"},
        {0x12, "E"},
        {0x13, "R"},
        {0x14, "T"},
        {0x15, "Y"},
        {0x16, "U"},
        {0x17, "I"},
        {0x18, "O"},
        {0x19, "P"},
        {0x1A, "["},
        {0x1B, "]"},
        {0x1C, "Enter"},
        {0x1D, "Ctrl"},
        {0x1E, "A"},
        {0x1F, "S"},
        {0x20, "D"},
        {0x21, "F"},
        {0x22, "G"},
        {0x23, "H"},
        {0x24, "J"},
        {0x25, "K"},
        {0x26, "L"},
        {0x27, ";"},
        {0x28, "'"},
        {0x29, "`"},
        {0x2A, "Shift"},
        {0x2B, "\\"},
        {0x2C, "Z"},
        {0x2D, "X"},
        {0x2E, "C"},
        {0x2F, "V"},
        {0x30, "B"},
        {0x31, "N"},
        {0x32, "M"},
        {0x33, ","},
        {0x34, "."},
        {0x35, "/"},
        {0x36, "Right Shift"},
        {0x37, "Num *"},
        {0x38, "Alt"},
        {0x39, "Space"},
        {0x3A, "Caps Lock"},
        {0x3B, "F1"},
        {0x3C, "F2"},
        {0x3D, "F3"},
        {0x3E, "F4"},
        {0x3F, "F5"},
        {0x40, "F6"},
        {0x41, "F7"},
        {0x42, "F8"},
        {0x43, "F9"},
        {0x44, "F10"},
        {0x45, "Num Lock"},
        {0x46, "Scroll Lock"},
        {0x47, "Num 7"},
        {0x48, "Num 8"},
        {0x49, "Num 9"},
        {0x4A, "Num -"},
        {0x4B, "Num 4"},
        {0x4C, "Num 5"},
        {0x4D, "Num 6"},
        {0x4E, "Num +"},
        {0x4F, "Num 1"},
        {0x50, "Num 2"},
        {0x51, "Num 3"},
        {0x52, "Num 0"},
        {0x53, "Num Del"},
        {0x56, "<"},
        {0x57, "F11"},
        {0x58, "F12"},
        {0x64, "F13"},
        {0x65, "F14"},
        {0x66, "F15"},
        {0x70, "Kana"},
        {0x73, "Ro"},
        {0x79, "Convert"},
        {0x7B, "No Convert"},
        {0x7D, "Yen"},
        {0x8D, "Num ="},
        {0x90, "Prev Track"},
        {0x99, "Next Track"},
        {0x9C, "Num Enter"},
        {0x9D, "Right Ctrl"},
        {0xA0, "Mute"},
        {0xA1, "Calculator"},
        {0xA2, "Play/Pause"},
        {0xA4, "Media Stop"},
        {0xAE, "Volume Down"},
        {0xB0, "Volume Up"},
        {0xB2, "Web Home"},
        {0xB3, "Num ,"},
        {0xB5, "Num /"},
        {0xB7, "Prnt Scrn"},
        {0xB8, "Right Alt"},
        {0xC5, "Pause"},
        {0xC7, "Home"},
        {0xC8, "Up"},
        {0xC9, "Page Up"},
        {0xCB, "Left"},
        {0xCD, "Right"},
        {0xCF, "End"},
        {0xD0, "Down"},
        {0xD1, "Page Down"},
        {0xD2, "Insert"},
        {0xD3, "Delete"},
        {0xDB, "Left Windows"},
        {0xDC, "Right Windows"},
        {0xDD, "Application"},
        {0xDE, "Power"},
        {0xDF, "Sleep"},
        {0xE5, "Web Search"},
        {0xE6, "Web Favorites"},
        {0xE7, "Web Refresh"},
        {0xE8, "Web Stop"},
        {0xE9, "Web Forward"},
        {0xEA, "Web Back"},
        {0xEB, "My Computer"},
        {0xEC, "Mail"},
        {0xED, "Media Select"},
    };
    return keys;
}

uint32_t UsScanCodeToVirtualKey(uint32_t scanCode) {
    // The position in the table is the scan code, so every row must keep exactly sixteen entries,
    // or the keys behind it shift. For example, 0x1E is the fifteenth entry of the 0x10 row and
    // gives 'A'. A zero means that the code has no key.
    static const uint8_t table[128] = {
        // 0x00
        0, VK_ESCAPE, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', VK_OEM_MINUS, VK_OEM_PLUS, VK_BACK,
        VK_TAB,
        // 0x10
        'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', VK_OEM_4, VK_OEM_6, VK_RETURN, VK_CONTROL, 'A', 'S',
        // 0x20
        'D', 'F', 'G', 'H', 'J', 'K', 'L', VK_OEM_1, VK_OEM_7, VK_OEM_3, VK_SHIFT, VK_OEM_5, 'Z', 'X', 'C',
        'V',
        // 0x30
        'B', 'N', 'M', VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2, VK_SHIFT, VK_MULTIPLY, VK_MENU, VK_SPACE,
        VK_CAPITAL, VK_F1, VK_F2, VK_F3, VK_F4, VK_F5,
        // 0x40
        VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_NUMLOCK, VK_SCROLL, VK_HOME, VK_UP, VK_PRIOR, VK_SUBTRACT,
        VK_LEFT, VK_CLEAR, VK_RIGHT, VK_ADD, VK_END,
        // 0x50
        VK_DOWN, VK_NEXT, VK_INSERT, VK_DELETE, 0, 0, VK_OEM_102, VK_F11, VK_F12, 0, 0, 0, 0, 0, 0, 0,
        // 0x60
        0, 0, 0, 0, VK_F13, VK_F13 + 1, VK_F13 + 2, VK_F13 + 3, VK_F13 + 4, VK_F13 + 5, VK_F13 + 6,
        VK_F13 + 7, VK_F13 + 8, VK_F13 + 9, VK_F13 + 10, 0,
        // 0x70
        0, 0, 0, 0, 0, 0, VK_F24, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Extended codes lie past the end of the table. Masking them down to seven bits would give
    // wrong keys: 0xB5, the pad's divide key, would read as 0x35, the slash key.
    return scanCode < 128 ? table[scanCode] : 0;
}

// The first rule that matches wins, so `layoutKey` is ignored for the keys of the switch and, with
// Num Lock on, for the pad's digits and decimal key.
uint32_t KeyMessageVirtualKey(uint32_t scanCode, bool numLock, uint32_t layoutKey) {
    // Keys whose message differs from the layout's scan-code translation.
    switch (scanCode) {
    case 0x1D:
    case 0x9D:
        return VK_CONTROL;
    case 0x2A:
    case 0x36:
        return VK_SHIFT;
    case 0x38:
    case 0xB8:
        return VK_MENU;
    // Num Enter carries the same virtual key as Enter; the extended bit that MakeKeyMessage adds
    // is what tells the two apart.
    case 0x9C:
        return VK_RETURN;
    case 0xB5:
        return VK_DIVIDE;
    case 0xB7:
        return VK_SNAPSHOT;
    case 0xC5:
        return VK_PAUSE;
    case 0x45:
        return VK_NUMLOCK;
    // The separate cursor keys keep their navigation codes whatever Num Lock says, unlike the pad
    // keys 0x47 to 0x53 further down.
    case 0xC7:
        return VK_HOME;
    case 0xC8:
        return VK_UP;
    case 0xC9:
        return VK_PRIOR;
    case 0xCB:
        return VK_LEFT;
    case 0xCD:
        return VK_RIGHT;
    case 0xCF:
        return VK_END;
    case 0xD0:
        return VK_DOWN;
    case 0xD1:
        return VK_NEXT;
    case 0xD2:
        return VK_INSERT;
    case 0xD3:
        return VK_DELETE;
    case 0xDB:
        return VK_LWIN;
    case 0xDC:
        return VK_RWIN;
    case 0xDD:
        return VK_APPS;
    case 0xDF:
        return VK_SLEEP;
    case 0xA0:
        return VK_VOLUME_MUTE;
    case 0xAE:
        return VK_VOLUME_DOWN;
    case 0xB0:
        return VK_VOLUME_UP;
    case 0x99:
        return VK_MEDIA_NEXT_TRACK;
    case 0x90:
        return VK_MEDIA_PREV_TRACK;
    case 0xA4:
        return VK_MEDIA_STOP;
    case 0xA2:
        return VK_MEDIA_PLAY_PAUSE;
    default:
        break;
    }
    // With Num Lock off, 0x47 passes on to the layout key or the US table, which gives VK_HOME.
    // Num - and Num + are left out of the list because Num Lock does not change them.
    if (numLock) {
        // With Num Lock the pad's digit keys send their digits.
        static const struct {
            uint32_t scan, vk;
        } pad[] = {{0x47, VK_NUMPAD7}, {0x48, VK_NUMPAD8}, {0x49, VK_NUMPAD9}, {0x4B, VK_NUMPAD4},
                   {0x4C, VK_NUMPAD5}, {0x4D, VK_NUMPAD6}, {0x4F, VK_NUMPAD1}, {0x50, VK_NUMPAD2},
                   {0x51, VK_NUMPAD3}, {0x52, VK_NUMPAD0}, {0x53, VK_DECIMAL}};
        for (const auto& p : pad)
            if (p.scan == scanCode) return p.vk;
    }
    if (layoutKey != 0) return layoutKey;
    return UsScanCodeToVirtualKey(scanCode);
}

KeyMessage MakeKeyMessage(uint32_t scanCode, bool down, bool wasDown, const KeyModifiers& modifiers,
                          uint32_t layoutKey) {
    KeyMessage m;
    const uint32_t vk = KeyMessageVirtualKey(scanCode, modifiers.numLock, layoutKey);
    m.wParam = vk;
    const bool isAlt = vk == VK_MENU;
    // Alt counts as held by its own press but not by its own release. A lone Alt going up is thus
    // still a system message, through `isAlt`, but carries no Alt context bit.
    const bool altHeld = modifiers.alt || (isAlt && down);
    // Windows sends the system variants while Alt is held without Ctrl, for F10, and for Alt itself.
    const bool system = !modifiers.ctrl && (altHeld || isAlt || vk == VK_F10);
    if (down)
        m.message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        m.message = system ? WM_SYSKEYUP : WM_KEYUP;
    uint32_t lParam = 1; // repeat count
    // Pressing Right Ctrl, 0x9D, puts 0x1D in bits 16 to 22 and sets the extended bit, giving
    // 0x011D0001. Releasing Space, 0x39, gives 0xC0390001.
    lParam |= (scanCode & 0x7F) << 16;
    if (scanCode >= 128) lParam |= KF_EXTENDED_BIT;
    if (altHeld && !modifiers.ctrl && down) lParam |= KF_ALTDOWN_BIT;
    if (!down && modifiers.alt && !modifiers.ctrl) lParam |= KF_ALTDOWN_BIT;
    // A key going up was down before, so a release sets this bit whatever `wasDown` says.
    if (wasDown || !down) lParam |= KF_REPEAT_BIT;
    if (!down) lParam |= KF_UP_BIT;
    m.lParam = static_cast<LParam>(lParam);
    return m;
}

} // namespace platform
